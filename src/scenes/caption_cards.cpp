// STUB
#include "scenes/scenes.h"
namespace intro {
void ShowCaptionCard(std::string_view) {}
void WipeToBlack() {}
}  // namespace intro

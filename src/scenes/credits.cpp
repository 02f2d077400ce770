// STUB
#include "scenes/scenes.h"
namespace intro {
void ShowCredits() {}
}  // namespace intro

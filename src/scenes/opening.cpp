// STUB: replaced by the opening scenes.
#include "scenes/scenes.h"
namespace intro {
void ShowCentreDot() {}
void GrowCentreLine() {}
void SplitToFrame() {}
void ShowTitleCard() {}
}  // namespace intro

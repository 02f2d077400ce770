// STUB
#include "scenes/scenes.h"
namespace intro {
void CloseFrame() {}
}  // namespace intro

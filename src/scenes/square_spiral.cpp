// STUB
#include "scenes/scenes.h"
namespace intro {
void RunSquareSpiral() {}
}  // namespace intro

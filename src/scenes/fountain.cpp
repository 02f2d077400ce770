// STUB
#include "scenes/scenes.h"
namespace intro {
void RunFountain() {}
}  // namespace intro

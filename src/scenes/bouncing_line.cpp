// STUB
#include "scenes/scenes.h"
namespace intro {
void RunBouncingLine() {}
}  // namespace intro

// STUB
#include "scenes/scenes.h"
namespace intro {
void RunLineSnakes(std::int16_t) {}
}  // namespace intro

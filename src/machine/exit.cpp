// The end of the process, left to the backend, which puts back what it took at the start.
#include "platform/exit.h"

#include "platform/backend.h"

namespace intro {

void ExitProgram(std::uint8_t code) {
  backend::EndProcess(code);
}

}  // namespace intro

// The end of the process, left to the backend, which puts back what it took at the start.
#include "machine/exit.h"

#include "backends/backend.h"

namespace intro {

void ExitProgram(std::uint8_t code) {
  backend::EndProcess(code);
}

}  // namespace intro

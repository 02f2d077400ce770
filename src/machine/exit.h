// The end of the process.
#pragma once

#include <cstdint>

namespace intro {

// Puts the terminal back as it was found and ends the process with `code`, printing nothing.
[[noreturn]] void ExitProgram(std::uint8_t code);

}  // namespace intro

// The program's entry: --help and --version are answered at once; otherwise the backend it is
// linked with takes the process in hand, then the show plays.
#include <cstdio>
#include <string_view>
#include <vector>

#include "backends/backend.h"
#include "driver/command_line.h"
#include "driver/show.h"

namespace {

// Exit status 1 when the text could not be written whole, to a full disk or a closed pipe.
int PrintText(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) {
    return 0;
  }
  std::fputs("intro: could not write to standard output\n", stderr);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  switch (intro::ReadCommandLine(arguments, intro::kThisHost)) {
    case intro::ProgramRequest::kHelp:
      return PrintText(intro::HelpText(intro::kThisHost));
    case intro::ProgramRequest::kVersion:
      return PrintText(intro::VersionText());
    case intro::ProgramRequest::kShow:
      break;
  }
  intro::backend::Start();
  intro::RunShow();
}

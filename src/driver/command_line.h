// intro's command line: the show reads no options, but answers the two every program answers,
// --help and --version, and then ends without playing.
#pragma once

#include <string_view>
#include <vector>

namespace intro {

enum class ProgramRequest { kShow, kHelp, kVersion };

// `arguments` are the command line without the program name. The first of --help and --version
// decides; every other argument is ignored, as the show always ignored its arguments.
ProgramRequest ReadCommandLine(const std::vector<std::string_view>& arguments);

// What --help and --version print, each ending with a newline.
std::string_view HelpText();
std::string_view VersionText();

}  // namespace intro

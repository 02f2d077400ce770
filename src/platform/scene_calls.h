// Marks around each call of the show's programme, so that the virtual machine can tell a test or
// the capture tool which call is playing. The real backend ignores them.
#pragma once

#include <string_view>

namespace intro {

// `call` is 0 for the start-up report and 1..17 for the scene calls.
void SceneCallBegins(int call, std::string_view name);
void SceneCallEnds(int call, std::string_view name);

}  // namespace intro

// The programme's marks: nobody watches the real program's calls, so they do nothing here.
#include "platform/programme.h"

namespace intro {

void SceneCallBegins(int, std::string_view) {}
void SceneCallEnds(int, std::string_view) {}

}  // namespace intro

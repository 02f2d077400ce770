// Marks around each call of the show's programme. An observer installed on them (the virtual
// machine installs one for the tests and the capture tool) learns which call is playing; with none
// installed the marks do nothing, so no backend has to know about them.
#pragma once

#include <string_view>

namespace intro {

// `call` is 0 for the start-up report and 1..17 for the scene calls.
struct SceneCallObserver {
  void (*begins)(int call, std::string_view name) = nullptr;
  void (*ends)(int call, std::string_view name) = nullptr;
};

void SetSceneCallObserver(SceneCallObserver observer);
void SceneCallBegins(int call, std::string_view name);
void SceneCallEnds(int call, std::string_view name);

}  // namespace intro

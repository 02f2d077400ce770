// The programme's marks, handed to the observer when one is installed.
#include "machine/scene_calls.h"

namespace intro {
namespace {

SceneCallObserver observer;

}  // namespace

void SetSceneCallObserver(SceneCallObserver new_observer) {
  observer = new_observer;
}

void SceneCallBegins(int call, std::string_view name) {
  if (observer.begins != nullptr) observer.begins(call, name);
}

void SceneCallEnds(int call, std::string_view name) {
  if (observer.ends != nullptr) observer.ends(call, name);
}

}  // namespace intro

// The program's entry: the backend it is linked with takes the process in hand, then the show
// plays.
#include "driver/show.h"
#include "platform/backend.h"

int main() {
  intro::backend::Start();
  intro::RunShow();
}

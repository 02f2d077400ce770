// The program's entry: takes the terminal and the signals in hand, then plays the show.
#include "driver/show.h"
#include "platform/real/real_platform.h"

int main() {
  intro::StartRealPlatform();
  intro::RunShow();
}

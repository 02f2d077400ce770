// A time of day to the hundredth, as the old PC's clock gives it: what the show's clock reads,
// what the random seeds are taken from, and where the capture tool starts its virtual clock.
#pragma once

namespace intro {

struct TimeOfDay {
  int hours;
  int minutes;
  int seconds;
  int hundredths;
};

}  // namespace intro

// The local time of day from the system's clock.
#include "machine/system_time.h"

#include <ctime>

#include <algorithm>

namespace intro {

TimeOfDay SystemTimeOfDay() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  // A leap second reads as the last second of its minute.
  return TimeOfDay{local.tm_hour, local.tm_min, std::min(local.tm_sec, 59),
                   static_cast<int>(now.tv_nsec / 10'000'000)};
}

}  // namespace intro

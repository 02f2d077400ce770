// The system's local time of day, which the POSIX clock gives the show and the capture tool
// starts its virtual clock at by default.
#pragma once

#include "machine/time_of_day.h"

namespace intro {

TimeOfDay SystemTimeOfDay();

}  // namespace intro

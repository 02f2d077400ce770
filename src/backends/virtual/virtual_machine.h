// The virtual machine the tests and the capture tool run the show on: no window and no terminal,
// a clock that a pause advances at once, a virtual time of day and a virtual display that shows
// the surface at a fixed refresh rate. Observers see every call of the programme, every stretch of
// virtual time and every refresh as they happen.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "backends/backend.h"

namespace intro {

struct VirtualConfig {
  TimeOfDay start_time{12, 0, 0, 0};
  // The virtual display's refreshes fall on pacing::RefreshGrid{0, refresh_hz}: counted from the
  // machine's start.
  int refresh_hz = 60;
  bool display_available = true;
};

struct VirtualObserver {
  std::function<void(int call, std::string_view name)> call_begins;
  std::function<void(int call, std::string_view name)> call_ends;
  // Called before the clock moves from `from_ns` to `to_ns`; the surface and console stand as they
  // are throughout. `is_pause` tells a Pause from a wait for the display's refresh.
  std::function<void(std::int64_t from_ns, std::int64_t to_ns, bool is_pause)> time_passes;
  // The virtual display shows the surface as it stands, at `at_ns`.
  std::function<void(std::int64_t at_ns)> refresh;
};

// Ends a program run on the virtual machine; ExitProgram throws it, so that a test or the capture
// tool gets the exit code back and goes on.
struct VirtualExit {
  int code;
};

// Puts every part of the machine back to its state at program start, with `observer` watching.
void StartVirtualMachine(const VirtualConfig& config, VirtualObserver observer = {});

std::int64_t VirtualNowNs();
// Everything the console has sent to the terminal since the machine started.
const std::string& VirtualTerminalBytes();

}  // namespace intro

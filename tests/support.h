// Shared helpers for the tests on the virtual machine: starting it with graphics on, recording
// the pauses, and counting pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "backends/shared/pacing/time_units.h"
#include "backends/virtual/virtual_machine.h"
#include "machine/graph.h"
#include "machine/machine_state.h"
#include "machine/surface.h"

namespace intro::testing {

struct PauseRecord {
  std::int64_t start_ns;
  std::int64_t length_ns;
  int column;
  int row;
};

// Records every Pause made on the virtual machine, with the console cursor during it.
struct PauseLog {
  std::vector<PauseRecord> pauses;

  VirtualObserver Observer() {
    VirtualObserver observer;
    observer.time_passes = [this](std::int64_t from_ns, std::int64_t to_ns, bool is_pause) {
      if (is_pause) pauses.push_back({from_ns, to_ns - from_ns, Console().column, Console().row});
    };
    return observer;
  }

  std::int64_t TotalMs() const {
    std::int64_t total_ns = 0;
    for (const PauseRecord& pause : pauses)
      total_ns += pause.length_ns;
    return total_ns / kNsPerMs;
  }
};

// Starts the virtual machine and graphics on it: an all-black surface with the default palette.
inline void StartVirtualGraphics(const VirtualConfig& config = {}, VirtualObserver observer = {}) {
  StartVirtualMachine(config, std::move(observer));
  std::int16_t graph_driver = Detect;
  std::int16_t graph_mode = 0;
  InitGraph(graph_driver, graph_mode, "");
}

inline int CountPixels(std::uint8_t color, int x_from = 0, int y_from = 0,
                       int x_to = kSurfaceWidthPx - 1, int y_to = kSurfaceHeightPx - 1) {
  int count = 0;
  for (int y = y_from; y <= y_to; ++y) {
    for (int x = x_from; x <= x_to; ++x)
      count += PixelAt(x, y) == color ? 1 : 0;
  }
  return count;
}

}  // namespace intro::testing

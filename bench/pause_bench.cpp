// Measures the real Pause: how late it returns for 1, 10, 50 and 100 ms (median and 99th
// percentile), and the processor time it takes while pausing, with the window open when a display
// is there (run it under Xvfb for the figures in the README). Built for Windows too, as
// build-windows/pause_bench.exe.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "backends/backend.h"
#include "backends/posix/clock.h"
#include "machine/exit.h"
#include "machine/graph.h"
#include "machine/pause.h"

namespace {

// The process's processor time, which MinGW-w64's POSIX layer gives on Windows too.
double CpuSeconds() {
  timespec used{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
  return values[index];
}

}  // namespace

int main() {
  intro::backend::Start();
  std::int16_t graph_driver = intro::Detect;
  std::int16_t graph_mode = 0;
  intro::InitGraph(graph_driver, graph_mode, "");
  const bool window = intro::GraphResult() == intro::grOk;
  std::printf("pause overshoot, window %s\n", window ? "open" : "closed (no display)");
  std::printf("%8s %8s %12s %12s\n", "pause_ms", "samples", "median_ms", "p99_ms");
  const struct {
    std::uint16_t pause_ms;
    int samples;
  } runs[] = {{1, 1000}, {10, 300}, {50, 100}, {100, 50}};
  for (const auto& run : runs) {
    std::vector<double> overshoot_ms;
    for (int sample = 0; sample < run.samples; ++sample) {
      if (window) intro::PutPixel(static_cast<std::int16_t>(sample % 640), 240, 4);
      const std::int64_t start_ns = intro::ShowClockNowNs();
      intro::Pause(run.pause_ms);
      overshoot_ms.push_back((intro::ShowClockNowNs() - start_ns) / 1e6 - run.pause_ms);
    }
    std::printf("%8u %8d %12.4f %12.4f\n", run.pause_ms, run.samples, Percentile(overshoot_ms, 0.5),
                Percentile(overshoot_ms, 0.99));
  }
  for (const bool drawing : {false, true}) {
    constexpr int kCpuPauses = 100;
    const double cpu_before = CpuSeconds();
    const std::int64_t wall_before_ns = intro::ShowClockNowNs();
    for (int pause = 0; pause < kCpuPauses; ++pause) {
      if (drawing) {
        intro::SetColor(static_cast<std::uint16_t>(pause % 2 == 0 ? 4 : 0));
        intro::Line(0, 0, 639, 479);
      }
      intro::Pause(50);
    }
    const double wall_s = (intro::ShowClockNowNs() - wall_before_ns) / 1e9;
    std::printf("cpu while pausing 50 ms at a time, %s: %.2f%% of one core\n",
                drawing ? "a diagonal line drawn and erased in turn" : "nothing drawn",
                100.0 * (CpuSeconds() - cpu_before) / wall_s);
  }
  if (window) intro::CloseGraph();
  intro::ExitProgram(0);
}

// The terminal display's encoders over a whole show: the show is played on the virtual machine,
// and at every refresh of its 60 Hz display each encoder makes the frame a terminal that takes
// every frame would be sent. Prints, for each protocol and scale, the frames that change
// something, the bytes of the whole show, and the time an encoding takes (mean and largest).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "backends/posix/displays/terminal/frame_encoder.h"
#include "backends/virtual/virtual_machine.h"
#include "capture/virtual_show.h"
#include "machine/surface.h"

namespace {

using intro::terminal_display::DisplayKind;
using intro::terminal_display::FrameEncoder;
using intro::terminal_display::PictureScale;
using intro::terminal_display::PictureSizing;

struct Run {
  const char* name;
  FrameEncoder encoder;
  long frames = 0;
  long long bytes = 0;
  double total_ms = 0;
  double largest_ms = 0;
};

}  // namespace

int main() {
  using intro::terminal_display::StartFrames;
  std::vector<Run> runs = {
      {"sixel, 640x480, cells 6x13", StartFrames(DisplayKind::kSixel, {PictureScale{1, 1}, 6, 13})},
      {"sixel, 1280x960, cells 8x16",
       StartFrames(DisplayKind::kSixel, {PictureScale{2, 1}, 8, 16})},
      {"sixel, 1/3, cells unknown", StartFrames(DisplayKind::kSixel, {PictureScale{1, 3}, 0, 0})},
      {"kitty, 640x480", StartFrames(DisplayKind::kKitty, {PictureScale{1, 1}, 0, 0})},
      {"blocks, 100x40 cells (1/7)", StartFrames(DisplayKind::kBlocks, {PictureScale{1, 7}, 1, 2})},
      {"blocks, 80x25 cells (1/10)",
       StartFrames(DisplayKind::kBlocks, {PictureScale{1, 10}, 1, 2})},
  };
  intro::VirtualObserver observer;
  observer.refresh = [&runs](std::int64_t) {
    const intro::ChangedArea changed = intro::BoundingBox(intro::Graphics().changed_tiles);
    if (changed.Empty() || !intro::Graphics().active) return;
    const auto colours = intro::ShownColours();
    for (Run& run : runs) {
      const auto start = std::chrono::steady_clock::now();
      const std::string frame = intro::terminal_display::EncodeFrame(
          run.encoder, intro::Graphics().pixels.data(), colours, changed);
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count();
      if (frame.empty()) continue;
      ++run.frames;
      run.bytes += static_cast<long long>(frame.size());
      run.total_ms += ms;
      run.largest_ms = std::max(run.largest_ms, ms);
    }
  };
  intro::VirtualConfig config;
  config.start_time = intro::TimeOfDay{12, 34, 56, 78};
  intro::RunVirtualShow(config, observer);
  std::printf("%-30s %8s %14s %10s %10s\n", "display", "frames", "bytes", "mean_ms", "max_ms");
  for (const Run& run : runs) {
    std::printf("%-30s %8ld %14lld %10.3f %10.3f\n", run.name, run.frames, run.bytes,
                run.total_ms / std::max(run.frames, 1L), run.largest_ms);
  }
}

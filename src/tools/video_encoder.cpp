// Encoding through ffmpeg: the frames go to its standard input as raw RGB24 at a constant rate.
// An .mp4 or .mkv is H.264 in 4:2:0 for common players, upscaled twice with nearest neighbours
// first so that one-pixel red lines survive the halved colour resolution; a .webm is VP9 the same
// way; a .gif keeps the surface's size, in the adapter's exact colours.
#include "tools/video_encoder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/surface.h"

extern char** environ;

namespace intro::capture {
namespace {

constexpr std::size_t kRgbFrameBytes = std::size_t{kSurfaceWidthPx} * kSurfaceHeightPx * 3;
// Players show a gif frame delay below two hundredths of a second as a long one.
constexpr int kHighestGifRate = 50;
constexpr std::string_view kDoubleSizeSharp = "scale=1280:960:flags=neighbor";

// Every colour the show can show is one of the 64 colour values of the adapter's scheme, so one
// palette of those 64 serves the whole gif exactly. It is drawn as the 16x16 image ffmpeg takes
// for a palette, entry n holding colour value n mod 64: bits 2, 1, 0 add 170 to red, green and
// blue, bits 5, 4, 3 add 85.
std::string AdapterPaletteSource() {
  const auto level = [](int strong_bit_value, int weak_bit_value) {
    const auto bit = [](int bit_value) {
      return "mod(floor(mod(Y*16+X,64)/" + std::to_string(bit_value) + "),2)";
    };
    return "'170*" + bit(strong_bit_value) + "+85*" + bit(weak_bit_value) + "'";
  };
  return "color=size=16x16:rate=1:duration=1,format=rgb24,geq=r=" + level(4, 32) +
         ":g=" + level(2, 16) + ":b=" + level(1, 8);
}

std::vector<std::string> FfmpegArguments(const VideoOutput& video, int refresh_hz) {
  std::vector<std::string> arguments{"ffmpeg", "-loglevel", "error", "-nostdin", "-y"};
  const auto add = [&arguments](std::initializer_list<std::string_view> more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
  };
  add({"-f", "rawvideo", "-pix_fmt", "rgb24", "-s", "640x480", "-r", std::to_string(refresh_hz),
       "-i", "-"});
  switch (video.format) {
    case VideoFormat::kMp4:
    case VideoFormat::kMkv:
      add({"-vf", kDoubleSizeSharp, "-c:v", "libx264", "-preset", "veryfast", "-tune", "animation",
           "-crf", "20", "-pix_fmt", "yuv420p"});
      if (video.format == VideoFormat::kMp4) add({"-movflags", "+faststart"});
      break;
    case VideoFormat::kWebm:
      add({"-vf", kDoubleSizeSharp, "-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8",
           "-row-mt", "1", "-crf", "32", "-b:v", "0", "-pix_fmt", "yuv420p"});
      break;
    case VideoFormat::kGif:
      add({"-f", "lavfi", "-i", AdapterPaletteSource(), "-lavfi",
           "[0:v]fps=" + std::to_string(std::min(refresh_hz, kHighestGifRate)) +
               "[frames];[frames][1:v]paletteuse=dither=none"});
      break;
  }
  arguments.push_back(video.path);
  return arguments;
}

}  // namespace

std::string StartVideoEncoder(const VideoOutput& video, int refresh_hz, VideoEncoder& encoder) {
  // A dead ffmpeg must show as a failed write, not end this program.
  std::signal(SIGPIPE, SIG_IGN);
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return std::strerror(errno);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
  std::vector<std::string> arguments = FfmpegArguments(video, refresh_hz);
  std::vector<char*> argv;
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int spawn_error =
      posix_spawnp(&encoder.ffmpeg_pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[0]);
  if (spawn_error != 0) {
    close(pipe_fds[1]);
    return std::strerror(spawn_error);
  }
  // A pipe that holds a whole frame takes each frame in one write.
  fcntl(pipe_fds[1], F_SETPIPE_SZ, static_cast<int>(kRgbFrameBytes));
  encoder.frame_pipe_fd = pipe_fds[1];
  encoder.rgb_frame.assign(kRgbFrameBytes, 0);
  return {};
}

void SendFrame(VideoEncoder& encoder) {
  if (encoder.pipe_broken) return;
  const ChangedArea& changed = Graphics().changed_since_shown;
  if (!changed.Empty()) {
    const std::array<Rgb, kPaletteEntries> colours = ShownColours();
    for (int y = changed.top; y <= changed.bottom; ++y) {
      const std::size_t row_start = static_cast<std::size_t>(y) * kSurfaceWidthPx;
      std::uint8_t* out = encoder.rgb_frame.data() + (row_start + changed.left) * 3;
      for (int x = changed.left; x <= changed.right; ++x) {
        const Rgb& rgb = colours[Graphics().pixels[row_start + x]];
        *out++ = rgb.red;
        *out++ = rgb.green;
        *out++ = rgb.blue;
      }
    }
  }
  const std::uint8_t* next = encoder.rgb_frame.data();
  std::size_t left = encoder.rgb_frame.size();
  while (left > 0) {
    const ssize_t written = write(encoder.frame_pipe_fd, next, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      encoder.pipe_broken = true;
      return;
    }
    next += written;
    left -= static_cast<std::size_t>(written);
  }
}

std::string FinishVideoEncoder(VideoEncoder& encoder) {
  close(encoder.frame_pipe_fd);
  int status = 0;
  while (waitpid(encoder.ffmpeg_pid, &status, 0) < 0) {
    if (errno != EINTR) return std::strerror(errno);
  }
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  if (WEXITSTATUS(status) != 0) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (encoder.pipe_broken) return "stopped taking frames";
  return {};
}

}  // namespace intro::capture

// The video of the graphics phase: raw RGB frames of the surface piped into an ffmpeg process,
// which encodes them in the format the output file's extension names.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/capture_options.h"

namespace intro::capture {

struct VideoEncoder {
  pid_t ffmpeg_pid = -1;
  int frame_pipe_fd = -1;
  // The last frame sent, as RGB24; only the area changed since is converted again.
  std::vector<std::uint8_t> rgb_frame;
  // Set once ffmpeg stops taking frames; later frames are dropped and the failure is reported
  // when the encoder is finished.
  bool pipe_broken = false;
};

// Starts ffmpeg; returns an empty text, or why it could not be started.
std::string StartVideoEncoder(const VideoOutput& video, int refresh_hz, VideoEncoder& encoder);
// Sends the surface as it stands now, seen through the palette as it stands now.
void SendFrame(VideoEncoder& encoder);
// Closes the frame pipe and waits for ffmpeg; returns an empty text, or how ffmpeg failed.
std::string FinishVideoEncoder(VideoEncoder& encoder);

}  // namespace intro::capture

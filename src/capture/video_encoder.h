// The video: frames offered at the instants a display shows them, of which only those that look
// different from the one before are encoded, each presented from its own instant until the next
// one's, the last until the end of the stretch. Written in-process through Debian's libavcodec
// and libavformat, in the format the file's extension names.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "capture/capture_options.h"
#include "capture/video_frames.h"
#include "machine/surface.h"

namespace intro::capture {

class VideoEncoder {
 public:
  VideoEncoder();
  ~VideoEncoder();
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  // Opens `video.path` for the stretch [from_ns, to_ns) of the programme, on a display refreshed
  // `refresh_hz` times a second; returns an empty text, or why the file cannot be written.
  std::string Open(const VideoOutput& video, int refresh_hz, std::int64_t from_ns,
                   std::int64_t to_ns);
  // The picture a display shows from `at_ns` on; `changed` holds every pixel whose number may
  // differ from the picture offered before (the whole frame for the first). Pictures before the
  // stretch only decide what it opens with; those at or after its end are ignored.
  void Offer(std::int64_t at_ns, FramePixels pixels,
             const std::array<Rgb, kPaletteEntries>& colours, const ChangedArea& changed);
  // Presents the last picture to the end of the stretch and completes the file; returns an empty
  // text, or how encoding or writing failed.
  std::string Finish();
  int FramesEncoded() const;
  // How encoding or writing failed, once it has: pictures offered after that are ignored.
  const std::string& Failure() const;

 private:
  struct Output;
  std::unique_ptr<Output> output_;
};

}  // namespace intro::capture

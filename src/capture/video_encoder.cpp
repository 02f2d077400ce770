// Encoding through libavcodec and libavformat. An .mp4 or .mkv is H.264 in 4:2:0 at limited
// range, converted and tagged as BT.709 (what players assume at HD sizes), each surface pixel
// enlarged to scale x scale first, so that at the default scale of 2 a one-pixel red line keeps
// colour samples of its own; a .webm is VP9 in RGB, lossless, at 640x480, tagged sRGB; a .gif and
// an .avi keep 640x480 and the colour numbers with their palette. Every frame carries its
// presentation time: ticks of 1/(1000 x the refresh rate) of a second, which hold every refresh
// instant exactly, or the gif's 20 ms, or the avi's refreshes. Each file ends with a frame at
// the stretch's end, so that a converter which keeps only frames keeps the whole stretch, and
// carries the title "intro".
#include "capture/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/opt.h>
}

#include <cstring>
#include <map>

namespace intro::capture {
namespace {

// Players show a gif frame delay below two hundredths of a second as a long one, so a gif
// presents what the display shows at each 20 ms.
constexpr std::int64_t kGifTicksPerSecond = 50;
constexpr std::int64_t kTicksPerRefresh = 1000;

std::string LibraryError(const std::string& doing, int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return doing + ": " + text;
}

struct Codec {
  const char* muxer;
  const char* encoder;
  AVPixelFormat pixel_format;
  std::map<std::string, std::string> encoder_options;
};

// H.264 without B-frames: with them, an mp4 would give its last sample in decoding order, not the
// last frame shown, the time left to the end, and the held last frame would come out short. Its
// quality is one that loses little outside the palette flicker; the flicker, a new picture at
// every refresh, is held to the rate a decoder of the file's level must take (see
// kLargestH264Rate). VP9 lossless in RGB, in real-time mode: the frames decode back to the exact
// colours, the flicker's too, in browsers as in ffmpeg (4:2:0 puts palette blue at (1,0,243)
// there). An .avi is ZMBV: the colour numbers and the palette of each frame, deflated, which
// decode back exactly.
Codec CodecFor(VideoFormat format) {
  switch (format) {
    case VideoFormat::kMp4:
    case VideoFormat::kMkv:
      return {format == VideoFormat::kMp4 ? "mp4" : "matroska",
              "libx264",
              AV_PIX_FMT_YUV420P,
              {{"preset", "veryfast"},
               {"tune", "animation"},
               {"crf", "18"},
               {"bf", "0"},
               {"x264-params", "sliced-threads=1"}}};
    case VideoFormat::kWebm:
      return {"webm",
              "libvpx-vp9",
              AV_PIX_FMT_GBRP,
              {{"deadline", "realtime"}, {"cpu-used", "8"}, {"row-mt", "1"}, {"lossless", "1"}}};
    case VideoFormat::kAvi:
      return {"avi", "zmbv", AV_PIX_FMT_PAL8, {}};
    case VideoFormat::kGif:
      break;
  }
  return {"gif", "gif", AV_PIX_FMT_PAL8, {}};
}

// The encoders split their work among a fixed number of threads, never one found from the
// machine: H.264 decides differently with another number, so one command line gives the same
// bytes on any machine only with the same number everywhere; and its threads share the slices of
// each frame, since threads that each take a frame decide the held rate by which finishes first.
// VP9 in real-time mode gives other bytes from run to run with more than one thread, however
// many, so it has one.
int EncoderThreads(VideoFormat format) {
  return KeepsColourNumbers(format) || format == VideoFormat::kWebm ? 1 : 4;
}

// A key frame at least this often, in frames encoded, so that a player can seek in an .avi.
constexpr int kFramesBetweenKeyFrames = 300;
constexpr int kAviDeflateLevel = 6;
// An .mp4, .mkv or .webm makes each frame a key frame that comes this long or more after the one
// before, so that a seek decodes at most this much of the file.
constexpr std::int64_t kSecondsBetweenKeyFrames = 2;
// The H.264 files' rate is held to 25 Mbit/s through a buffer of 25 Mbit, so that no second of
// the file holds more than 50 Mbit: within the 62.5 Mbit/s and the 62.5 Mbit buffer of High
// profile level 4.2, the level a 1280x960 picture at 60 frames a second is tagged with.
constexpr std::int64_t kLargestH264Rate = 25'000'000;
constexpr int kH264BufferBits = 25'000'000;
constexpr char kTitle[] = "intro";
// The frames, a frame step apart, that end every video: see Finish.
constexpr std::int64_t kClosingFrames = 3;

}  // namespace

struct VideoEncoder::Output {
  VideoFormat format = VideoFormat::kMp4;
  int scale = 1;
  std::int64_t from_ns = 0;
  std::int64_t to_ns = 0;
  std::int64_t ticks_per_second = 0;
  // The ticks of one refresh, or of the gif's 20 ms.
  std::int64_t step_ticks = 1;

  AVFormatContext* muxer = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;

  // The latest picture offered; `frame` holds it but for the area `unconverted`.
  ShownFrame shown;
  bool anything_shown = false;
  ChangedArea unconverted;
  // Of a .gif or .avi: the entry each colour number is written as in `frame`.
  std::array<std::uint8_t, kPaletteEntries> written_entries{};
  // The latest picture that looked new, not yet handed to the encoder: it waits for the next such
  // picture, or the end, to know how long it stands.
  std::int64_t pending_tick = 0;
  // How long each frame handed over stands, by its presentation tick, until its packet is written.
  std::map<std::int64_t, std::int64_t> ticks_shown;
  // The tick of the latest key frame asked for; none yet below zero.
  std::int64_t key_tick = -1;
  std::string failure;
  int frames = 0;

  ~Output() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    if (muxer != nullptr) {
      avio_closep(&muxer->pb);
      avformat_free_context(muxer);
    }
  }

  std::int64_t TickOf(std::int64_t at_ns) const {
    return at_ns <= from_ns ? 0 : FirstTickAtOrAfter(at_ns - from_ns, ticks_per_second);
  }

  void Fail(const std::string& doing, int error) {
    if (failure.empty()) failure = LibraryError(doing, error);
  }

  void WritePackets() {
    while (failure.empty()) {
      const int received = avcodec_receive_packet(codec, packet);
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
      if (received < 0) return Fail("encoding failed", received);
      if (const auto found = ticks_shown.find(packet->pts); found != ticks_shown.end()) {
        packet->duration = found->second;
        ticks_shown.erase(found);
      }
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      const int written = av_interleaved_write_frame(muxer, packet);
      if (written < 0) return Fail("writing failed", written);
    }
  }

  // The colour numbers of the area `unconverted`, and the palette. A gif's are each written as
  // the lowest entry of its colour: the gif encoder drops an entry that repeats an earlier one's
  // colour, and the pixels of the dropped entry would show another. Where that moves an entry
  // the whole picture is written again. An .avi keeps the numbers as they are, so that a
  // palette change alone leaves them as they were.
  void WriteIndexed() {
    std::array<std::uint8_t, kPaletteEntries> entries;
    for (int entry = 0; entry < kPaletteEntries; ++entry)
      entries[entry] = static_cast<std::uint8_t>(entry);
    if (format == VideoFormat::kGif) entries = LowestEntriesOfEachColour(shown.colours);
    const ChangedArea area = entries == written_entries ? unconverted : kWholeFrame;
    written_entries = entries;
    for (int y = area.top; y <= area.bottom && !area.Empty(); ++y) {
      const std::uint8_t* from =
          shown.pixels.data() + static_cast<std::size_t>(y) * kSurfaceWidthPx;
      std::uint8_t* to = frame->data[0] + static_cast<std::ptrdiff_t>(y) * frame->linesize[0];
      for (int x = area.left; x <= area.right; ++x)
        to[x] = entries[from[x]];
    }
    auto* palette = reinterpret_cast<std::uint32_t*>(frame->data[1]);
    for (int entry = 0; entry < 256; ++entry) {
      const Rgb rgb = entry < kPaletteEntries ? shown.colours[entry] : Rgb{0, 0, 0};
      palette[entry] =
          0xFF000000u | std::uint32_t{rgb.red} << 16 | std::uint32_t{rgb.green} << 8 | rgb.blue;
    }
  }

  // Hands the pending picture to the encoder, standing for `ticks`.
  void SendPending(std::int64_t ticks) {
    if (!failure.empty()) return;
    const int writable = av_frame_make_writable(frame);
    if (writable < 0) return Fail("no memory for a frame", writable);
    const FramePlanes planes{{frame->data[0], frame->data[1], frame->data[2]},
                             {frame->linesize[0], frame->linesize[1], frame->linesize[2]}};
    if (KeepsColourNumbers(format)) {
      WriteIndexed();
    } else if (format == VideoFormat::kWebm) {
      ConvertToGbr(shown, unconverted, planes);
    } else {
      ConvertToYuv420(shown, scale, unconverted, planes);
    }
    unconverted = ChangedArea{};
    frame->pts = pending_tick;
    frame->pict_type = AV_PICTURE_TYPE_NONE;
    if (!KeepsColourNumbers(format) &&
        (key_tick < 0 || pending_tick - key_tick >= kSecondsBetweenKeyFrames * ticks_per_second)) {
      frame->pict_type = AV_PICTURE_TYPE_I;
      key_tick = pending_tick;
    }
    ticks_shown[pending_tick] = ticks;
    const int sent = avcodec_send_frame(codec, frame);
    if (sent < 0) return Fail("encoding failed", sent);
    ++frames;
    WritePackets();
  }
};

VideoEncoder::VideoEncoder() : output_(std::make_unique<Output>()) {}
VideoEncoder::~VideoEncoder() = default;

std::string VideoEncoder::Open(const VideoOutput& video, int refresh_hz, std::int64_t from_ns,
                               std::int64_t to_ns) {
  // Failures come back as this program's own one-line messages.
  av_log_set_level(AV_LOG_QUIET);
  Output& out = *output_;
  out.format = video.format;
  out.scale = KeepsSurfaceSize(video.format) ? 1 : video.scale;
  out.from_ns = from_ns;
  out.to_ns = to_ns;
  // An .avi has a frame rate, not times: one tick a refresh, the ticks a frame stands for
  // after its own kept as frames that repeat it.
  out.ticks_per_second = video.format == VideoFormat::kGif   ? kGifTicksPerSecond
                         : video.format == VideoFormat::kAvi ? refresh_hz
                                                             : refresh_hz * kTicksPerRefresh;
  out.step_ticks = out.ticks_per_second == refresh_hz * kTicksPerRefresh ? kTicksPerRefresh : 1;
  const Codec codec = CodecFor(video.format);

  int result = avformat_alloc_output_context2(&out.muxer, nullptr, codec.muxer, video.path.c_str());
  if (result < 0) return LibraryError("no " + std::string(codec.muxer) + " writer", result);
  // Without this a Matroska or WebM file gets a random identity on every run.
  out.muxer->flags |= AVFMT_FLAG_BITEXACT;
  const AVCodec* encoder = avcodec_find_encoder_by_name(codec.encoder);
  if (encoder == nullptr) return "the encoding library has no " + std::string(codec.encoder);
  out.codec = avcodec_alloc_context3(encoder);
  out.packet = av_packet_alloc();
  out.frame = av_frame_alloc();
  if (out.codec == nullptr || out.packet == nullptr || out.frame == nullptr) return "out of memory";

  AVCodecContext& context = *out.codec;
  context.width = kSurfaceWidthPx * out.scale;
  context.height = kSurfaceHeightPx * out.scale;
  context.pix_fmt = codec.pixel_format;
  context.time_base = AVRational{1, static_cast<int>(out.ticks_per_second)};
  context.framerate = AVRational{refresh_hz, 1};
  context.thread_count = EncoderThreads(video.format);
  if (video.format == VideoFormat::kMp4 || video.format == VideoFormat::kMkv) {
    context.rc_max_rate = kLargestH264Rate;
    context.rc_buffer_size = kH264BufferBits;
  }
  if (video.format == VideoFormat::kAvi) {
    context.gop_size = kFramesBetweenKeyFrames;
    // A search of one pixel around each block and a middling deflate: the pictures seldom
    // move, and the deepest deflate takes ten times as long for a few percent.
    context.me_range = 1;
    context.compression_level = kAviDeflateLevel;
  }
  if (video.format == VideoFormat::kWebm) {
    // The PC's colours are sRGB's: its primaries and transfer, the values at full range.
    context.colorspace = AVCOL_SPC_RGB;
    context.color_primaries = AVCOL_PRI_BT709;
    context.color_trc = AVCOL_TRC_IEC61966_2_1;
    context.color_range = AVCOL_RANGE_JPEG;
  } else if (!KeepsColourNumbers(video.format)) {
    context.colorspace = AVCOL_SPC_BT709;
    context.color_primaries = AVCOL_PRI_BT709;
    context.color_trc = AVCOL_TRC_BT709;
    context.color_range = AVCOL_RANGE_MPEG;
    // Each colour-difference sample is the mean of the 2x2 pixels it covers.
    context.chroma_sample_location = AVCHROMA_LOC_CENTER;
  }
  if (out.muxer->oformat->flags & AVFMT_GLOBALHEADER) context.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = nullptr;
  for (const auto& [name, value] : codec.encoder_options)
    av_dict_set(&options, name.c_str(), value.c_str(), 0);
  result = avcodec_open2(out.codec, encoder, &options);
  av_dict_free(&options);
  if (result < 0) return LibraryError("cannot start " + std::string(codec.encoder), result);

  out.stream = avformat_new_stream(out.muxer, nullptr);
  if (out.stream == nullptr) return "out of memory";
  out.stream->time_base = context.time_base;
  result = avcodec_parameters_from_context(out.stream->codecpar, out.codec);
  if (result < 0) return LibraryError("cannot describe the stream", result);

  out.frame->format = context.pix_fmt;
  out.frame->width = context.width;
  out.frame->height = context.height;
  result = av_frame_get_buffer(out.frame, 0);
  if (result < 0) return LibraryError("no memory for a frame", result);

  result = avio_open(&out.muxer->pb, video.path.c_str(), AVIO_FLAG_WRITE);
  if (result < 0) return LibraryError("cannot open the file", result);
  av_dict_set(&out.muxer->metadata, "title", kTitle, 0);
  AVDictionary* muxer_options = nullptr;
  // The index at the front, so that a browser plays the file while it loads; into a pipe, which
  // cannot go back to write an index, fragments that each carry their own.
  if (video.format == VideoFormat::kMp4) {
    av_dict_set(&muxer_options, "movflags",
                out.muxer->pb->seekable != 0 ? "+faststart" : "+frag_keyframe+empty_moov", 0);
  }
  result = avformat_write_header(out.muxer, &muxer_options);
  av_dict_free(&muxer_options);
  if (result < 0) return LibraryError("cannot write the file's header", result);
  return {};
}

void VideoEncoder::Offer(std::int64_t at_ns, FramePixels pixels,
                         const std::array<Rgb, kPaletteEntries>& colours,
                         const ChangedArea& changed) {
  Output& out = *output_;
  if (!out.failure.empty() || at_ns >= out.to_ns) return;
  if (!out.anything_shown) {
    TakeFrame(out.shown, pixels, colours, kWholeFrame);
    out.anything_shown = true;
    out.unconverted = kWholeFrame;
    // The first picture opens the stretch, whenever it comes.
    out.pending_tick = 0;
    return;
  }
  // A picture from the stretch's last tick on stands for no whole tick within it: the frame
  // before it stays the last (a gif frame of no tick would get no delay, which players take as
  // a long one).
  if (out.TickOf(at_ns) >= out.TickOf(out.to_ns)) return;
  const ChangedArea difference = ShownDifference(out.shown, pixels, colours, changed);
  if (!difference.Empty()) {
    // A picture that stands for no whole tick gives way to the one that follows it.
    const std::int64_t tick = out.TickOf(at_ns);
    if (tick != out.pending_tick) {
      out.SendPending(tick - out.pending_tick);
      out.pending_tick = tick;
    }
    out.unconverted = Union(out.unconverted, difference);
  }
  TakeFrame(out.shown, pixels, colours, changed);
}

std::string VideoEncoder::Finish() {
  Output& out = *output_;
  if (!out.failure.empty()) return out.failure;
  const std::int64_t end_tick = out.TickOf(out.to_ns);
  if (out.anything_shown && end_tick > out.pending_tick) {
    // The last picture again as the frames that end the stretch, one frame step apart up to one
    // step before its end. A converter that keeps only frames then keeps the whole stretch:
    // ffmpeg gives an .avi's frames no duration and, making a constant rate, repeats the last
    // frame as often as the middle of the counts the three before it were repeated.
    for (std::int64_t steps = kClosingFrames; steps > 0; --steps) {
      const std::int64_t tick = end_tick - steps * out.step_ticks;
      if (tick <= out.pending_tick) continue;
      out.SendPending(tick - out.pending_tick);
      out.pending_tick = tick;
    }
    const std::int64_t last_ticks = end_tick - out.pending_tick;
    // A gif's last frame stands as long as the writer is told, in hundredths.
    if (out.format == VideoFormat::kGif) {
      av_opt_set_int(out.muxer->priv_data, "final_delay", last_ticks * 100 / kGifTicksPerSecond, 0);
    }
    out.SendPending(last_ticks);
  }
  if (out.failure.empty()) {
    const int flushed = avcodec_send_frame(out.codec, nullptr);
    if (flushed < 0) out.Fail("encoding failed", flushed);
    out.WritePackets();
  }
  if (out.failure.empty()) {
    const int finished = av_write_trailer(out.muxer);
    if (finished < 0) out.Fail("writing failed", finished);
  }
  // ffmpeg's gif writer writes no title; a gif's is a comment block, put in before the trailer
  // byte it ends with. Into a pipe, which cannot go back, a gif goes without.
  if (out.failure.empty() && out.format == VideoFormat::kGif && out.muxer->pb->seekable != 0) {
    const std::int64_t trailer_at = avio_tell(out.muxer->pb) - 1;
    const std::int64_t sought = avio_seek(out.muxer->pb, trailer_at, SEEK_SET);
    if (sought < 0) out.Fail("writing failed", static_cast<int>(sought));
    // The extension's label, one block of the title, the blocks' end, and the trailer again.
    const std::string comment = std::string("\x21\xFE") + static_cast<char>(sizeof kTitle - 1) +
                                kTitle + std::string(1, '\0') + ';';
    if (sought >= 0) {
      avio_write(out.muxer->pb, reinterpret_cast<const unsigned char*>(comment.data()),
                 static_cast<int>(comment.size()));
    }
  }
  if (out.failure.empty()) {
    const int closed = avio_closep(&out.muxer->pb);
    if (closed < 0) out.Fail("writing failed", closed);
  }
  return out.failure;
}

int VideoEncoder::FramesEncoded() const {
  return output_->frames;
}

const std::string& VideoEncoder::Failure() const {
  return output_->failure;
}

}  // namespace intro::capture

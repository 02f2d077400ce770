// The pieces of intro-capture's pictures and video: the text screen as the PC's text mode showed
// it, the colours of the encoded form, which part of a frame looks new, the presentation ticks,
// and the encoder itself, its files read back with ffmpeg.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "backends/shared/pacing/time_units.h"
#include "capture/text_screen.h"
#include "capture/video_encoder.h"
#include "capture/video_frames.h"
#include "capture_support.h"
#include "machine/font.h"
#include "machine/graph.h"
#include "machine/machine_state.h"
#include "machine/surface.h"

namespace intro::capture {
namespace {

namespace fs = std::filesystem;
using testing::ChannelDistance;
using testing::DecodeFrames;
using testing::ProbedVideo;
using testing::ProbeVideo;
using testing::RgbFrame;
using testing::VideoToolsInstalled;
using testing::WorkRoot;

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{170, 0, 0};

// --- The text screen ---

TEST(TextScreen, TheCursorBlinksEverySixteenOfSeventyFramesASecond) {
  // One phase lasts 16/70 s = 228.571... ms; the cursor is lit in the even ones.
  const std::vector<std::pair<std::int64_t, bool>> cases{
      {0, true},
      {228'571'428, true},
      {228'571'429, false},
      {457'142'857, false},
      {457'142'858, true},
      {100'000 * kNsPerMs, false},  // 437.5 phases
      {100'229 * kNsPerMs, true},   // 438.5 phases
  };
  for (const auto& [at_ns, shown] : cases)
    EXPECT_EQ(TextCursorShownAt(at_ns), shown) << at_ns;
}

ConsoleScreen ScreenWith(int column, int row) {
  ConsoleScreen screen;
  for (auto& cells : screen.cells)
    cells.fill(' ');
  screen.cells[0][0] = 'W';
  screen.cells[24][79] = 'g';
  screen.column = column;
  screen.row = row;
  return screen;
}

int Lit(const std::vector<std::uint8_t>& pixels) {
  return static_cast<int>(std::count(pixels.begin(), pixels.end(), kTextForeground));
}

TEST(TextScreen, CellsAreGlyphsWithDoubledRowsInThe400RowsAtTheMiddle) {
  std::vector<std::uint8_t> pixels(kFramePixels, 99);
  DrawTextScreen(ScreenWith(80, 25), false, std::span<std::uint8_t, kFramePixels>(pixels));
  int glyph_pixels = 0;
  for (const auto& [ch, column, row] : {std::tuple{'W', 1, 1}, std::tuple{'g', 80, 25}}) {
    const int left = (column - 1) * 8;
    const int top = 40 + (row - 1) * 16;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool lit = (GlyphRow(ch, y / 2) & (0x80 >> x)) != 0;
        EXPECT_EQ(pixels[(top + y) * 640 + left + x], lit ? kTextForeground : kTextBackground)
            << ch << " at " << x << "," << y;
        glyph_pixels += lit ? 1 : 0;
      }
    }
  }
  // Nothing else is lit: not the 40 rows above and below, not the blank cells.
  EXPECT_GT(glyph_pixels, 0);
  EXPECT_EQ(Lit(pixels), glyph_pixels);
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), kTextBackground), 640 * 480 - glyph_pixels);
  const std::array<Rgb, kPaletteEntries> colours = TextScreenColours();
  EXPECT_EQ(colours[kTextForeground], (Rgb{170, 170, 170}));
  EXPECT_EQ(colours[kTextBackground], kBlack);
}

TEST(TextScreen, TheCursorIsAnUnderlineOnRows13And14OfItsCell) {
  std::vector<std::uint8_t> hidden(kFramePixels);
  std::vector<std::uint8_t> shown(kFramePixels);
  const ConsoleScreen screen = ScreenWith(3, 18);
  DrawTextScreen(screen, false, std::span<std::uint8_t, kFramePixels>(hidden));
  DrawTextScreen(screen, true, std::span<std::uint8_t, kFramePixels>(shown));
  EXPECT_EQ(Lit(shown) - Lit(hidden), 16);
  for (const int y : {40 + 17 * 16 + 13, 40 + 17 * 16 + 14}) {
    for (int x = 16; x < 24; ++x)
      EXPECT_EQ(shown[y * 640 + x], kTextForeground) << x << "," << y;
  }
}

// --- The colours and pixels of the encoded form ---

TEST(VideoFrames, ConvertsToBt709AtLimitedRange) {
  // Y = 16 + 219 (0.2126 R + 0.7152 G + 0.0722 B), Cb = 128 + 224 (B - Y') / 1.8556,
  // Cr = 128 + 224 (R - Y') / 1.5748, with R, G, B and Y' from 0 to 1.
  const std::vector<std::pair<Rgb, YCbCr>> cases{
      {{0, 0, 0}, {16, 128, 128}},      {{255, 255, 255}, {235, 128, 128}},
      {{170, 0, 0}, {47, 111, 203}},    {{0, 170, 0}, {120, 70, 60}},
      {{0, 0, 170}, {27, 203, 121}},    {{170, 170, 170}, {162, 128, 128}},
      {{85, 255, 255}, {204, 145, 53}}, {{170, 85, 0}, {99, 82, 169}}};
  for (const auto& [rgb, expected] : cases) {
    const YCbCr got = Bt709LimitedFromRgb(rgb);
    EXPECT_EQ(got, expected) << int{rgb.red} << "," << int{rgb.green} << "," << int{rgb.blue}
                             << " gave " << int{got.y} << "," << int{got.cb} << "," << int{got.cr};
  }
}

// A 4:2:0 frame of 640*scale x 480*scale, filled with 0 so that what is written shows.
struct Planes {
  int width;
  std::vector<std::uint8_t> y;
  std::vector<std::uint8_t> cb;
  std::vector<std::uint8_t> cr;

  explicit Planes(int scale)
      : width(640 * scale),
        y(width * 480 * scale),
        cb(width / 2 * 240 * scale),
        cr(width / 2 * 240 * scale) {}
  FramePlanes View() { return {{y.data(), cb.data(), cr.data()}, {width, width / 2, width / 2}}; }
};

TEST(VideoFrames, EachColourSampleIsTheMeanOfTheFourPixelsItCovers) {
  // A one-pixel red line on black, along row 40 and down column 40. Red is Y 47.04, Cb 110.89,
  // Cr 202.67; black 16, 128, 128; their mean 31.52, 119.45, 165.33. `at` is the row of the
  // horizontal line's planes and the column of the vertical one's.
  struct Sample {
    int scale;
    int luma_at;
    std::uint8_t luma;
    int chroma_at;
    std::uint8_t cb;
    std::uint8_t cr;
  };
  const std::vector<Sample> cases{
      {1, 40, 47, 20, 119, 165},  {1, 41, 16, 19, 128, 128},   // one line of two
      {2, 80, 47, 40, 111, 203},  {2, 81, 47, 39, 128, 128},   // a sample of its own
      {2, 82, 16, 41, 128, 128},  {3, 120, 47, 60, 111, 203},  // lines 120 to 122
      {3, 122, 47, 61, 119, 165}, {3, 123, 16, 59, 128, 128}};
  for (const bool across : {true, false}) {
    ShownFrame frame;
    frame.colours[4] = kRed;
    for (int along = 0; along < 480; ++along)
      frame.pixels[across ? 40 * 640 + along : along * 640 + 40] = 4;
    for (const Sample& sample : cases) {
      Planes planes(sample.scale);
      ConvertToYuv420(frame, sample.scale, kWholeFrame, planes.View());
      const int chroma_width = planes.width / 2;
      for (const int along : {0, 240 * sample.scale, 480 * sample.scale - 1}) {
        const int luma =
            across ? sample.luma_at * planes.width + along : along * planes.width + sample.luma_at;
        const int chroma = across ? sample.chroma_at * chroma_width + along / 2
                                  : along / 2 * chroma_width + sample.chroma_at;
        const std::string where = std::string(across ? "row " : "column ") +
                                  std::to_string(sample.luma_at) + " at scale " +
                                  std::to_string(sample.scale);
        EXPECT_EQ(planes.y[luma], sample.luma) << where;
        EXPECT_EQ(planes.cb[chroma], sample.cb) << where;
        EXPECT_EQ(planes.cr[chroma], sample.cr) << where;
      }
    }
  }
}

TEST(VideoFrames, AnAreaIsWrittenWidenedToWholeColourSamplesAndNoFurther) {
  ShownFrame frame;
  // Pixels 101..102 of row 51 at scale 3: output columns 303..308 and rows 153..155, widened
  // to whole samples: columns 302..309, rows 152..155.
  Planes planes(3);
  ConvertToYuv420(frame, 3, ChangedArea{101, 51, 102, 51}, planes.View());
  for (int y = 150; y < 158; ++y) {
    for (int x = 300; x < 312; ++x) {
      const bool inside = x >= 302 && x <= 309 && y >= 152 && y <= 155;
      EXPECT_EQ(planes.y[y * planes.width + x], inside ? 16 : 0) << x << "," << y;
      EXPECT_EQ(planes.cb[y / 2 * planes.width / 2 + x / 2], inside ? 128 : 0) << x << "," << y;
    }
  }
}

TEST(VideoFrames, TheDifferenceIsWhatLooksDifferent) {
  ShownFrame shown;
  shown.colours[4] = kRed;
  shown.colours[9] = kRed;
  shown.pixels[100 * 640 + 200] = 4;
  const auto difference = [&shown](const ShownFrame& next, const ChangedArea& changed) {
    return ShownDifference(shown, next.pixels, next.colours, changed);
  };
  ShownFrame moved = shown;
  moved.pixels[100 * 640 + 200] = 0;
  moved.pixels[300 * 640 + 5] = 4;
  ShownFrame renumbered = shown;
  renumbered.pixels[100 * 640 + 200] = 9;
  ShownFrame unused_entry_changed = shown;
  unused_entry_changed.colours[12] = Rgb{255, 255, 255};
  ShownFrame used_entry_changed = shown;
  used_entry_changed.colours[4] = Rgb{0, 0, 170};
  struct Case {
    const char* what;
    const ShownFrame& next;
    ChangedArea changed;
    ChangedArea expected;
  };
  const std::vector<Case> cases{
      {"the same", shown, kWholeFrame, {}},
      {"a pixel moved", moved, ChangedArea{5, 100, 200, 300}, ChangedArea{5, 100, 200, 300}},
      {"a pixel moved, looked at in one row", moved, ChangedArea{0, 100, 639, 100},
       ChangedArea{200, 100, 200, 100}},
      {"another number of the same colour", renumbered, kWholeFrame, {}},
      {"an entry no pixel shows", unused_entry_changed, ChangedArea{}, {}},
      // A palette change is looked for over the whole frame, whatever changed.
      {"an entry a pixel shows", used_entry_changed, ChangedArea{},
       ChangedArea{200, 100, 200, 100}},
  };
  for (const Case& c : cases) {
    const ChangedArea got = difference(c.next, c.changed);
    EXPECT_EQ(got.Empty(), c.expected.Empty()) << c.what;
    if (!got.Empty() && !c.expected.Empty()) {
      EXPECT_EQ((std::array{got.left, got.top, got.right, got.bottom}),
                (std::array{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}))
          << c.what;
    }
  }
}

TEST(VideoFrames, EachEntryGoesToTheLowestEntryOfItsColour) {
  const Rgb kCyan{0, 170, 170};
  std::array<Rgb, kPaletteEntries> all_black{};
  std::array<Rgb, kPaletteEntries> flickered{};
  for (int entry = 0; entry < kPaletteEntries; ++entry)
    flickered[entry] = ColourValueToRgb(static_cast<std::int8_t>(entry));
  flickered[5] = kRed;   // as 4
  flickered[9] = kCyan;  // as 3
  flickered[15] = kCyan;
  flickered[12] = kBlack;  // as 0
  std::array<std::uint8_t, kPaletteEntries> identity{};
  std::iota(identity.begin(), identity.end(), std::uint8_t{0});
  std::array<Rgb, kPaletteEntries> distinct{};
  for (int entry = 0; entry < kPaletteEntries; ++entry)
    distinct[entry] = ColourValueToRgb(static_cast<std::int8_t>(entry));
  const std::array<std::uint8_t, kPaletteEntries> flickered_entries{0, 1, 2,  3,  4, 4,  6,  7,
                                                                    8, 3, 10, 11, 0, 13, 14, 3};
  EXPECT_EQ(LowestEntriesOfEachColour(distinct), identity);
  EXPECT_EQ(LowestEntriesOfEachColour(flickered), flickered_entries);
  EXPECT_EQ(LowestEntriesOfEachColour(all_black), (std::array<std::uint8_t, kPaletteEntries>{}));
}

TEST(VideoFrames, TicksAreTheFirstAtOrAfterTheInstant) {
  struct Case {
    std::int64_t offset_ns;
    std::int64_t ticks_per_second;
    std::int64_t tick;
  };
  const std::vector<Case> cases{
      {0, 60'000, 0},
      {16'666'666, 60'000, 1000},  // refresh 1 at 60 Hz, as the virtual display places it
      {16'666'667, 60'000, 1001},
      {319'133'333'333, 60'000, 19'148'000},  // the end of the whole programme
      {1, 50, 1},
      {20'000'000, 50, 1},
      {20'000'001, 50, 2},
      {1'000'000'000, 50, 50},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FirstTickAtOrAfter(c.offset_ns, c.ticks_per_second), c.tick) << c.offset_ns;
}

// --- The encoder, its files read back ---

struct Offered {
  std::int64_t at_ms;
  ShownFrame frame;
};

fs::path Encode(const std::string& name, VideoFormat format, std::int64_t from_ms,
                std::int64_t to_ms, const std::vector<Offered>& offered) {
  VideoOutput video;
  video.path = (WorkRoot() / name).string();
  video.format = format;
  VideoEncoder encoder;
  const std::string opened = encoder.Open(video, 60, from_ms * kNsPerMs, to_ms * kNsPerMs);
  EXPECT_EQ(opened, "");
  for (const Offered& picture : offered)
    encoder.Offer(picture.at_ms * kNsPerMs, picture.frame.pixels, picture.frame.colours,
                  kWholeFrame);
  EXPECT_EQ(encoder.Finish(), "");
  return video.path;
}

// The 16 entries in a 4x4 grid of 160x120 blocks, entry n showing colour value 16 * set + n,
// so that four sets show all 64 colour values.
ShownFrame ColourBlocks(int set) {
  ShownFrame frame;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x)
      frame.pixels[y * 640 + x] = static_cast<std::uint8_t>(y / 120 * 4 + x / 160);
  }
  for (int entry = 0; entry < kPaletteEntries; ++entry)
    frame.colours[entry] = ColourValueToRgb(static_cast<std::int8_t>(set * 16 + entry));
  return frame;
}

struct FormatCase {
  const char* file;
  VideoFormat format;
  int scale;
  // The largest difference of a channel allowed, away from the edges of the blocks.
  int tolerance;
};

const std::vector<FormatCase> kFormats{{"blocks.mp4", VideoFormat::kMp4, 2, 4},
                                       {"blocks.mkv", VideoFormat::kMkv, 2, 4},
                                       {"blocks.webm", VideoFormat::kWebm, 1, 0},
                                       {"blocks.gif", VideoFormat::kGif, 1, 0},
                                       {"blocks.avi", VideoFormat::kAvi, 1, 0}};

TEST(VideoEncoder, EveryColourValueComesBackInItsOwnColour) {
  ASSERT_TRUE(VideoToolsInstalled());
  for (const FormatCase& format : kFormats) {
    // The same pixels under four palettes: only the colours tell the frames apart.
    std::vector<Offered> offered;
    for (int set = 0; set < 4; ++set)
      offered.push_back({set * 1000, ColourBlocks(set)});
    const fs::path video = Encode(format.file, format.format, 0, 4000, offered);
    const ProbedVideo probed = ProbeVideo(video);
    ASSERT_GE(probed.frame_s.size(), 4u) << format.file;
    ASSERT_EQ(std::vector<double>(probed.frame_s.begin(), probed.frame_s.begin() + 4),
              (std::vector<double>{0, 1, 2, 3}))
        << format.file;
    ASSERT_EQ(probed.width, 640 * format.scale) << format.file;
    // A gif's title is its comment.
    EXPECT_EQ(probed.Fact(format.format == VideoFormat::kGif ? "TAG:comment" : "TAG:title"),
              "intro")
        << format.file;
    const std::vector<RgbFrame> frames = DecodeFrames(video, probed, {0, 1, 2, 3});
    ASSERT_EQ(frames.size(), 4u) << format.file;
    for (int set = 0; set < 4; ++set) {
      for (int entry = 0; entry < kPaletteEntries; ++entry) {
        const Rgb expected = ColourValueToRgb(static_cast<std::int8_t>(set * 16 + entry));
        // The block without a margin of 8 pixels of the surface along its edges.
        const int left = (entry % 4 * 160 + 8) * format.scale;
        const int top = (entry / 4 * 120 + 8) * format.scale;
        int worst = 0;
        for (int y = top; y < top + 104 * format.scale; ++y) {
          for (int x = left; x < left + 144 * format.scale; ++x)
            worst = std::max(worst, ChannelDistance(frames[set][y * probed.width + x], expected));
        }
        EXPECT_LE(worst, format.tolerance)
            << format.file << ": colour value " << set * 16 + entry << " is off by " << worst;
      }
    }
  }
}

ShownFrame Filled(Rgb colour) {
  ShownFrame frame;
  frame.colours[1] = colour;
  std::fill(frame.pixels.begin(), frame.pixels.end(), 1);
  return frame;
}

TEST(VideoEncoder, OnlyNewPicturesAreFramesEachFromItsInstantTheLastHeldToTheEnd) {
  ASSERT_TRUE(VideoToolsInstalled());
  const Rgb kGreen{0, 170, 0};
  const Rgb kBlue{0, 0, 170};
  const Rgb kWhite{255, 255, 255};
  // The stretch runs from 1000 to 2000 ms; the pictures come as a 60 Hz display shows them.
  const std::vector<Offered> offered{
      {500, Filled(kBlack)},
      {900, Filled(kRed)},   // the picture standing when the stretch begins
      {1017, Filled(kRed)},  // the same again
      {1050, Filled(kGreen)},
      {1055, Filled(kBlue)},   // within the gif's 20 ms of the one before, which it replaces
      {2000, Filled(kWhite)},  // after the end
  };
  struct Case {
    const char* file;
    VideoFormat format;
    std::vector<double> frame_s;
    std::vector<Rgb> colours;
  };
  // The last picture comes again as the three frames that end the stretch, a frame step apart
  // (a refresh, or the gif's 20 ms), so that a converter keeping only frames keeps its length.
  const double kRefreshS = 1.0 / 60;
  const std::vector<double> at_refreshes{
      0, 0.05, 0.055, 1 - 3 * kRefreshS, 1 - 2 * kRefreshS, 1 - kRefreshS};
  const std::vector<Rgb> refresh_colours{kRed, kGreen, kBlue, kBlue, kBlue, kBlue};
  const std::vector<Case> cases{
      {"timing.mp4", VideoFormat::kMp4, at_refreshes, refresh_colours},
      {"timing.mkv", VideoFormat::kMkv, at_refreshes, refresh_colours},
      {"timing.webm", VideoFormat::kWebm, at_refreshes, refresh_colours},
      {"timing.gif",
       VideoFormat::kGif,
       {0, 0.06, 0.94, 0.96, 0.98},
       {kRed, kBlue, kBlue, kBlue, kBlue}},
  };
  for (const Case& c : cases) {
    const fs::path video = Encode(c.file, c.format, 1000, 2000, offered);
    const ProbedVideo probed = ProbeVideo(video);
    ASSERT_EQ(probed.frame_s.size(), c.frame_s.size()) << c.file;
    std::vector<int> frames;
    for (std::size_t frame = 0; frame < c.frame_s.size(); ++frame) {
      EXPECT_NEAR(probed.frame_s[frame], c.frame_s[frame], 1e-3) << c.file << " frame " << frame;
      frames.push_back(static_cast<int>(frame));
    }
    EXPECT_NEAR(probed.DurationS(), 1.0, 1e-6) << c.file;
    const std::vector<RgbFrame> decoded = DecodeFrames(video, probed, frames);
    ASSERT_EQ(decoded.size(), c.colours.size()) << c.file;
    for (std::size_t frame = 0; frame < decoded.size(); ++frame) {
      const Rgb& middle = decoded[frame][decoded[frame].size() / 2 + probed.width / 2];
      EXPECT_LE(ChannelDistance(middle, c.colours[frame]), 4) << c.file << " frame " << frame;
    }
  }
}

// The frame delays of a gif, in hundredths, as its graphic control extensions hold them.
std::vector<int> GifDelays(const fs::path& gif) {
  const std::string bytes = testing::ReadFile(gif);
  std::vector<int> delays;
  for (std::size_t at = bytes.find("\x21\xF9\x04");
       at != std::string::npos && at + 6 <= bytes.size(); at = bytes.find("\x21\xF9\x04", at + 1))
    delays.push_back(static_cast<std::uint8_t>(bytes[at + 4]) |
                     static_cast<std::uint8_t>(bytes[at + 5]) << 8);
  return delays;
}

// A picture that comes within a gif's last 20 ms gives no frame of its own: a frame of no
// hundredths would play as a long one.
TEST(VideoEncoder, NoGifFrameStandsLessThanTwoHundredths) {
  const Rgb kGreen{0, 170, 0};
  struct Case {
    const char* file;
    std::int64_t to_ms;
    std::vector<Offered> offered;
    std::vector<int> delays;
  };
  const std::vector<Case> cases{
      {"short-2ms.gif", 1002, {{1000, Filled(kRed)}, {1001, Filled(kGreen)}}, {2}},
      {"short-30ms.gif", 1030, {{1000, Filled(kRed)}, {1012, Filled(kGreen)}}, {2, 2}},
      {"short-50ms.gif", 1050, {{1000, Filled(kRed)}, {1012, Filled(kGreen)}}, {2, 2, 2}},
  };
  for (const Case& c : cases) {
    const std::vector<int> delays =
        GifDelays(Encode(c.file, VideoFormat::kGif, 1000, c.to_ms, c.offered));
    EXPECT_EQ(delays, c.delays) << c.file;
  }
}

}  // namespace
}  // namespace intro::capture

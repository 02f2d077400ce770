// The terminal display's pure parts: fitting and scaling the picture, the sixel, half-block and
// kitty encoders (their output read back by small decoders of the protocols written here, onto
// what the terminal showed before), and the reading of the terminal's answers.
#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal_display/frame_encoder.h"
#include "platform/terminal_display/half_blocks.h"
#include "platform/terminal_display/kitty_encoder.h"
#include "platform/terminal_display/shown_picture.h"
#include "platform/terminal_display/sixel_encoder.h"
#include "platform/terminal_display/terminal_answers.h"

namespace intro::terminal_display {
namespace {

// The default palette's colours: 0 black, 4 red (AA0000), 15 white, 1 blue (0000AA).
Colours DefaultColours() {
  Colours colours{};
  const std::int8_t values[kPaletteEntries] = {0,  1,  2,  3,  4,  5,  20, 7,
                                               56, 57, 58, 59, 60, 61, 62, 63};
  for (int entry = 0; entry < kPaletteEntries; ++entry)
    colours[entry] = ColourValueToRgb(values[entry]);
  return colours;
}

// A picture from rows of hex digits, one digit a colour number.
IndexedPicture Picture(const std::vector<std::string>& rows) {
  IndexedPicture picture =
      BlankPicture(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t x = 0; x < rows[y].size(); ++x) {
      picture.colour_numbers[y * rows[y].size() + x] =
          static_cast<std::uint8_t>(std::stoi(std::string(1, rows[y][x]), nullptr, 16));
    }
  }
  return picture;
}

std::vector<std::string> Rows(const IndexedPicture& picture) {
  std::vector<std::string> rows;
  for (int y = 0; y < picture.height_px; ++y) {
    std::string row;
    for (int x = 0; x < picture.width_px; ++x)
      row += "0123456789abcdef"[picture.At(x, y)];
    rows.push_back(row);
  }
  return rows;
}

TEST(FitPicture, TakesTheLargestMultipleOrTheSmallestFractionThatFits) {
  const struct {
    int width_px, height_px;
    PictureScale scale;
  } cases[] = {
      {640, 480, {1, 1}},  {720, 507, {1, 1}}, {1280, 960, {2, 1}}, {1919, 1440, {2, 1}},
      {2000, 959, {1, 1}}, {639, 480, {1, 2}}, {320, 240, {1, 2}},  {319, 240, {1, 3}},
      {100, 80, {1, 7}},   {100, 68, {1, 8}},  {0, 0, {1, 1}},      {1280, 0, {1, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitPicture(c.width_px, c.height_px), c.scale)
        << c.width_px << "x" << c.height_px;
  }
  EXPECT_EQ(ShownLength(640, {1, 7}), 92);
  EXPECT_EQ(ShownLength(480, {1, 7}), 69);
  EXPECT_EQ(ShownLength(480, {2, 1}), 960);
}

TEST(RenderRows, ScalesByWholeMultiplesAndFractionsKeepingThinLinesVisible) {
  const struct {
    const char* what;
    std::vector<std::string> source;
    PictureScale scale;
    std::vector<std::string> shown;
  } cases[] = {
      {"doubled", {"04", "f0"}, {2, 1}, {"0044", "0044", "ff00", "ff00"}},
      {"a one-pixel line halved", {"000000", "444444", "000000", "000000"}, {1, 2}, {"444", "000"}},
      {"a one-pixel line in thirds, the last block part covered",
       {"0000000", "0000000", "0000000", "0000000", "0000004"},
       {1, 3},
       {"000", "004"}},
      {"a vertical line", {"0040", "0040"}, {1, 2}, {"04"}},
      {"white is brighter than red", {"4f", "44"}, {1, 2}, {"f"}},
      {"red is brighter than blue", {"14", "11"}, {1, 2}, {"4"}},
  };
  for (const auto& c : cases) {
    const IndexedPicture source = Picture(c.source);
    IndexedPicture shown =
        BlankPicture(ShownLength(source.width_px, c.scale), ShownLength(source.height_px, c.scale));
    RenderRows(source, DefaultColours(), c.scale, 0, source.height_px - 1, shown);
    EXPECT_EQ(Rows(shown), c.shown) << c.what;
  }
}

TEST(RenderRows, TheBrightestColourFollowsThePalette) {
  const IndexedPicture source = Picture({"41", "11"});
  Colours colours = DefaultColours();
  colours[1] = Rgb{255, 255, 255};
  IndexedPicture shown = BlankPicture(1, 1);
  RenderRows(source, colours, {1, 2}, 0, 1, shown);
  EXPECT_EQ(Rows(shown), std::vector<std::string>{"1"});
}

TEST(ChangedSpans, FindsTheColumnsThatShowAnotherColourInEachGroup) {
  const IndexedPicture sent = Picture({"0000", "0000", "0000", "0400", "0000"});
  Colours recoloured = DefaultColours();
  recoloured[4] = Rgb{0, 255, 0};
  Colours same_red = DefaultColours();
  same_red[5] = same_red[4];
  const struct {
    const char* what;
    IndexedPicture now;
    Colours colours_now;
    std::vector<ChangedSpan> spans;
  } cases[] = {
      {"nothing", sent, DefaultColours(), {}},
      {"one pixel",
       Picture({"0000", "0000", "0000", "0400", "0001"}),
       DefaultColours(),
       {{2, 3, 3}}},
      {"two groups",
       Picture({"1000", "0000", "0000", "0400", "0010"}),
       DefaultColours(),
       {{0, 0, 0}, {2, 2, 2}}},
      {"the union of a group's rows",
       Picture({"0000", "0000", "1000", "0401", "0000"}),
       DefaultColours(),
       {{1, 0, 3}}},
      {"a palette entry in use changed", sent, recoloured, {{1, 1, 1}}},
      {"another number of the same colour",
       Picture({"0000", "0000", "0000", "0500", "0000"}),
       same_red,
       {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChangedSpans(c.now, c.colours_now, sent, DefaultColours(), 2, 0, 4), c.spans)
        << c.what;
  }
}

// A sixel decoder: lays an image from the top-left corner over what the screen held; pixels the
// image leaves unset keep their register and colour.
struct SixelScreen {
  int width_px = 0;
  int height_px = 0;
  std::vector<int> registers;  // -1: never written
  std::map<int, Rgb> register_colours;
  int pixels_written = 0;
  int pixels_written_off_screen = 0;
  Rgb ColourAt(int x, int y) const {
    return register_colours.at(registers[static_cast<std::size_t>(y) * width_px + x]);
  }
};

std::uint8_t FromPercent(int percent) {
  return static_cast<std::uint8_t>((percent * 255 + 50) / 100);
}

// A level as it comes back from the whole percent the terminal is given.
std::uint8_t FromPercentOf(std::uint8_t level) {
  return FromPercent((level * 100 + 127) / 255);
}

int ReadNumber(const std::string& text, std::size_t& at) {
  int value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9')
    value = value * 10 + (text[at++] - '0');
  return value;
}

void DecodeSixel(const std::string& image, SixelScreen& screen) {
  ASSERT_EQ(image.rfind("\x1bP0;1;0q", 0), 0u) << "no sixel start with transparent pixels";
  ASSERT_EQ(image.substr(image.size() - 2), "\x1b\\");
  std::size_t at = std::string("\x1bP0;1;0q").size();
  int x = 0;
  int band_top = 0;
  int selected = 0;
  std::map<int, Rgb> defined;
  while (at < image.size() - 2) {
    const char ch = image[at++];
    int repeat = 1;
    char sixel = ch;
    if (ch == '"') {
      for (int field = 0; field < 4; ++field) {
        ReadNumber(image, at);
        if (field < 3) {
          ASSERT_EQ(image[at++], ';');
        }
      }
      continue;
    }
    if (ch == '#') {
      selected = ReadNumber(image, at);
      if (image[at] == ';') {
        ++at;
        ASSERT_EQ(ReadNumber(image, at), 2) << "colours are given as RGB";
        int levels[3];
        for (int& level : levels) {
          ASSERT_EQ(image[at++], ';');
          level = ReadNumber(image, at);
        }
        defined[selected] =
            Rgb{FromPercent(levels[0]), FromPercent(levels[1]), FromPercent(levels[2])};
      }
      continue;
    }
    if (ch == '$') {
      x = 0;
      continue;
    }
    if (ch == '-') {
      x = 0;
      band_top += 6;
      continue;
    }
    if (ch == '!') {
      repeat = ReadNumber(image, at);
      sixel = image[at++];
    }
    ASSERT_TRUE(sixel >= '?' && sixel <= '~') << "unexpected byte " << int(sixel);
    const int bits = sixel - '?';
    for (int step = 0; step < repeat; ++step, ++x) {
      for (int row = 0; row < 6; ++row) {
        if ((bits & (1 << row)) == 0) continue;
        const int y = band_top + row;
        if (x >= screen.width_px || y >= screen.height_px) {
          ++screen.pixels_written_off_screen;
          continue;
        }
        ASSERT_TRUE(defined.count(selected)) << "register " << selected << " used undefined";
        screen.registers[static_cast<std::size_t>(y) * screen.width_px + x] = selected;
        screen.register_colours[selected] = defined[selected];
        ++screen.pixels_written;
      }
    }
  }
}

// Colours a sixel terminal shows for the palette, given in whole percent: within 1%.
void ExpectShowsPicture(const SixelScreen& screen, const IndexedPicture& picture,
                        const Colours& colours, const char* what) {
  for (int y = 0; y < picture.height_px; ++y) {
    for (int x = 0; x < picture.width_px; ++x) {
      const int shown_register =
          screen.registers[static_cast<std::size_t>(y) * picture.width_px + x];
      ASSERT_EQ(shown_register, picture.At(x, y)) << what << " at " << x << "," << y;
      const Rgb expected = colours[picture.At(x, y)];
      const Rgb shown = screen.ColourAt(x, y);
      EXPECT_NEAR(shown.red, expected.red, 2) << what;
      EXPECT_NEAR(shown.green, expected.green, 2) << what;
      EXPECT_NEAR(shown.blue, expected.blue, 2) << what;
    }
  }
}

// The screen as a terminal holds it after being sent `before` in full.
SixelScreen ScreenShowing(const IndexedPicture& before, const Colours& colours) {
  SixelScreen screen;
  screen.width_px = before.width_px;
  screen.height_px = before.height_px;
  screen.registers.assign(before.colour_numbers.size(), -1);
  const IndexedPicture nothing_sent = BlankPicture(before.width_px, before.height_px);
  Colours unseen{};
  unseen.fill(Rgb{1, 2, 3});
  DecodeSixel(EncodeSixelBands(before, colours,
                               ChangedSpans(before, colours, nothing_sent, unseen,
                                            kSixelBandHeightPx, 0, before.height_px - 1)),
              screen);
  return screen;
}

TEST(SixelEncoder, SendsOnlyTheChangedBandsAndTheTerminalThenShowsThePicture) {
  // 9 columns, 13 rows: three bands, the last of one row only.
  const IndexedPicture before = Picture({
      "000000000",
      "000000000",
      "004444000",
      "000000000",
      "000000000",
      "000000000",
      "fffffffff",
      "fffffffff",
      "fffffffff",
      "ffff0ffff",
      "fffffffff",
      "fffffffff",
      "000000004",
  });
  Colours flickered = DefaultColours();
  flickered[15] = ColourValueToRgb(12);
  flickered[4] = ColourValueToRgb(0);
  IndexedPicture two_bands = before;
  two_bands.colour_numbers[1 * 9 + 8] = 4;
  two_bands.colour_numbers[12 * 9 + 0] = 1;
  IndexedPicture long_runs = BlankPicture(9, 13);
  for (std::uint8_t& colour : long_runs.colour_numbers)
    colour = 15;
  const struct {
    const char* what;
    IndexedPicture now;
    Colours colours_now;
    int pixels_sent;
  } cases[] = {
      {"nothing changed", before, DefaultColours(), 0},
      {"a pixel in the first and the last band", two_bands, DefaultColours(), 6 + 1},
      {"the white entry and the red one recoloured", before, flickered, 6 * 4 + 6 * 9 + 1},
      {"long runs", long_runs, DefaultColours(), 6 * 9 + 6 + 9},
  };
  for (const auto& c : cases) {
    SixelScreen screen = ScreenShowing(before, DefaultColours());
    ExpectShowsPicture(screen, before, DefaultColours(), "the first picture");
    screen.pixels_written = 0;
    const std::vector<ChangedSpan> bands =
        ChangedSpans(c.now, c.colours_now, before, DefaultColours(), kSixelBandHeightPx, 0, 12);
    const std::string image = EncodeSixelBands(c.now, c.colours_now, bands);
    if (c.pixels_sent == 0) {
      EXPECT_EQ(image, "") << c.what;
      continue;
    }
    DecodeSixel(image, screen);
    ExpectShowsPicture(screen, c.now, c.colours_now, c.what);
    EXPECT_EQ(screen.pixels_written, c.pixels_sent) << c.what;
    EXPECT_EQ(screen.pixels_written_off_screen, 0) << c.what;
  }
}

TEST(SixelEncoder, GivesColoursInWholePercentRounded) {
  const IndexedPicture picture = Picture({"4f1"});
  const std::string image = EncodeSixelBands(picture, DefaultColours(), {{0, 0, 2}});
  EXPECT_NE(image.find("#1;2;0;0;67"), std::string::npos) << image;
  EXPECT_NE(image.find("#4;2;67;0;0"), std::string::npos) << image;
  EXPECT_NE(image.find("#15;2;100;100;100"), std::string::npos) << image;
}

// A half-block terminal: cells of an upper and a lower colour (none: the terminal's background),
// written by cursor moves, colour settings and upper half blocks.
struct ShownCell {
  std::optional<Rgb> upper;
  std::optional<Rgb> lower;
  bool operator==(const ShownCell&) const = default;
};

struct CellScreen {
  int columns = 0;
  int rows = 0;
  std::vector<ShownCell> cells;
  int cells_written = 0;
};

void DecodeCells(const std::string& bytes, CellScreen& screen) {
  std::size_t at = 0;
  int row = 1, column = 1;
  ShownCell pen;  // the colours set: upper for the foreground, lower for the background
  while (at < bytes.size()) {
    if (bytes.compare(at, 2, "\x1b[") == 0) {
      at += 2;
      std::vector<int> numbers;
      while (true) {
        numbers.push_back(ReadNumber(bytes, at));
        if (bytes[at] != ';') break;
        ++at;
      }
      const char final_byte = bytes[at++];
      if (final_byte == 'H') {
        ASSERT_EQ(numbers.size(), 2u);
        row = numbers[0];
        column = numbers[1];
      } else {
        ASSERT_EQ(final_byte, 'm');
        for (std::size_t n = 0; n < numbers.size(); ++n) {
          if (numbers[n] == 0) {
            pen = ShownCell{};
          } else {
            ASSERT_TRUE(numbers[n] == 38 || numbers[n] == 48);
            ASSERT_EQ(numbers[n + 1], 2);
            const Rgb colour{static_cast<std::uint8_t>(numbers[n + 2]),
                             static_cast<std::uint8_t>(numbers[n + 3]),
                             static_cast<std::uint8_t>(numbers[n + 4])};
            (numbers[n] == 38 ? pen.upper : pen.lower) = colour;
            n += 4;
          }
        }
      }
      continue;
    }
    ASSERT_EQ(bytes.compare(at, 3, "\u2580"), 0) << "unexpected byte at " << at;
    at += 3;
    ASSERT_TRUE(row >= 1 && row <= screen.rows && column >= 1 && column <= screen.columns);
    screen.cells[static_cast<std::size_t>(row - 1) * screen.columns + column - 1] = pen;
    ++screen.cells_written;
    ++column;
  }
}

std::vector<ShownCell> ExpectedCells(const IndexedPicture& picture, const Colours& colours) {
  std::vector<ShownCell> cells;
  for (int y = 0; y < picture.height_px; y += 2) {
    for (int x = 0; x < picture.width_px; ++x) {
      ShownCell cell{colours[picture.At(x, y)], std::nullopt};
      if (y + 1 < picture.height_px) cell.lower = colours[picture.At(x, y + 1)];
      cells.push_back(cell);
    }
  }
  return cells;
}

TEST(HalfBlocks, WritesOnlyTheChangedCellsAndTheTerminalThenShowsThePicture) {
  // 5 columns, 5 rows: three rows of cells, the last with no lower half.
  const IndexedPicture before = Picture({"00000", "00400", "ffff0", "ffff0", "00004"});
  Colours flickered = DefaultColours();
  flickered[15] = ColourValueToRgb(9);
  IndexedPicture scattered = before;
  scattered.colour_numbers[0] = 1;
  scattered.colour_numbers[4] = 1;
  scattered.colour_numbers[4 * 5 + 4] = 0;
  const struct {
    const char* what;
    IndexedPicture now;
    Colours colours_now;
    int cells_written;
  } cases[] = {
      {"nothing changed", before, DefaultColours(), 0},
      {"cells apart in two rows", scattered, DefaultColours(), 3},
      {"the white entry recoloured", before, flickered, 4},
  };
  for (const auto& c : cases) {
    Colours unseen{};
    unseen.fill(Rgb{1, 2, 3});
    CellScreen screen{5, 3, std::vector<ShownCell>(15)};
    DecodeCells(EncodeChangedCells(before, DefaultColours(), BlankPicture(5, 5), unseen,
                                   ChangedSpans(before, DefaultColours(), BlankPicture(5, 5),
                                                unseen, kCellHeightPx, 0, 4)),
                screen);
    EXPECT_EQ(screen.cells, ExpectedCells(before, DefaultColours()));
    screen.cells_written = 0;
    DecodeCells(EncodeChangedCells(c.now, c.colours_now, before, DefaultColours(),
                                   ChangedSpans(c.now, c.colours_now, before, DefaultColours(),
                                                kCellHeightPx, 0, 4)),
                screen);
    EXPECT_EQ(screen.cells, ExpectedCells(c.now, c.colours_now)) << c.what;
    EXPECT_EQ(screen.cells_written, c.cells_written) << c.what;
  }
}

// What a shown pixel must show, worked out on its own: the source pixel it magnifies, or the
// brightest of those it covers (white over red over black, the only colours used below).
std::uint8_t ExpectedShownColour(const std::vector<std::uint8_t>& surface, PictureScale scale,
                                 int x, int y) {
  if (scale.fraction == 1)
    return surface[(y / scale.multiple) * kSurfaceWidthPx + x / scale.multiple];
  const auto rank = [](std::uint8_t colour) { return colour == 15 ? 2 : colour == 4 ? 1 : 0; };
  std::uint8_t brightest = 0;
  for (int sy = y * scale.fraction; sy < std::min((y + 1) * scale.fraction, kSurfaceHeightPx);
       ++sy) {
    for (int sx = x * scale.fraction; sx < std::min((x + 1) * scale.fraction, kSurfaceWidthPx);
         ++sx) {
      const std::uint8_t colour = surface[sy * kSurfaceWidthPx + sx];
      if (rank(colour) > rank(brightest)) brightest = colour;
    }
  }
  return brightest;
}

TEST(FrameEncoder, SixelFramesKeepTheTerminalShowingTheSurfaceAtEveryScale) {
  for (const PictureScale scale : {PictureScale{1, 1}, PictureScale{2, 1}, PictureScale{1, 7}}) {
    FrameEncoder encoder = StartFrames(DisplayKind::sixel, scale);
    SixelScreen screen;
    screen.width_px = ShownLength(kSurfaceWidthPx, scale);
    screen.height_px = ShownLength(kSurfaceHeightPx, scale);
    screen.registers.assign(static_cast<std::size_t>(screen.width_px) * screen.height_px, -1);
    std::vector<std::uint8_t> surface(kSurfaceWidthPx * kSurfaceHeightPx);
    Colours colours = DefaultColours();
    const ChangedArea whole{0, 0, kSurfaceWidthPx - 1, kSurfaceHeightPx - 1};
    // The first frame, a red dot, a white bottom row, the red entry turned green.
    const struct {
      const char* what;
      int x_from, x_to, y;
      std::uint8_t colour;
      ChangedArea changed;
    } steps[] = {
        {"the first frame", 0, -1, 0, 0, whole},
        {"a red dot", 320, 320, 240, 4, {320, 240, 320, 240}},
        {"a white bottom row", 0, 639, 479, 15, {0, 479, 639, 479}},
        {"red turned green", 0, -1, 0, 0, whole},
    };
    for (const auto& step : steps) {
      for (int x = step.x_from; x <= step.x_to; ++x)
        surface[step.y * kSurfaceWidthPx + x] = step.colour;
      if (std::string_view(step.what) == "red turned green") colours[4] = ColourValueToRgb(2);
      const std::string frame = EncodeFrame(encoder, surface.data(), colours, step.changed);
      ASSERT_EQ(frame.rfind("\x1b[H", 0), 0u) << step.what;
      DecodeSixel(frame.substr(3), screen);
      ASSERT_EQ(screen.pixels_written_off_screen, 0);
      for (int y = 0; y < screen.height_px; ++y) {
        for (int x = 0; x < screen.width_px; ++x) {
          const std::uint8_t expected = ExpectedShownColour(surface, scale, x, y);
          ASSERT_EQ(screen.registers[static_cast<std::size_t>(y) * screen.width_px + x], expected)
              << step.what << ", scale " << scale.multiple << "/" << scale.fraction << " at " << x
              << "," << y;
          ASSERT_EQ(screen.ColourAt(x, y), (Rgb{FromPercentOf(colours[expected].red),
                                                FromPercentOf(colours[expected].green),
                                                FromPercentOf(colours[expected].blue)}));
        }
      }
    }
  }
}

std::string Base64Decode(const std::string& text) {
  const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned value = 0;
  int bits = 0;
  for (const char ch : text) {
    if (ch == '=') break;
    value = value << 6 | static_cast<unsigned>(digits.find(ch));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xff);
    }
  }
  return out;
}

TEST(KittyEncoder, SendsTheWholePictureAsDeflatedRgbInChunks) {
  // Noise deflates badly, so that the payload takes several chunks.
  IndexedPicture picture = BlankPicture(200, 120);
  std::uint32_t state = 12345;
  for (std::uint8_t& colour : picture.colour_numbers) {
    state = state * 1103515245u + 12345u;
    colour = static_cast<std::uint8_t>((state >> 16) & 15);
  }
  const std::string sent = EncodeKittyImage(picture, DefaultColours());
  std::string payload;
  std::vector<std::string> controls;
  for (std::size_t at = 0; at < sent.size();) {
    ASSERT_EQ(sent.compare(at, 3, "\x1b_G"), 0);
    const std::size_t semicolon = sent.find(';', at);
    const std::size_t end = sent.find("\x1b\\", at);
    ASSERT_LT(semicolon, end);
    controls.push_back(sent.substr(at + 3, semicolon - at - 3));
    ASSERT_LE(end - semicolon - 1, 4096u);
    payload += sent.substr(semicolon + 1, end - semicolon - 1);
    at = end + 2;
  }
  ASSERT_GT(controls.size(), 2u);
  EXPECT_EQ(controls.front(), "a=T,f=24,o=z,i=1,p=1,q=2,C=1,s=200,v=120,m=1");
  for (std::size_t n = 1; n + 1 < controls.size(); ++n)
    EXPECT_EQ(controls[n], "m=1");
  EXPECT_EQ(controls.back(), "m=0");
  const std::string packed = Base64Decode(payload);
  std::vector<unsigned char> rgb(200 * 120 * 3 + 1);
  uLongf length = rgb.size();
  ASSERT_EQ(
      uncompress(rgb.data(), &length, reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
      Z_OK);
  ASSERT_EQ(length, 200u * 120 * 3);
  const Colours colours = DefaultColours();
  for (std::size_t n = 0; n < picture.colour_numbers.size(); ++n) {
    const Rgb expected = colours[picture.colour_numbers[n]];
    ASSERT_EQ((Rgb{rgb[n * 3], rgb[n * 3 + 1], rgb[n * 3 + 2]}), expected) << "pixel " << n;
  }
}

TEST(TerminalAnswers, ReadsTheAnswersOutOfWhateverComesInWholeOrBitByBit) {
  const struct {
    const char* what;
    std::string bytes;
    bool kitty, attributes, sixel;
    int width_px, height_px, status_reports;
    std::string left_unread;
  } cases[] = {
      {"a VT340", "\x1b[?63;1;2;4;6;9;15;16;22;28c", false, true, true, 0, 0, 0, ""},
      {"a level-2 terminal without sixel", "\x1b[?62;1;6;22c", false, true, false, 0, 0, 0, ""},
      {"a VT100 with option 4", "\x1b[?1;4c", false, true, false, 0, 0, 0, ""},
      {"tmux", "\x1b[?1;2c", false, true, false, 0, 0, 0, ""},
      {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[?62;c", true, true, false, 0, 0, 0, ""},
      {"a refusal", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\", false, false, false, 0, 0, 0, ""},
      {"typed keys around answers", "ab\x1bOPc\x1b[A\x1b[?65;4c", false, true, true, 0, 0, 0, ""},
      {"the text area", "\x1b[4;960;1280t", false, false, false, 1280, 960, 0, ""},
      {"two status reports", "\x1b[0n\x1b[0n", false, false, false, 0, 0, 2, ""},
      {"an answer cut short", "x\x1b[?65;4", false, false, false, 0, 0, 0, "\x1b[?65;4"},
      {"a lone escape", "x\x1b", false, false, false, 0, 0, 0, "\x1b"},
  };
  for (const auto& c : cases) {
    for (const bool bit_by_bit : {false, true}) {
      TerminalAnswers answers;
      std::string unread;
      if (bit_by_bit) {
        for (const char ch : c.bytes) {
          unread += ch;
          ReadAnswers(unread, answers);
        }
      } else {
        unread = c.bytes;
        ReadAnswers(unread, answers);
      }
      const std::string how = std::string(c.what) + (bit_by_bit ? ", bit by bit" : "");
      EXPECT_EQ(answers.kitty_graphics, c.kitty) << how;
      EXPECT_EQ(answers.device_attributes, c.attributes) << how;
      EXPECT_EQ(answers.sixel, c.sixel) << how;
      EXPECT_EQ(answers.text_area_width_px, c.width_px) << how;
      EXPECT_EQ(answers.text_area_height_px, c.height_px) << how;
      EXPECT_EQ(answers.status_reports, c.status_reports) << how;
      EXPECT_EQ(unread, c.left_unread) << how;
    }
  }
}

TEST(DisplayChoice, FollowsTheVariableAndOtherwiseTheTerminal) {
  EXPECT_EQ(RequestedTerminalDisplay(nullptr), std::nullopt);
  const struct {
    const char* value;
    DisplayKind kind;
  } requests[] = {{"window", DisplayKind::none}, {"sixel", DisplayKind::sixel},
                  {"kitty", DisplayKind::kitty}, {"blocks", DisplayKind::blocks},
                  {"", DisplayKind::none},       {"Sixel", DisplayKind::none},
                  {"x11", DisplayKind::none}};
  for (const auto& r : requests)
    EXPECT_EQ(RequestedTerminalDisplay(r.value), r.kind) << r.value;

  TerminalAnswers both;
  both.kitty_graphics = both.sixel = both.device_attributes = true;
  TerminalAnswers sixel_only;
  sixel_only.sixel = sixel_only.device_attributes = true;
  TerminalAnswers plain;
  plain.device_attributes = true;
  EXPECT_EQ(TerminalGraphics(both), DisplayKind::kitty);
  EXPECT_EQ(TerminalGraphics(sixel_only), DisplayKind::sixel);
  EXPECT_EQ(TerminalGraphics(plain), DisplayKind::none);
  EXPECT_EQ(TerminalGraphics(TerminalAnswers{}), DisplayKind::none);
}

}  // namespace
}  // namespace intro::terminal_display

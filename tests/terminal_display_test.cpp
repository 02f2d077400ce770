// The terminal display's pure parts: fitting and scaling the picture, the sixel, half-block and
// kitty encoders (their output read back by small decoders of the protocols written here, onto
// what the terminal showed before), and the reading of the terminal's answers.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "backends/posix/displays/terminal/frame_encoder.h"
#include "backends/posix/displays/terminal/half_blocks.h"
#include "backends/posix/displays/terminal/kitty_encoder.h"
#include "backends/posix/displays/terminal/shown_picture.h"
#include "backends/posix/displays/terminal/sixel_encoder.h"
#include "backends/posix/displays/terminal/terminal_answers.h"
#include "backends/posix/displays/terminal/terminal_protocols.h"
#include "backends/posix/displays/terminal/terminal_questions.h"
#include "backends/posix/displays/terminal/terminal_sizing.h"

namespace intro::terminal_display {
namespace {

// The default palette's colours: 0 black, 4 red (AA0000), 15 white, 1 blue (0000AA).
Colours DefaultColours() {
  Colours colours{};
  // Entry numbers and colour values part at entry 6, which has value 20, and at entries 8 to 15,
  // which have 56 to 63. ColourValueToRgb takes the value, so a test that recolours an entry must
  // pass a value, not an entry number.
  const std::int8_t values[kPaletteEntries] = {0,  1,  2,  3,  4,  5,  20, 7,
                                               56, 57, 58, 59, 60, 61, 62, 63};
  for (int entry = 0; entry < kPaletteEntries; ++entry)
    colours[entry] = ColourValueToRgb(values[entry]);
  return colours;
}

// A picture from rows of hex digits, one digit a colour number.
IndexedPicture Picture(const std::vector<std::string>& rows) {
  // The first row sets the width, so there must be at least one row, and the rows must be equally
  // long: the index below uses each row's own length as the stride.
  IndexedPicture picture =
      BlankPicture(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t x = 0; x < rows[y].size(); ++x) {
      // In a picture 4 wide, row 1 column 2 goes to index 1 * 4 + 2 = 6. std::stoi throws on a
      // character that is no hex digit, so a mistyped picture stops the test.
      picture.colour_numbers[y * rows[y].size() + x] =
          static_cast<std::uint8_t>(std::stoi(std::string(1, rows[y][x]), nullptr, 16));
    }
  }
  return picture;
}

// The reverse of Picture, so that a failed comparison prints the pictures as rows of digits.
// Colour numbers must be 0 to 15, the range of the digit string.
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

// The tighter side decides. 1919x1440 would take 3 by height but 2 by width, so 2 it is. 100x80
// takes a seventh, 92x69, while at 100x68 the 69 rows are one too many and an eighth, 80x60, is
// next. An area with a side of 0 gives 1:1 and not a division by zero.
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
    EXPECT_EQ(FitPicture(c.width_px, c.height_px), c.scale) << c.width_px << "x" << c.height_px;
  }
  // Shown lengths round up, so that a last block that is only partly covered still gets a pixel:
  // 640 / 7 is 91.4 and gives 92, 480 / 7 is 68.6 and gives 69.
  EXPECT_EQ(ShownLength(640, {1, 7}), 92);
  EXPECT_EQ(ShownLength(480, {1, 7}), 69);
  EXPECT_EQ(ShownLength(480, {2, 1}), 960);
}

// Halving a one-pixel line gives 2x2 blocks with two pixels of the line and two of the ground. Red
// on black must show red and black on white must show black, so neither the higher number nor the
// brighter colour can settle such a tie; the pixels around the block have to.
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
      {"a dark line on white halved",
       {"ffffff", "000000", "ffffff", "ffffff"},
       {1, 2},
       {"000", "fff"}},
      {"one white pixel among red", {"4f", "44"}, {1, 2}, {"f"}},
      {"one red pixel among white", {"f4", "ff"}, {1, 2}, {"4"}},
  };
  for (const auto& c : cases) {
    const IndexedPicture source = Picture(c.source);
    // The target must already have the rounded-up size. Seven columns and five rows in thirds give
    // 3x2, whose last block holds just one column and two rows of the source; the red pixel at
    // column 6, row 4 falls there.
    IndexedPicture shown =
        BlankPicture(ShownLength(source.width_px, c.scale), ShownLength(source.height_px, c.scale));
    // The last two numbers are the first and last source rows to render, both included, hence
    // height_px - 1.
    RenderRows(source, DefaultColours(), c.scale, 0, source.height_px - 1, shown);
    EXPECT_EQ(Rows(shown), c.shown) << c.what;
  }
}

TEST(RenderRows, CountsColoursAsThePaletteShowsThem) {
  // Counted by number, 1 would be the ground and 4 and 9 tie, the higher number showing; with 1
  // and 9 showing alike, red is the one that stands out.
  const IndexedPicture source = Picture({"41", "19"});
  Colours colours = DefaultColours();
  // Entries 1 and 9 keep their numbers but now look alike, so three of the four pixels count as
  // one blue and the single 4 is the rare colour.
  colours[9] = colours[1];
  IndexedPicture shown = BlankPicture(1, 1);
  RenderRows(source, colours, {1, 2}, 0, 1, shown);
  EXPECT_EQ(Rows(shown), std::vector<std::string>{"4"});
}

// At a fraction 1/n a shown pixel also depends on the rows around its block, so a change reaches n
// rows up and down: rows 100 to 110 become 98 to 112 at a half and 93 to 117 at a seventh. The
// result is cut to the surface, 3 - 7 giving 0 and 477 + 7 giving 479. Columns stay as they are,
// multiples add nothing, and an empty area stays empty.
TEST(RowsReached, TakeInTheShownRowsNextToTheChangedOnes) {
  const struct {
    ChangedArea changed;
    PictureScale scale;
    ChangedArea reached;
  } cases[] = {
      {{0, 100, 639, 110}, {1, 1}, {0, 100, 639, 110}},
      {{0, 100, 639, 110}, {2, 1}, {0, 100, 639, 110}},
      {{5, 100, 9, 110}, {1, 2}, {5, 98, 9, 112}},
      {{0, 100, 639, 110}, {1, 7}, {0, 93, 639, 117}},
      {{0, 3, 639, 477}, {1, 7}, {0, 0, 639, 479}},
      {{}, {1, 7}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RowsReached(c.changed, c.scale), c.reached)
        << c.changed.top << "-" << c.changed.bottom << " at " << c.scale.multiple << "/"
        << c.scale.fraction;
  }
}

// Each expected span is a group number, then the first and last changed column, both included.
// With two rows a group, the five rows make groups 0 to 2, the last with row 4 alone. A group
// gives one span at most, so changes at columns 0 and 3 give 0 to 3, though the columns between
// are unchanged.
TEST(ChangedSpans, FindsTheColumnsThatShowAnotherColourInEachGroup) {
  const IndexedPicture sent = Picture({"0000", "0000", "0000", "0400", "0000"});
  Colours recoloured = DefaultColours();
  // Only the pixel at column 1 of row 3 uses entry 4, so recolouring it must give the span of that
  // one column in group 3 / 2 = 1, with no colour number changed.
  recoloured[4] = Rgb{0, 255, 0};
  Colours same_red = DefaultColours();
  // The reverse case: the pixel's number goes from 4 to 5, but both show the same red, so there is
  // nothing to send. The comparison is between shown colours, each picture seen through its own
  // palette.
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
    // The 2 is the rows in a group, and 0 and 4 are the first and last picture rows to compare,
    // both included.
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
  // One colour for a register over the whole screen: an image that draws with a register in a new
  // colour also recolours the pixels that earlier images left in it.
  std::map<int, Rgb> register_colours;
  // Counts writes, not distinct pixels: a pixel that two passes set counts twice.
  int pixels_written = 0;
  int pixels_written_off_screen = 0;
  Rgb ColourAt(int x, int y) const {
    // For a pixel not yet written the register is -1, which the map does not hold, so at() throws
    // and no made-up colour comes back.
    return register_colours.at(registers[static_cast<std::size_t>(y) * width_px + x]);
  }
};

// Adding 50 before dividing rounds to the nearest level: 67 percent gives (17085 + 50) / 100 =
// 171.
std::uint8_t FromPercent(int percent) {
  return static_cast<std::uint8_t>((percent * 255 + 50) / 100);
}

// A level as it comes back from the whole percent the terminal is given.
std::uint8_t FromPercentOf(std::uint8_t level) {
  // The way there and back is not exact: 170 becomes 67 percent and returns as 171. Exact
  // comparisons with a decoded screen must therefore send the expected level through here too.
  return FromPercent((level * 100 + 127) / 255);
}

// Leaves `at` on the first character that is no digit, for the caller to check the separator.
// Where no digit stands it returns 0 and does not move.
int ReadNumber(const std::string& text, std::size_t& at) {
  int value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9')
    value = value * 10 + (text[at++] - '0');
  return value;
}

// The image's size as its raster attributes give it.
struct Raster {
  int width_px = 0;
  int height_px = 0;
};

// Decodes one image laid at (`left_px`, `top_px`); every pixel of its raster must be set (a later
// pass may set it again) and none outside it, so that a terminal that replaces the cells under an
// image shows it alike.
void DecodeSixel(const std::string& image, SixelScreen& screen, int left_px = 0, int top_px = 0) {
  // A fatal assertion in this helper ends the helper but not the test that called it, so the
  // caller goes on with a partly decoded screen and may report more failures after the first.
  ASSERT_TRUE(left_px >= 0 && top_px >= 0)
      << "an image laid off the screen at " << left_px << "," << top_px;
  ASSERT_EQ(image.rfind("\x1bP0;1;0q", 0), 0u) << "no sixel start with transparent pixels";
  ASSERT_EQ(image.substr(image.size() - 2), "\x1b\\");
  std::size_t at = std::string("\x1bP0;1;0q").size();
  int x = 0;
  int band_top = 0;
  int selected = 0;
  // Starts empty for each image: an image has to define the registers it draws with, even those an
  // earlier image defined, as the check at the pixel write demands.
  std::map<int, Rgb> defined;
  Raster raster;
  std::vector<int> times_set;
  const int written_before = screen.pixels_written;
  while (at < image.size() - 2) {
    const char ch = image[at++];
    int repeat = 1;
    char sixel = ch;
    // The first two of the four numbers are the pixel's aspect ratio and are read just to get past
    // them; the last two are width and height. Until they are read the raster is 0x0, so a pixel
    // that comes before them fails the check against the raster.
    if (ch == '"') {
      int fields[4];
      for (int field = 0; field < 4; ++field) {
        fields[field] = ReadNumber(image, at);
        if (field < 3) {
          ASSERT_EQ(image[at++], ';');
        }
      }
      raster = Raster{fields[2], fields[3]};
      times_set.assign(static_cast<std::size_t>(raster.width_px) * raster.height_px, 0);
      continue;
    }
    // A colour number alone selects a register, and one followed by ';' also defines it:
    // "#4;2;67;0;0" makes register 4 red and leaves it selected for the sixels that follow.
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
    // Back to the left edge in the same band, where the next colour is laid over the columns
    // already passed.
    if (ch == '$') {
      x = 0;
      continue;
    }
    // A band is six rows high, so the next one starts six rows further down. A picture of 13 rows
    // takes three bands, with tops at 0, 6 and 12.
    if (ch == '-') {
      x = 0;
      band_top += 6;
      continue;
    }
    // A count comes before the sixel it repeats, so "!9~" sets nine columns of six pixels.
    if (ch == '!') {
      repeat = ReadNumber(image, at);
      sixel = image[at++];
    }
    ASSERT_TRUE(sixel >= '?' && sixel <= '~') << "unexpected byte " << int(sixel);
    // The characters '?' to '~' stand for 0 to 63, one bit a row with the lowest bit on top: '@'
    // is 1 and sets just the top row, '~' is 63 and sets all six.
    const int bits = sixel - '?';
    // x moves on even where no bit is set, so a run of '?' is how an image skips columns that
    // another colour fills.
    for (int step = 0; step < repeat; ++step, ++x) {
      for (int row = 0; row < 6; ++row) {
        if ((bits & (1 << row)) == 0) continue;
        ASSERT_TRUE(x < raster.width_px && band_top + row < raster.height_px)
            << "a pixel outside the raster at " << x << "," << band_top + row;
        // Counted before the test against the screen's edges, so that a pixel off the screen still
        // fills its place in the raster and shows up in its own count instead.
        ++times_set[static_cast<std::size_t>(band_top + row) * raster.width_px + x];
        const int y = top_px + band_top + row;
        if (left_px + x >= screen.width_px || y >= screen.height_px) {
          ++screen.pixels_written_off_screen;
          continue;
        }
        ASSERT_TRUE(defined.count(selected)) << "register " << selected << " used undefined";
        screen.registers[static_cast<std::size_t>(y) * screen.width_px + left_px + x] = selected;
        // A definition takes effect on the screen when a pixel is written with it. One that no
        // pixel uses leaves the colours of earlier images alone.
        screen.register_colours[selected] = defined[selected];
        ++screen.pixels_written;
      }
    }
  }
  ASSERT_GT(raster.width_px * raster.height_px, 0) << "no raster attributes";
  // Pixels left unset would be a hole through which some terminals show the old picture and others
  // a blank, so one unset pixel fails the image; being set more than once is allowed.
  for (std::size_t n = 0; n < times_set.size(); ++n) {
    ASSERT_GE(times_set[n], 1) << "pixel " << n % raster.width_px << "," << n / raster.width_px
                               << " of the raster never set";
  }
  // Each raster pixel has been set at least once by now, so the count can fall short only where
  // pixels landed off the screen, which it leaves out.
  ASSERT_GE(screen.pixels_written - written_before, raster.width_px * raster.height_px);
}

// Decodes a frame of images, each placed at a cell by a cursor move, onto the screen; where the
// cells are not known (0), each is laid from the top-left corner. An image covers whole cells but
// where it reaches the picture's right or bottom edge.
void DecodeSixelFrame(const std::string& frame, SixelScreen& screen, int cell_width_px,
                      int cell_height_px) {
  std::size_t at = 0;
  while (at < frame.size()) {
    ASSERT_EQ(frame.compare(at, 2, "\x1b["), 0) << "no cursor move before an image";
    at += 2;
    const int row = ReadNumber(frame, at);
    ASSERT_EQ(frame[at++], ';');
    const int column = ReadNumber(frame, at);
    ASSERT_EQ(frame[at++], 'H');
    // The sixel data holds no escape, so the first terminator after the cursor move ends this
    // image. The two bytes of the terminator stay with the image, since DecodeSixel checks for
    // them.
    const std::size_t end = frame.find("\x1b\\", at);
    ASSERT_NE(end, std::string::npos);
    const std::string image = frame.substr(at, end + 2 - at);
    at = end + 2;
    // With no cell size a cursor position cannot be turned into pixels, so the one position
    // accepted is the home cell, which is 0,0 whatever the size of a cell.
    if (cell_width_px == 0) {
      ASSERT_EQ(row, 1);
      ASSERT_EQ(column, 1);
    }
    // Cursor positions count from 1: with cells of 8x16, row 3 and column 2 put the image at 8,32.
    const int left_px = (column - 1) * cell_width_px;
    const int top_px = (row - 1) * cell_height_px;
    DecodeSixel(image, screen, left_px, top_px);
    // Reads the raster attributes a second time, as DecodeSixel does not hand them back. The first
    // two numbers are skipped, and each ++field_at steps over a semicolon.
    const std::size_t raster_at = image.find('"') + 1;
    std::size_t field_at = raster_at;
    ReadNumber(image, field_at);
    ++field_at;
    ReadNumber(image, field_at);
    ++field_at;
    const int width_px = ReadNumber(image, field_at);
    ++field_at;
    const int height_px = ReadNumber(image, field_at);
    if (cell_width_px > 0) {
      // The picture need not be a whole number of cells: 640 is 106 cells of 6 pixels and 4 pixels
      // more, so an image may end at 640 but not at 638.
      EXPECT_TRUE(width_px % cell_width_px == 0 || left_px + width_px == screen.width_px)
          << "an image of " << width_px << " px ends inside a cell";
      EXPECT_TRUE(height_px % cell_height_px == 0 || top_px + height_px == screen.height_px)
          << "an image of " << height_px << " px ends inside a cell";
    }
  }
}

// The screen as a terminal holds it after being sent `before` in full.
SixelScreen ScreenShowing(const IndexedPicture& before, const Colours& colours) {
  SixelScreen screen;
  screen.width_px = before.width_px;
  screen.height_px = before.height_px;
  // Starts as unwritten, so that a pixel the encoder leaves out is seen as -1 and not taken for
  // black.
  screen.registers.assign(before.colour_numbers.size(), -1);
  const IndexedPicture nothing_sent = BlankPicture(before.width_px, before.height_px);
  Colours unseen{};
  unseen.fill(Rgb{1, 2, 3});
  // The box covers the whole picture; its right and bottom edges are the first column and row
  // outside it.
  DecodeSixel(EncodeSixelImage(before, colours, {0, 0, before.width_px, before.height_px}), screen);
  return screen;
}

TEST(SixelEncoder, SetsEveryPixelOfTheBoxAndNoOther) {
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
  // The box for these colours, rows 6 to 11, holds all the pixels of entry 15, so redefining that
  // register disturbs nothing outside it. Entry 4 is recoloured as well but stands only in rows 2
  // and 12, outside the box, where the old red must remain.
  Colours flickered = DefaultColours();
  flickered[15] = ColourValueToRgb(12);
  flickered[4] = ColourValueToRgb(0);
  IndexedPicture changed = before;
  // The changed pixels are at column 8 of row 1 and column 0 of row 12. The whole picture takes in
  // both, the rows 1 and 2 and the single column take in the first, and the box from 3,5 takes in
  // neither and must simply be drawn again unchanged.
  changed.colour_numbers[1 * 9 + 8] = 4;
  changed.colour_numbers[12 * 9 + 0] = 1;
  IndexedPicture long_runs = BlankPicture(9, 13);
  for (std::uint8_t& colour : long_runs.colour_numbers)
    colour = 15;
  const struct {
    const char* what;
    IndexedPicture now;
    Colours colours_now;
    PixelBox box;
  } cases[] = {
      {"the whole picture, its last band one row", changed, DefaultColours(), {0, 0, 9, 13}},
      {"rows within a band", changed, DefaultColours(), {0, 1, 9, 3}},
      {"a box off the corner, to the last row", changed, DefaultColours(), {3, 5, 8, 13}},
      {"one column", changed, DefaultColours(), {8, 0, 9, 13}},
      {"recoloured entries", before, flickered, {0, 6, 9, 12}},
      {"long runs", long_runs, DefaultColours(), {0, 0, 9, 13}},
  };
  for (const auto& c : cases) {
    SixelScreen screen = ScreenShowing(before, DefaultColours());
    screen.pixels_written = 0;
    DecodeSixel(EncodeSixelImage(c.now, c.colours_now, c.box), screen, c.box.left_px, c.box.top_px);
    for (int y = 0; y < 13; ++y) {
      for (int x = 0; x < 9; ++x) {
        // Left and top belong to the box, right and bottom do not: {0, 1, 9, 3} is rows 1 and 2.
        const bool inside =
            x >= c.box.left_px && x < c.box.right_px && y >= c.box.top_px && y < c.box.bottom_px;
        // Outside the box the screen must still show the picture and colours it held before, which
        // catches an image that writes or recolours beyond its box.
        const IndexedPicture& expected = inside ? c.now : before;
        const Rgb colour = (inside ? c.colours_now : DefaultColours())[expected.At(x, y)];
        // The encoder uses the colour number itself as the register number, so the two can be
        // compared directly.
        ASSERT_EQ(screen.registers[static_cast<std::size_t>(y) * 9 + x], expected.At(x, y))
            << c.what << " at " << x << "," << y;
        // The colours went through whole percents, which shifts a level slightly, 170 to 171 for
        // instance; hence the small tolerance.
        EXPECT_NEAR(screen.ColourAt(x, y).red, colour.red, 2) << c.what;
        EXPECT_NEAR(screen.ColourAt(x, y).green, colour.green, 2) << c.what;
        EXPECT_NEAR(screen.ColourAt(x, y).blue, colour.blue, 2) << c.what;
      }
    }
    EXPECT_EQ(screen.pixels_written_off_screen, 0) << c.what;
  }
  // A box whose top and bottom are equal holds no rows, and gives no bytes at all rather than an
  // image of height 0.
  EXPECT_EQ(EncodeSixelImage(before, DefaultColours(), {0, 4, 9, 4}), "");
}

// 170 of 255 is 66.7 percent and must be sent as 67, where cutting off the decimals would give 66.
// The hex digit f is register 15, written in decimal.
TEST(SixelEncoder, GivesColoursInWholePercentRounded) {
  const IndexedPicture picture = Picture({"4f1"});
  const std::string image = EncodeSixelImage(picture, DefaultColours(), {0, 0, 3, 1});
  EXPECT_NE(image.find("#1;2;0;0;67"), std::string::npos) << image;
  EXPECT_NE(image.find("#4;2;67;0;0"), std::string::npos) << image;
  EXPECT_NE(image.find("#15;2;100;100;100"), std::string::npos) << image;
}

// A half-block terminal: cells of an upper and a lower colour (none: the terminal's background),
// written by cursor moves, colour settings and upper half blocks.
struct ShownCell {
  std::optional<Rgb> upper;
  std::optional<Rgb> lower;
  // Compares the optionals too, so a half left to the terminal's background differs from one
  // painted black.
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
  // Stays set from one cell to the next, as in a terminal, so the encoder may leave out a colour
  // that has not changed but must reset a lower colour it no longer wants.
  ShownCell pen;  // the colours set: upper for the foreground, lower for the background
  while (at < bytes.size()) {
    if (bytes.compare(at, 2, "\x1b[") == 0) {
      at += 2;
      // One sequence may carry several settings, such as a reset and both colours; they are
      // collected first and then read from left to right.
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
          // A reset clears both colours, which is how a cell gets no lower colour after cells that
          // had one.
          if (numbers[n] == 0) {
            pen = ShownCell{};
          } else {
            ASSERT_TRUE(numbers[n] == 38 || numbers[n] == 48);
            ASSERT_EQ(numbers[n + 1], 2);
            const Rgb colour{static_cast<std::uint8_t>(numbers[n + 2]),
                             static_cast<std::uint8_t>(numbers[n + 3]),
                             static_cast<std::uint8_t>(numbers[n + 4])};
            (numbers[n] == 38 ? pen.upper : pen.lower) = colour;
            // A colour takes five numbers, 38 or 48, then 2, red, green and blue. Skipping four
            // here and one in the loop's step leads to the next setting.
            n += 4;
          }
        }
      }
      continue;
    }
    ASSERT_EQ(bytes.compare(at, 3, "\u2580"), 0) << "unexpected byte at " << at;
    // The upper half block is a single character but three bytes in UTF-8.
    at += 3;
    ASSERT_TRUE(row >= 1 && row <= screen.rows && column >= 1 && column <= screen.columns);
    screen.cells[static_cast<std::size_t>(row - 1) * screen.columns + column - 1] = pen;
    ++screen.cells_written;
    // Writing moves the cursor one cell right, so neighbouring cells need no cursor move between
    // them. There is no wrapping: a cell beyond the last column fails the check above.
    ++column;
  }
}

// Two picture rows make one row of cells. With an odd height the last row of cells has no lower
// colour: five rows give three rows of cells, and the third has upper halves alone.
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
  // Entry 15 fills columns 0 to 3 of rows 2 and 3, which together are one row of cells, so four
  // cells are written for eight recoloured pixels.
  flickered[15] = ColourValueToRgb(9);
  IndexedPicture scattered = before;
  // Changes at both ends of row 0 and at the last pixel. The first row of cells has one span from
  // column 0 to 4, yet three cells in all are expected: the unchanged ones inside a span must be
  // left out.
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
    // A colour that no entry of the default palette has. Seen through it, the blank picture
    // differs from the new one at every pixel, so the first call sends the whole picture, black
    // parts included.
    Colours unseen{};
    unseen.fill(Rgb{1, 2, 3});
    CellScreen screen{5, 3, std::vector<ShownCell>(15)};
    DecodeCells(EncodeChangedCells(before, DefaultColours(), BlankPicture(5, 5), unseen,
                                   ChangedSpans(before, DefaultColours(), BlankPicture(5, 5),
                                                unseen, kCellHeightPx, 0, 4)),
                screen);
    EXPECT_EQ(screen.cells, ExpectedCells(before, DefaultColours()));
    // Leaves out the cells of the first, full picture, so that the count checked below is that of
    // the change alone.
    screen.cells_written = 0;
    DecodeCells(EncodeChangedCells(c.now, c.colours_now, before, DefaultColours(),
                                   ChangedSpans(c.now, c.colours_now, before, DefaultColours(),
                                                kCellHeightPx, 0, 4)),
                screen);
    EXPECT_EQ(screen.cells, ExpectedCells(c.now, c.colours_now)) << c.what;
    EXPECT_EQ(screen.cells_written, c.cells_written) << c.what;
  }
}

// What the surface shows when rendered whole from nothing.
IndexedPicture RenderedWhole(const std::vector<std::uint8_t>& surface, const Colours& colours,
                             PictureScale scale) {
  IndexedPicture source = BlankPicture(kSurfaceWidthPx, kSurfaceHeightPx);
  source.colour_numbers = surface;
  IndexedPicture shown =
      BlankPicture(ShownLength(kSurfaceWidthPx, scale), ShownLength(kSurfaceHeightPx, scale));
  // Renders all the rows at once, without anything remembered from earlier frames, which makes it
  // the measure for frames that were built up change by change.
  RenderRows(source, colours, scale, 0, kSurfaceHeightPx - 1, shown);
  return shown;
}

TEST(FrameEncoder, SixelFramesKeepTheTerminalShowingTheSurfaceAtEveryScale) {
  // A sizing is the scale, then the width and height of a cell; 0, 0 means the cell size is not
  // known. Cells of 6x13, 7x9 and 7x17 do not divide the picture evenly, so images there also end
  // at its edges inside a cell.
  const PictureSizing sizings[] = {
      {{1, 1}, 6, 13}, {{2, 1}, 8, 16}, {{1, 7}, 7, 9}, {{1, 3}, 0, 0}, {{1, 1}, 7, 17}};
  for (const PictureSizing& sizing : sizings) {
    const PictureScale scale = sizing.scale;
    // The encoder and the screen are kept through all the steps of a sizing. The steps therefore
    // depend on their order, and a pixel wrongly left out stays wrong in the comparisons that
    // follow.
    FrameEncoder encoder = StartFrames(DisplayKind::kSixel, sizing);
    SixelScreen screen;
    screen.width_px = ShownLength(kSurfaceWidthPx, scale);
    screen.height_px = ShownLength(kSurfaceHeightPx, scale);
    screen.registers.assign(static_cast<std::size_t>(screen.width_px) * screen.height_px, -1);
    std::vector<std::uint8_t> surface(kSurfaceWidthPx * kSurfaceHeightPx);
    Colours colours = DefaultColours();
    const ChangedArea whole{0, 0, kSurfaceWidthPx - 1, kSurfaceHeightPx - 1};
    // The first frame, a red dot, a white bottom row, the red entry turned green; then, at a
    // fraction, a white line at the foot of the shown row 20 with white above it (the line stands
    // out), and white below, which changes only the rows under shown row 20 but makes the line the
    // common colour about it, so that row 20 shows black now.
    const int n = scale.fraction;
    // At a seventh, shown row 20 covers surface rows 140 to 146. The white above is then rows 133
    // to 139, the line is row 146 and the white below is rows 147 to 153.
    const struct {
      const char* what;
      int x_from, x_to, y_from, y_to;
      std::uint8_t colour;
      ChangedArea changed;
    } steps[] = {
        {"the first frame", 0, -1, 0, 0, 0, whole},
        {"a red dot", 320, 320, 240, 240, 4, {320, 240, 320, 240}},
        {"a white bottom row", 0, 639, 479, 479, 15, {0, 479, 639, 479}},
        {"red turned green", 0, -1, 0, 0, 0, whole},
        {"white above a gap", 0, 639, 19 * n, 20 * n - 1, 15, {0, 19 * n, 639, 20 * n - 1}},
        {"a line below the gap",
         0,
         639,
         21 * n - 1,
         21 * n - 1,
         15,
         {0, 21 * n - 1, 639, 21 * n - 1}},
        {"white below the line", 0, 639, 21 * n, 22 * n - 1, 15, {0, 21 * n, 639, 22 * n - 1}},
    };
    for (const auto& step : steps) {
      // A step whose x_to is -1 draws nothing: the first frame sends the surface as it is, and the
      // step that turns red green changes the palette alone.
      for (int y = step.y_from; y <= step.y_to; ++y) {
        for (int x = step.x_from; x <= step.x_to; ++x)
          surface[y * kSurfaceWidthPx + x] = step.colour;
      }
      // No pixel changes its number here, which is why the step gives the whole surface as
      // changed: the pixels of entry 4 can be anywhere.
      if (std::string_view(step.what) == "red turned green") colours[4] = ColourValueToRgb(2);
      const std::string frame = EncodeFrame(encoder, surface.data(), colours, step.changed);
      // Counts this frame's pixels alone, for the limit on the red dot below.
      screen.pixels_written = 0;
      // Adjacent changed rows share an image (each step changes one run of rows): mlterm stops
      // drawing after some thousands of images of a row each.
      EXPECT_EQ(frame.find("\x1bP"), frame.rfind("\x1bP")) << step.what;
      DecodeSixelFrame(frame, screen, sizing.column_width_px, sizing.row_height_px);
      ASSERT_EQ(screen.pixels_written_off_screen, 0);
      // A dot changes one cell (a shown pixel at a fraction may sit on a cell's edge: then two).
      if (std::string_view(step.what) == "a red dot" && sizing.column_width_px > 0) {
        EXPECT_LE(screen.pixels_written, 2 * sizing.column_width_px * sizing.row_height_px)
            << step.what;
      }
      // The encoder was told just what changed, but the result must equal a rendering of the whole
      // surface, including shown rows next to the change that come out differently.
      const IndexedPicture whole_picture = RenderedWhole(surface, colours, scale);
      for (int y = 0; y < screen.height_px; ++y) {
        for (int x = 0; x < screen.width_px; ++x) {
          const std::uint8_t expected = whole_picture.At(x, y);
          // The screen began at -1, so the first frame must have sent all its pixels to pass here.
          ASSERT_EQ(screen.registers[static_cast<std::size_t>(y) * screen.width_px + x], expected)
              << step.what << ", scale " << scale.multiple << "/" << scale.fraction << ", cells "
              << sizing.column_width_px << "x" << sizing.row_height_px << " at " << x << "," << y;
          // The register numbers are the same before and after a palette change, so this is the
          // check that notices the dot's new green. The expected levels take the same way through
          // whole percents, so the comparison can be exact.
          ASSERT_EQ(screen.ColourAt(x, y), (Rgb{FromPercentOf(colours[expected].red),
                                                FromPercentOf(colours[expected].green),
                                                FromPercentOf(colours[expected].blue)}));
        }
      }
    }
  }
}

}  // namespace

// Beside CellBox, for the failures to name the cells.
void PrintTo(const CellBox& box, std::ostream* out) {
  *out << "columns " << box.first_column << "-" << box.last_column << ", rows " << box.first_row
       << "-" << box.last_row;
}

namespace {

TEST(SixelImageCells, AdjacentChangedRowsShareAnImageUnlessItWouldCoverManyCellsForNothing) {
  // Rows in pixels, cells of 6 pixels: columns 7 to 13 are cells 1 and 2.
  const struct {
    const char* what;
    // A row of cells with its first and last changed pixel column, both included.
    std::vector<ChangedSpan> rows;
    // First and last column, then first and last row, all in cells and all included. Pixels 60 to
    // 125 are columns 60 / 6 = 10 to 125 / 6 = 20.
    std::vector<CellBox> images;
  } cases[] = {
      {"one row", {{3, 7, 13}}, {{1, 2, 3, 3}}},
      {"rows one above the other", {{3, 60, 120}, {4, 60, 125}, {5, 66, 120}}, {{10, 20, 3, 5}}},
      {"rows a little apart", {{5, 0, 59}, {6, 30, 89}}, {{0, 14, 5, 6}}},
      {"rows not adjacent", {{2, 0, 5}, {4, 0, 5}}, {{0, 0, 2, 2}, {0, 0, 4, 4}}},
      {"a line across the picture",
       {{10, 0, 5}, {11, 600, 605}, {12, 600, 610}},
       {{0, 0, 10, 10}, {100, 101, 11, 12}}},
  };
  // In the last case one image from column 0 to 101 over three rows would cover 306 cells to
  // change four, so the first row gets its own image. Rows with columns 0 to 9 and 5 to 14 still
  // share one: 30 cells for 20 changed.
  for (const auto& each : cases)
    EXPECT_EQ(SixelImageCells(each.rows, 6), each.images) << each.what;
}

// After a resize the picture is sized anew (a window too small for any keeps the size before) and
// the next frame sends all of it onto the cleared screen, though the surface has not changed
// since the last frame sent at the size before.
TEST(FrameEncoder, StartsAfreshWithTheWholePictureAtTheSizeThatFitsNow) {
  const PictureSizing at_1x{{1, 1}, 6, 13};
  const struct {
    const char* what;
    // Empty when the new window has no room for a picture at any scale.
    std::optional<PictureSizing> fitting;
    PictureSizing expected;
  } cases[] = {
      {"made larger", PictureSizing{{2, 1}, 8, 16}, {{2, 1}, 8, 16}},
      {"made smaller", PictureSizing{{1, 3}, 6, 10}, {{1, 3}, 6, 10}},
      {"too small for any picture", std::nullopt, at_1x},
      {"the same size", at_1x, at_1x},
  };
  std::vector<std::uint8_t> surface(kSurfaceWidthPx * kSurfaceHeightPx);
  // A line one pixel high, which must survive the smaller scale as well as the larger.
  for (int x = 100; x < 300; ++x)
    surface[200 * kSurfaceWidthPx + x] = 4;
  const Colours colours = DefaultColours();
  const ChangedArea whole{0, 0, kSurfaceWidthPx - 1, kSurfaceHeightPx - 1};
  for (const auto& each : cases) {
    FrameEncoder before = StartFrames(DisplayKind::kSixel, at_1x);
    // Makes sure a frame has gone out at the old size, so that the fresh start really follows a
    // picture already sent.
    ASSERT_FALSE(EncodeFrame(before, surface.data(), colours, whole).empty());
    // Gives a new encoder and the area still to be sent. Going on with the old encoder would
    // compare the surface with a picture the cleared screen no longer shows.
    FreshStart fresh = StartAfresh(DisplayKind::kSixel, each.fitting, at_1x);
    EXPECT_EQ(fresh.frames.sizing, each.expected) << each.what;
    const PictureScale scale = each.expected.scale;
    SixelScreen screen;
    screen.width_px = ShownLength(kSurfaceWidthPx, scale);
    screen.height_px = ShownLength(kSurfaceHeightPx, scale);
    screen.registers.assign(static_cast<std::size_t>(screen.width_px) * screen.height_px, -1);
    // The pending area stands in for a change: the surface is the same as before, so without it
    // there would be nothing to send.
    DecodeSixelFrame(EncodeFrame(fresh.frames, surface.data(), colours, fresh.pending), screen,
                     each.expected.column_width_px, each.expected.row_height_px);
    ASSERT_EQ(screen.pixels_written_off_screen, 0) << each.what;
    const IndexedPicture whole_picture = RenderedWhole(surface, colours, scale);
    for (int y = 0; y < screen.height_px; ++y) {
      for (int x = 0; x < screen.width_px; ++x) {
        // Any pixel the frame left out is still -1, so this also proves that the whole picture was
        // sent.
        ASSERT_EQ(screen.registers[static_cast<std::size_t>(y) * screen.width_px + x],
                  whole_picture.At(x, y))
            << each.what << " at " << x << "," << y;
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
    // Each digit adds six bits. Old bits run off the top of the unsigned value without harm, as
    // those still needed are the lowest few.
    value = value << 6 | static_cast<unsigned>(digits.find(ch));
    bits += 6;
    // A byte is taken out as soon as eight bits are there: "QUJD" is 16, 20, 9, 3 and gives the
    // three bytes "ABC".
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
  // A fixed start value gives the same noise on each run, so a failure can be repeated.
  std::uint32_t state = 12345;
  for (std::uint8_t& colour : picture.colour_numbers) {
    state = state * 1103515245u + 12345u;
    // Takes bits 16 to 19, because the lowest bits of such a generator repeat after a few steps
    // and would deflate well.
    colour = static_cast<std::uint8_t>((state >> 16) & 15);
  }
  const std::string sent = EncodeKittyImage(picture, DefaultColours());
  std::string payload;
  std::vector<std::string> controls;
  for (std::size_t at = 0; at < sent.size();) {
    ASSERT_EQ(sent.compare(at, 3, "\x1b_G"), 0);
    // The first semicolon after the start ends the control data; the control fields themselves are
    // parted by commas.
    const std::size_t semicolon = sent.find(';', at);
    const std::size_t end = sent.find("\x1b\\", at);
    ASSERT_LT(semicolon, end);
    controls.push_back(sent.substr(at + 3, semicolon - at - 3));
    ASSERT_LE(end - semicolon - 1, 4096u);
    payload += sent.substr(semicolon + 1, end - semicolon - 1);
    at = end + 2;
  }
  // At least three chunks, so that there is a middle one to check. 24,000 pixels of four random
  // bits cannot shrink much below 12,000 bytes, or 16,000 as base64, against 4096 a chunk.
  ASSERT_GT(controls.size(), 2u);
  // The first chunk alone describes the image: 24-bit RGB, deflated, 200 by 120 pixels, with m=1
  // for more to follow. The fixed image and placement numbers let the next frame replace this one.
  EXPECT_EQ(controls.front(), "a=T,f=24,o=z,i=1,p=1,q=2,C=1,s=200,v=120,m=1");
  for (std::size_t n = 1; n + 1 < controls.size(); ++n)
    EXPECT_EQ(controls[n], "m=1");
  EXPECT_EQ(controls.back(), "m=0");
  const std::string packed = Base64Decode(payload);
  // One byte more than the picture needs, so that a payload that inflates to too much shows up as
  // a wrong length or an error.
  std::vector<unsigned char> rgb(200 * 120 * 3 + 1);
  // Goes in as the room in the buffer and comes back as the number of bytes inflated.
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

// Option 4 means sixel only from a terminal of level 62 or higher in these cases: "?63;...;4" and
// "?65;4" count, "?1;4" does not. The text area is answered with the height first, and the answers
// for the cell and the largest image must not be taken for it.
TEST(TerminalAnswers, ReadsTheAnswersOutOfWhateverComesInWholeOrBitByBit) {
  const struct {
    const char* what;
    std::string bytes;
    bool kitty, attributes, sixel;
    int width_px, height_px, status_reports;
    // What must remain for the next call: an unfinished sequence stays, while keys typed before it
    // are dropped.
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
      {"the cell size is no text area", "\x1b[6;16;8t", false, false, false, 0, 0, 0, ""},
      {"the largest sixel image is no text area", "\x1b[?2;0;1000;976S", false, false, false, 0, 0,
       0, ""},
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
          // The same two variables go into each call: `unread` carries the unfinished sequence on
          // and `answers` gathers what is complete, so the result must not depend on how the bytes
          // were split.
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
  // The first member says whether the terminal display is to be used at all, the second which
  // protocol, left empty for the terminal's answers to decide.
  const DisplayRequest terminal_chooses{true, std::nullopt};
  const DisplayRequest another_display{false, std::nullopt};
  const struct {
    const char* value;
    DisplayRequest request;
  } requests[] = {{nullptr, terminal_chooses},
                  {"window", another_display},
                  {"sixel", {true, DisplayKind::kSixel}},
                  {"kitty", {true, DisplayKind::kKitty}},
                  {"blocks", {true, DisplayKind::kBlocks}},
                  {"", another_display},
                  {"Sixel", another_display},
                  {"x11", another_display}};
  // Unset and empty differ: unset lets the terminal choose, while the empty string, like any word
  // other than the three protocols, leaves the terminal display out. Case matters, so "Sixel" is
  // not "sixel".
  for (const auto& r : requests)
    EXPECT_EQ(RequestedTerminalDisplay(r.value), r.request) << (r.value ? r.value : "unset");

  TerminalAnswers both;
  both.kitty_graphics = both.sixel = both.device_attributes = true;
  TerminalAnswers sixel_only;
  sixel_only.sixel = sixel_only.device_attributes = true;
  TerminalAnswers plain;
  plain.device_attributes = true;
  // Kitty graphics win where both are offered. Device attributes alone show that a terminal
  // answered, not that it can draw, and give no protocol.
  EXPECT_EQ(TerminalGraphics(both), DisplayKind::kKitty);
  EXPECT_EQ(TerminalGraphics(sixel_only), DisplayKind::kSixel);
  EXPECT_EQ(TerminalGraphics(plain), std::nullopt);
  EXPECT_EQ(TerminalGraphics(TerminalAnswers{}), std::nullopt);
}

// The two answers order their numbers differently: "6;16;8t" is height 16 and width 8, but
// "?2;0;1000;976S" is width 1000 and height 976. The 0 after the 2 reports success, so the answer
// with 3 there is ignored, and so is the one that begins with 1, about colour registers.
TEST(TerminalAnswers, ReadsTheCellSizeAndTheLargestSixelImage) {
  const struct {
    const char* what;
    std::string bytes;
    int cell_width_px, cell_height_px, sixel_width_px, sixel_height_px;
  } cases[] = {
      {"xterm's cell", "\x1b[6;16;8t", 8, 16, 0, 0},
      {"xterm's largest image", "\x1b[?2;0;1000;976S", 0, 0, 1000, 976},
      {"a failed graphics answer", "\x1b[?2;3;0S", 0, 0, 0, 0},
      {"the colour registers' answer", "\x1b[?1;0;256S", 0, 0, 0, 0},
      {"both among others", "\x1b[?2;0;800;600S\x1b[6;13;6t\x1b[?63;4c", 6, 13, 800, 600},
  };
  for (const auto& c : cases) {
    TerminalAnswers answers;
    std::string unread = c.bytes;
    ReadAnswers(unread, answers);
    EXPECT_EQ(answers.cell_width_px, c.cell_width_px) << c.what;
    EXPECT_EQ(answers.cell_height_px, c.cell_height_px) << c.what;
    EXPECT_EQ(answers.sixel_max_width_px, c.sixel_width_px) << c.what;
    EXPECT_EQ(answers.sixel_max_height_px, c.sixel_height_px) << c.what;
  }
}

struct SizingCase {
  const char* what;
  DisplayKind kind;
  // Columns and rows, then the width and height in pixels, which are 0 where the terminal does not
  // tell them.
  WindowSize window;
  // Answers: text area, cell, largest sixel image (0: none).
  int area_width_px, area_height_px, cell_width_px, cell_height_px, sixel_width_px, sixel_height_px;
  // Empty when there is no room for a picture.
  std::optional<PictureSizing> sizing;
};

void PrintTo(const SizingCase& c, std::ostream* out) {
  *out << c.what;
}

class SizePictureTest : public testing::TestWithParam<SizingCase> {};

TEST_P(SizePictureTest, FitsTheTextAreaAndTheTerminalsLargestImage) {
  const SizingCase& c = GetParam();
  TerminalAnswers answers;
  answers.text_area_width_px = c.area_width_px;
  answers.text_area_height_px = c.area_height_px;
  answers.cell_width_px = c.cell_width_px;
  answers.cell_height_px = c.cell_height_px;
  answers.sixel_max_width_px = c.sixel_width_px;
  answers.sixel_max_height_px = c.sixel_height_px;
  // Sixel on 160x60 cells of 8x16 has 59 rows, or 944 pixels, to use, too few for 960, so it stays
  // at 1x. On 80x24 cells of assumed 6x10 it has 480x230, which a half, 320x240, misses and a
  // third fits; the cell size is still given as 0, as it was just assumed.
  EXPECT_EQ(SizePicture(c.kind, c.window, answers), c.sizing);
}

// The largest multiple of 640x480 in the area, else the smallest whole fraction; sixel keeps the
// last row free.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Terminals, SizePictureTest,
    testing::Values(
        SizingCase{"xterm 120x40 of 6x13", DisplayKind::kSixel, {120, 40, 720, 520}, 0, 0, 0, 0, 1000, 1000, PictureSizing{{1, 1}, 6, 13}},
        SizingCase{"xterm 200x61 of 8x16 capped at 1000 px", DisplayKind::kSixel, {200, 61, 1600, 976}, 0, 0, 0, 0, 1000, 976, PictureSizing{{1, 1}, 8, 16}},
        SizingCase{"the same without a cap", DisplayKind::kSixel, {200, 61, 1600, 976}, 0, 0, 0, 0, 0, 0, PictureSizing{{2, 1}, 8, 16}},
        SizingCase{"the last row kept free costs 2x", DisplayKind::kSixel, {160, 60, 1280, 960}, 0, 0, 0, 0, 0, 0, PictureSizing{{1, 1}, 8, 16}},
        SizingCase{"kitty takes every row", DisplayKind::kKitty, {160, 60, 1280, 960}, 0, 0, 0, 0, 0, 0, PictureSizing{{2, 1}, 8, 16}},
        SizingCase{"kitty takes no sixel cap", DisplayKind::kKitty, {200, 61, 1600, 976}, 0, 0, 0, 0, 1000, 976, PictureSizing{{2, 1}, 8, 16}},
        SizingCase{"no pixels: the cell size answered", DisplayKind::kSixel, {200, 61, 0, 0}, 0, 0, 8, 16, 1000, 976, PictureSizing{{1, 1}, 8, 16}},
        SizingCase{"no pixels: the text area answered", DisplayKind::kSixel, {80, 25, 0, 0}, 640, 400, 0, 0, 0, 0, PictureSizing{{1, 2}, 8, 16}},
        SizingCase{"the window's pixels come first", DisplayKind::kSixel, {80, 25, 800, 625}, 1600, 1000, 20, 40, 0, 0, PictureSizing{{1, 1}, 10, 25}},
        SizingCase{"nothing known: cells of 6x10 assumed", DisplayKind::kSixel, {80, 24, 0, 0}, 0, 0, 0, 0, 0, 0, PictureSizing{{1, 3}, 0, 0}},
        SizingCase{"nothing known but the largest image", DisplayKind::kSixel, {200, 60, 0, 0}, 0, 0, 0, 0, 480, 300, PictureSizing{{1, 2}, 0, 0}},
        SizingCase{"kitty, nothing known", DisplayKind::kKitty, {120, 50, 0, 0}, 0, 0, 0, 0, 0, 0, PictureSizing{{1, 1}, 0, 0}},
        SizingCase{"blocks: two pixels a cell", DisplayKind::kBlocks, {100, 40, 800, 640}, 0, 0, 0, 0, 0, 0, PictureSizing{{1, 7}, 1, 2}},
        SizingCase{"blocks 80x25", DisplayKind::kBlocks, {80, 25, 0, 0}, 0, 0, 0, 0, 0, 0, PictureSizing{{1, 10}, 1, 2}},
        SizingCase{"one row leaves sixel nothing", DisplayKind::kSixel, {80, 1, 640, 16}, 0, 0, 0, 0, 0, 0, std::nullopt},
        SizingCase{"no cells", DisplayKind::kSixel, {0, 0, 0, 0}, 0, 0, 0, 0, 0, 0, std::nullopt}),
    [](const testing::TestParamInfo<SizingCase>& info) {
      std::string name;
      // Test names may hold letters, digits and underscores, so "no cells" becomes "no_cells". Two
      // cases whose names differ only in other characters would collide. The cast matters because
      // std::isalnum is undefined for negative values.
      for (const char* at = info.param.what; *at != '\0'; ++at)
        name += std::isalnum(static_cast<unsigned char>(*at)) ? *at : '_';
      return name;
    });
// clang-format on

TEST(TerminalQuestions, AskWhatTheChoiceAndTheSizeNeedTheDeviceAttributesLast) {
  const struct {
    // A protocol already chosen makes some questions needless: the kitty query goes out only when
    // the choice is open, and the largest sixel image is not asked for when kitty was requested.
    std::optional<DisplayKind> requested;
    // Inside a multiplexer the kitty query is left out. Unknown pixels add the questions for the
    // cell size and the text area.
    bool in_multiplexer, pixels_known;
    std::string questions;
  } cases[] = {
      {std::nullopt, false, true, "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[?2;1;0S\x1b[c"},
      {std::nullopt, false, false,
       "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[?2;1;0S\x1b[16t\x1b[14t\x1b[c"},
      {std::nullopt, true, true, "\x1b[?2;1;0S\x1b[c"},
      {DisplayKind::kSixel, false, true, "\x1b[?2;1;0S\x1b[c"},
      {DisplayKind::kKitty, false, false, "\x1b[16t\x1b[14t\x1b[c"},
      {DisplayKind::kKitty, false, true, "\x1b[c"},
  };
  for (const auto& c : cases) {
    // The device attributes come last since their answer ends the wait: once it is there, no
    // answer to an earlier question is still expected.
    EXPECT_EQ(TerminalQuestions(c.requested, c.in_multiplexer, c.pixels_known), c.questions)
        << (c.requested ? static_cast<int>(*c.requested) : -1) << c.in_multiplexer
        << c.pixels_known;
  }
}

// The terminal's name, or a set TMUX or STY, is enough to know a multiplexer. For the locale the
// first variable that is set and not empty decides: LC_ALL "C" outweighs a UTF-8 LANG, but an
// empty LC_ALL lets LC_CTYPE speak.
TEST(TerminalQuestions, KnowTmuxScreenAndUtf8Locales) {
  const struct {
    const char *term, *tmux, *sty;
    bool inside;
  } multiplexers[] = {
      {"xterm", nullptr, nullptr, false},         {"tmux-256color", nullptr, nullptr, true},
      {"screen.xterm-256color", "", "", true},    {"xterm", "/tmp/tmux-0/default,1,0", "", true},
      {"xterm-kitty", nullptr, "1234.pts", true}, {nullptr, nullptr, nullptr, false},
  };
  for (const auto& m : multiplexers) {
    // Null pointers must not be streamed as text, so an unset variable prints as "-".
    EXPECT_EQ(InMultiplexer(m.term, m.tmux, m.sty), m.inside)
        << (m.term ? m.term : "-") << " " << (m.tmux ? m.tmux : "-") << " "
        << (m.sty ? m.sty : "-");
  }
  const struct {
    const char *lc_all, *lc_ctype, *lang;
    bool utf8;
  } locales[] = {
      {nullptr, nullptr, "en_GB.UTF-8", true},
      {nullptr, nullptr, "C.utf8", true},
      {"", "", "de_DE.utf8@euro", true},
      {nullptr, nullptr, "en_GB.ISO-8859-1", false},
      {"C", nullptr, "en_GB.UTF-8", false},
      {nullptr, "POSIX", "C.UTF-8", false},
      {"", "C.UTF-8", "C", true},
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "en_US", false},
      {nullptr, nullptr, "xx.utf16", false},
  };
  for (const auto& l : locales) {
    // The character set may be written "UTF-8" or "utf8" and may be followed by a modifier such as
    // "@euro"; a name without one, such as "en_US", is not taken as UTF-8.
    EXPECT_EQ(LocaleIsUtf8(l.lc_all, l.lc_ctype, l.lang), l.utf8)
        << (l.lc_all ? l.lc_all : "-") << " " << (l.lc_ctype ? l.lc_ctype : "-") << " "
        << (l.lang ? l.lang : "-");
  }
}

// A terminal that sends bytes at given moments, on a clock that moves only as the reader waits.
struct ScriptedTerminal {
  // Must be in order of time, as `next` moves through them once.
  std::vector<std::pair<std::int64_t, std::string>> arrivals;
  std::int64_t now_ns = 0;
  std::size_t next = 0;
  AnswerChannel Channel() {
    // Both functions hold a pointer to this object, so it must outlive the channel and stay where
    // it is.
    return AnswerChannel{[this] { return now_ns; },
                         [this](std::int64_t until_ns, std::string& into) {
                           if (next < arrivals.size() && arrivals[next].first <= until_ns) {
                             // The clock jumps to the moment of arrival but does not go back for
                             // bytes that came before the reader asked. One call hands over one
                             // arrival.
                             now_ns = std::max(now_ns, arrivals[next].first);
                             into += arrivals[next++].second;
                           } else {
                             // Nothing comes in time: the wait uses up its whole span, without the
                             // test really waiting.
                             now_ns = std::max(now_ns, until_ns);
                           }
                         }};
  }
};

// An answer at 1500 ms no longer counts, so sixel stays false, but reading it ends the wait there.
// With no device attributes the wait runs to 3000 ms, and bytes due at 3100 are not read. A kitty
// answer at 900 ms is kept even though the attributes after it are late.
TEST(AwaitAnswers, TakesAnswersForASecondAndDropsLateOnesForTwoMore) {
  constexpr std::int64_t kMs = 1'000'000;
  const std::string attributes = "\x1b[?63;1;2;4c";
  const std::string kitty = "\x1b_Gi=31;OK\x1b\\";
  const struct {
    const char* what;
    std::vector<std::pair<std::int64_t, std::string>> arrivals;
    bool sixel, kitty;
    // When the wait ends, and how many arrivals it read.
    std::int64_t ends_ms;
    std::size_t read;
  } cases[] = {
      {"on time", {{30 * kMs, attributes}}, true, false, 30, 1},
      {"in pieces", {{10 * kMs, kitty + "\x1b[?6"}, {990 * kMs, "3;4c"}}, true, true, 990, 2},
      {"late", {{1500 * kMs, attributes}}, false, false, 1500, 1},
      {"late, in pieces",
       {{900 * kMs, kitty}, {1100 * kMs, "\x1b[?63;"}, {2400 * kMs, "4c"}},
       false,
       true,
       2400,
       3},
      {"garbage, then silence", {{5 * kMs, "\x1b[?6\x1b_zz"}}, false, false, 3000, 1},
      {"silent", {}, false, false, 3000, 0},
      {"after the late ones are given up", {{3100 * kMs, attributes}}, false, false, 3000, 0},
  };
  for (const auto& c : cases) {
    ScriptedTerminal terminal{c.arrivals};
    std::string unread;
    const TerminalAnswers answers = AwaitAnswers(terminal.Channel(), 0, unread);
    EXPECT_EQ(answers.sixel, c.sixel) << c.what;
    EXPECT_EQ(answers.kitty_graphics, c.kitty) << c.what;
    EXPECT_EQ(terminal.now_ns, c.ends_ms * kMs) << c.what;
    EXPECT_EQ(terminal.next, c.read) << c.what;
    // The broken sequence of the garbage case would otherwise stay behind and be joined to
    // whatever the terminal sends next.
    if (!answers.device_attributes) {
      EXPECT_EQ(unread, "") << c.what;
    }
  }
}

// The control data goes with the first chunk alone. An empty payload still makes one chunk, and a
// payload of exactly two chunk lengths makes two, without an empty third one to carry m=0.
TEST(KittyChunks, MarkEveryChunkButTheLastAsFollowed) {
  const std::string full(kKittyChunkLength, 'A');
  const struct {
    const char* what;
    std::string payload;
    std::vector<std::string> chunks;
  } cases[] = {
      {"empty", "", {"a=T,m=0;"}},
      {"short", "QUJD", {"a=T,m=0;QUJD"}},
      {"one whole chunk", full, {"a=T,m=0;" + full}},
      {"two whole chunks", full + full, {"a=T,m=1;" + full, "m=0;" + full}},
      {"a chunk and a bit", full + "B", {"a=T,m=1;" + full, "m=0;B"}},
  };
  for (const auto& c : cases) {
    std::string expected;
    for (const std::string& chunk : c.chunks)
      expected += "\x1b_G" + chunk + "\x1b\\";
    EXPECT_EQ(KittyChunks("a=T", c.payload), expected) << c.what;
  }
}

}  // namespace
}  // namespace intro::terminal_display

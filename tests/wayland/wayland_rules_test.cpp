// The Wayland window's choice to open, its first size on outputs of several sizes and scales, and
// which keys its key symbols are.
#include <gtest/gtest.h>

#include "backends/posix/displays/wayland/wayland_rules.h"

namespace intro::wayland {
namespace {

TEST(WaylandWindowWanted, OnANamedCompositorUnlessSdlIsAskedForADriver) {
  EXPECT_TRUE(WaylandWindowWanted("wayland-0", nullptr));
  EXPECT_FALSE(WaylandWindowWanted(nullptr, nullptr));
  EXPECT_FALSE(WaylandWindowWanted("", nullptr));
  EXPECT_FALSE(WaylandWindowWanted("wayland-0", "wayland"));
  EXPECT_FALSE(WaylandWindowWanted("wayland-0", "x11"));
}

// The margin (32x80 logical pixels) stands for a panel and a title bar, which a Wayland desktop
// does not tell the window about.
TEST(FirstWindowSize, TakesTheLargestWholeMultipleOfDevicePixelsThatFitsWithTheMargin) {
  const struct {
    PixelSize output;
    int scale;
    PixelSize window;
  } cases[] = {
      // 1000 less 80 leaves 920 rows: 960 would hide the title bar under the panel.
      {{1400, 1000}, 1, {640, 480}},
      {{1920, 1080}, 1, {1280, 960}},
      {{1312, 1040}, 1, {1280, 960}},
      {{1311, 1040}, 1, {640, 480}},
      // At scale 2 the window is given in logical pixels, half its device pixels: on a 1920x1080
      // output of 3840x2160 device pixels, 3776x2000 are left, where 640x480 fits 4 times.
      {{1920, 1080}, 2, {1280, 960}},
      {{1000, 700}, 2, {640, 480}},
      {{665, 505}, 2, {320, 240}},
      // At scale 3 the 2560x1920 device pixels of 4x are 853.3 logical columns: the window takes
      // 854, the picture centred in them.
      {{1280, 720}, 3, {854, 640}},
      // Not even 640x480 device pixels fit: the largest 4:3 size that does.
      {{672, 560}, 1, {640, 480}},
      {{432, 380}, 1, {400, 300}},
      {{33, 81}, 1, {1, 1}},
      // A scale the compositor never sent counts as 1.
      {{1920, 1080}, 0, {1280, 960}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FirstWindowSize(c.output, c.scale), c.window)
        << c.output.width_px << "x" << c.output.height_px << " at scale " << c.scale;
  }
}

TEST(WindowKeyOf, NamesTheKeysTheWindowsActOn) {
  EXPECT_EQ(WindowKeyOf(XKB_KEY_F11), WindowKey::kF11);
  EXPECT_EQ(WindowKeyOf(XKB_KEY_Return), WindowKey::kEnter);
  EXPECT_EQ(WindowKeyOf(XKB_KEY_KP_Enter), WindowKey::kEnter);
  EXPECT_EQ(WindowKeyOf(XKB_KEY_Escape), WindowKey::kEscape);
  EXPECT_EQ(WindowKeyOf(XKB_KEY_c), WindowKey::kC);
  EXPECT_EQ(WindowKeyOf(XKB_KEY_C), WindowKey::kC);
  EXPECT_EQ(WindowKeyOf(XKB_KEY_F10), WindowKey::kOther);
  EXPECT_EQ(WindowKeyOf(XKB_KEY_d), WindowKey::kOther);
}

}  // namespace
}  // namespace intro::wayland

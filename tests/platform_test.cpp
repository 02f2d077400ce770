// The platform's operations on the virtual machine: lines and clipping, text cells, the palette,
// the console model, random numbers, the graphics start and the refresh rule for palette writes.
#include <gtest/gtest.h>

#include "support.h"

namespace intro {
namespace {

using testing::CountPixels;
using testing::StartVirtualGraphics;

TEST(Surface, StartsBlackWithTheDefaultPalette) {
  StartVirtualGraphics();
  EXPECT_EQ(CountPixels(0), kSurfaceWidthPx * kSurfaceHeightPx);
  EXPECT_EQ(GraphResult(), grOk);
  EXPECT_EQ(ShownColours()[4], (Rgb{0xAA, 0x00, 0x00}));
}

}  // namespace
}  // namespace intro

#include <gtest/gtest.h>

#include "forms/SplitterMath.h"

namespace lorvane::forms {
namespace {

TEST(SplitterMath, LargestSizeLeavesTheFillControlThirtyPixels) {
  // The window: 1008 wide, Panel1 170 and the splitter 3 docked left.
  EXPECT_EQ(SplitterMaxSize(1008, 170 + 3, 170), 975);
  // The text pane's panel: 718 inside its bevel, status bar 27, splitter 2,
  // with and without the thank-you panel of 174.
  EXPECT_EQ(SplitterMaxSize(718, 27 + 2, 27), 686);
  EXPECT_EQ(SplitterMaxSize(718, 27 + 2 + 174, 27), 512);
}

TEST(SplitterMath, NewSizeIsClampedAndCollapsesAtTheMinimum) {
  struct Case {
    int start, delta, max, expected;
  };
  const Case cases[] = {
      {170, 100, 975, 270}, {170, 2000, 975, 975}, {170, -139, 975, 31}, {170, -140, 975, 0}, {170, -500, 975, 0},
      {0, 100, 975, 100},   {0, 30, 975, 0},       {0, 31, 975, 31},     {27, 0, 686, 27},    {27, 1, 686, 0},
      {50, 0, 686, 50},     {50, 10, 20, 0},  // a parent too small: nothing fits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitterNewSize(c.start, c.delta, c.max), c.expected)
        << c.start << " + " << c.delta << " (max " << c.max << ")";
  }
}

}  // namespace
}  // namespace lorvane::forms

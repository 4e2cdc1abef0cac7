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

// At 144 dpi the minimum is 45 px: the rules are the same with it.
TEST(SplitterMath, TheMinimumScalesWithTheResolution) {
  constexpr int min = 45;
  // The window 1512 wide, Panel1 255 and the splitter 5 docked left.
  EXPECT_EQ(SplitterMaxSize(1512, 255 + 5, 255, min), 1462);
  struct Case {
    int start, delta, max, expected;
  };
  const Case cases[] = {
      {255, 100, 1462, 355}, {255, 2000, 1462, 1462}, {255, -209, 1462, 46}, {255, -210, 1462, 0},
      {0, 45, 1462, 0},      {0, 46, 1462, 46},       {41, 0, 1030, 41},     {41, 1, 1030, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitterNewSize(c.start, c.delta, c.max, min), c.expected)
        << c.start << " + " << c.delta << " (max " << c.max << ")";
  }
}

}  // namespace
}  // namespace lorvane::forms

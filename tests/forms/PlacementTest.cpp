/*
 * Checks PlaceOnMonitor against a table of window sizes, monitors and work areas, comparing both
 * coordinates of the result for each row.
 */
#include <gtest/gtest.h>

#include "forms/Geometry.h"

namespace lorvane::forms {
namespace {

TEST(Placement, CentredWhereTheWindowFitsTheWorkAreaTopEdgeOnItWhereItDoesNot) {
  struct Case {
    const char* what;
    int width, height;
    Rect monitor, work;
    Point expected;
  };
  const Rect fullHd{0, 0, 1920, 1080};
  const Rect fullHdWork{0, 0, 1920, 1040};  // a taskbar 40 px high at the bottom
  // The centre is taken on the whole monitor, not on the work area: 1024 x 759 gives (1920 - 1024)
  // / 2 = 448 and (1080 - 759) / 2 = 160, rounded down. The work area then corrects it: a window
  // 1800 wide would start at 60, under the taskbar at the left, and moves to 100.
  const Case cases[] = {
      {"96 dpi on 1920 x 1080", 1024, 759, fullHd, fullHdWork, {448, 160}},
      // 1512 x 1080 of client area and the frame: taller than the work area.
      {"144 dpi on 1920 x 1080", 1530, 1119, fullHd, fullHdWork, {195, 0}},
      {"as tall as the work area", 1024, 1040, fullHd, fullHdWork, {448, 0}},
      {"wider and taller than the monitor", 2500, 1200, fullHd, fullHdWork, {-290, 0}},
      {"a taskbar at the top", 1024, 1000, fullHd, {0, 60, 1920, 1020}, {448, 60}},
      {"a taskbar at the left", 1800, 700, fullHd, {100, 0, 1820, 1080}, {100, 190}},
      {"a second monitor", 1024, 759, {1920, -200, 1280, 1024}, {1920, -200, 1280, 984}, {2048, -68}},
      {"taller than the second monitor", 1024, 1100, {1920, -200, 1280, 1024}, {1920, -200, 1280, 984}, {2048, -200}},
  };
  for (const Case& c : cases) {
    const Point place = PlaceOnMonitor(c.width, c.height, c.monitor, c.work);
    EXPECT_EQ(place.x, c.expected.x) << c.what;
    EXPECT_EQ(place.y, c.expected.y) << c.what;
  }
}

}  // namespace
}  // namespace lorvane::forms

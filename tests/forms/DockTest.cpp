#include <gtest/gtest.h>

#include <vector>

#include "forms/Dock.h"

namespace lorvane::forms {
namespace {

std::vector<Rect> Arrange(Rect area, const std::vector<DockItem>& items) {
  const auto order = DockOrder(items);
  return ArrangeDocked(area, items, order);
}

TEST(Dock, LeftSplitterAndFillShareTheWindow) {
  const std::vector<DockItem> items = {
      {Align::Left, true, {0, 0, 170, 720}},
      {Align::Left, true, {170, 0, 3, 720}},
      {Align::Fill, true, {173, 0, 835, 720}},
  };
  EXPECT_EQ(Arrange({0, 0, 1008, 720}, items),
            (std::vector<Rect>{{0, 0, 170, 720}, {170, 0, 3, 720}, {173, 0, 835, 720}}));
  // A larger window: the left controls keep their widths, fill takes the rest.
  EXPECT_EQ(Arrange({0, 0, 1200, 900}, items),
            (std::vector<Rect>{{0, 0, 170, 900}, {170, 0, 3, 900}, {173, 0, 1027, 900}}));
}

TEST(Dock, OrderFollowsPositionTowardsTheEdgeNotListOrder) {
  // Listed far-first, docked near-first: the bar nearest the bottom edge is
  // served first whatever its place in the list.
  const std::vector<DockItem> items = {
      {Align::Fill, true, {1, 1, 833, 515}},
      {Align::Bottom, true, {1, 516, 833, 174}},  // thank-you panel
      {Align::Bottom, true, {1, 690, 833, 2}},    // splitter
      {Align::Bottom, true, {1, 692, 833, 27}},   // status bar
  };
  EXPECT_EQ(Arrange({1, 1, 833, 718}, items),
            (std::vector<Rect>{{1, 1, 833, 515}, {1, 516, 833, 174}, {1, 690, 833, 2}, {1, 692, 833, 27}}));
}

TEST(Dock, HiddenControlsTakeNoRoomAndKeepTheirPlaceInTheOrder) {
  std::vector<DockItem> items = {
      {Align::Fill, true, {1, 1, 833, 515}},
      {Align::Bottom, false, {1, 516, 833, 174}},
      {Align::Bottom, true, {1, 690, 833, 2}},
      {Align::Bottom, true, {1, 692, 833, 27}},
  };
  const auto order = DockOrder(items);
  auto rects = ArrangeDocked({1, 1, 833, 718}, items, order);
  EXPECT_EQ(rects[0], (Rect{1, 1, 833, 689}));
  EXPECT_EQ(rects[1], items[1].bounds);  // untouched while hidden
  // Shown again after a shrink that left its old rectangle far below: the
  // order fixed at the start still puts it above the splitter.
  items[1].visible = true;
  items[1].bounds = {1, 900, 833, 174};
  rects = ArrangeDocked({1, 1, 833, 400}, items, order);
  EXPECT_EQ(rects[3], (Rect{1, 374, 833, 27}));
  EXPECT_EQ(rects[2], (Rect{1, 372, 833, 2}));
  EXPECT_EQ(rects[1], (Rect{1, 198, 833, 174}));
  EXPECT_EQ(rects[0], (Rect{1, 1, 833, 197}));
}

TEST(Dock, LeftThenRightAndTooNarrowBarsCutOffInsteadOfSqueezing) {
  const std::vector<DockItem> bar = {
      {Align::Left, true, {1, 1, 40, 25}},
      {Align::Left, true, {41, 1, 60, 25}},
      {Align::Right, true, {800, 1, 32, 25}},
  };
  EXPECT_EQ(Arrange({1, 1, 831, 25}, bar), (std::vector<Rect>{{1, 1, 40, 25}, {41, 1, 60, 25}, {800, 1, 32, 25}}));
  const std::vector<DockItem> buttons = {
      {Align::Left, true, {1, 1, 82, 25}},
      {Align::Left, true, {83, 1, 84, 25}},
  };
  // 100 px of room: the second button keeps its width and is cut off.
  EXPECT_EQ(Arrange({1, 1, 100, 25}, buttons), (std::vector<Rect>{{1, 1, 82, 25}, {83, 1, 84, 25}}));
}

TEST(Dock, FillNeverGoesBelowZeroAndUndockedKeepsItsRectangle) {
  const std::vector<DockItem> items = {
      {Align::Top, true, {0, 0, 10, 50}},
      {Align::Bottom, true, {0, 50, 10, 60}},
      {Align::Fill, true, {}},
      {Align::None, true, {5, 6, 7, 8}},
  };
  const auto rects = Arrange({0, 0, 100, 80}, items);
  EXPECT_EQ(rects[0], (Rect{0, 0, 100, 50}));
  EXPECT_EQ(rects[1], (Rect{0, 20, 100, 60}));  // cut off by the top bar
  EXPECT_EQ(rects[2], (Rect{0, 50, 100, 0}));
  EXPECT_EQ(rects[3], (Rect{5, 6, 7, 8}));
}

TEST(Dock, ScalingRoundsHalvesAwayFromZero) {
  EXPECT_EQ(ScaleToDpi(170, 144), 255);
  EXPECT_EQ(ScaleToDpi(3, 144), 5);
  EXPECT_EQ(ScaleToDpi(-15, 144), -23);
  EXPECT_EQ(ScaleToDpi(UnscaleFromDpi(251, 144), 144), 251);
}

}  // namespace
}  // namespace lorvane::forms

#pragma once
// Docking of the children of one parent: the controls docked to an edge are
// laid one after the other against it, in the order of their position towards
// that edge, and the fill control takes what remains. Computed apart from the
// windows, in device pixels.
#include <span>
#include <vector>

#include "forms/Geometry.h"

namespace lorvane::forms {

struct DockItem {
  Align align = Align::None;
  bool visible = true;
  // Width for Left/Right, height for Top/Bottom; the rectangle itself for None.
  Rect bounds;
};

// Order in which the edges are served; fill comes last.
inline constexpr Align kDockEdgeOrder[] = {Align::Left, Align::Right, Align::Top, Align::Bottom};

// Indices of items in docking order: per edge (kDockEdgeOrder), nearest to the
// edge first by the items' current bounds; ties keep the given order. Fill and
// undocked items follow in the given order.
std::vector<std::size_t> DockOrder(std::span<const DockItem> items);

// Rectangles for all items (same indices), laid out inside area in the given
// order. Hidden items take no room; their rectangle is returned unchanged.
// Fixed sizes are never squeezed: a control that does not fit is cut off by
// its parent, and the fill area never goes below zero.
std::vector<Rect> ArrangeDocked(Rect area, std::span<const DockItem> items, std::span<const std::size_t> order);

}  // namespace lorvane::forms

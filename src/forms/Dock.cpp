/*
 * Lays out docked siblings in two steps that share no state. DockOrder decides from the items'
 * current bounds who is served first; ArrangeDocked then walks that order and, for a visible item
 * docked to an edge, cuts a strip off a shrinking remainder. The result of the first is the order
 * argument of the second, so its indices must refer to the same items.
 */
#include "forms/Dock.h"

#include <algorithm>

namespace lorvane::forms {
namespace {

// Distance from the item's docked edge to the parent's edge, as far as the
// item's own bounds can tell: smaller means nearer.
int DistanceKey(const DockItem& item) {
  switch (item.align) {
    case Align::Left:
      return item.bounds.left;
    case Align::Right:
      // Negated so that a larger right edge sorts first: right edges 800 and 700 give keys -800
      // and -700, and the item at 800 is placed first.
      return -item.bounds.Right();
    case Align::Top:
      return item.bounds.top;
    case Align::Bottom:
      return -item.bounds.Bottom();
    default:
      return 0;
  }
}

}  // namespace

std::vector<std::size_t> DockOrder(std::span<const DockItem> items) {
  std::vector<std::size_t> order;
  order.reserve(items.size());
  for (Align edge : kDockEdgeOrder) {
    const auto first = order.size();
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].align == edge) order.push_back(i);
    }
    // Sorts only the tail this edge appended; the edges served before keep their places.
    std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(first), order.end(),
                     [&](std::size_t a, std::size_t b) { return DistanceKey(items[a]) < DistanceKey(items[b]); });
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].align == Align::Fill || items[i].align == Align::None) order.push_back(i);
  }
  return order;
}

std::vector<Rect> ArrangeDocked(Rect area, std::span<const DockItem> items, std::span<const std::size_t> order) {
  std::vector<Rect> out(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) out[i] = items[i].bounds;
  Rect rest = area;
  // In an area 100 wide, Left 30 gets x from 0 to 30, Right 20 gets 80 to 100, and Fill is left
  // with 30 to 80.
  for (std::size_t i : order) {
    const DockItem& item = items[i];
    if (!item.visible) continue;
    Rect& r = out[i];
    switch (item.align) {
      case Align::Left:
        r = {rest.left, rest.top, item.bounds.width, rest.height};
        rest.left += item.bounds.width;
        rest.width = std::max(0, rest.width - item.bounds.width);
        break;
      case Align::Right:
        r = {rest.Right() - item.bounds.width, rest.top, item.bounds.width, rest.height};
        rest.width = std::max(0, rest.width - item.bounds.width);
        break;
      case Align::Top:
        r = {rest.left, rest.top, rest.width, item.bounds.height};
        rest.top += item.bounds.height;
        rest.height = std::max(0, rest.height - item.bounds.height);
        break;
      case Align::Bottom:
        r = {rest.left, rest.Bottom() - item.bounds.height, rest.width, item.bounds.height};
        rest.height = std::max(0, rest.height - item.bounds.height);
        break;
      case Align::Fill:
        r = rest;
        break;
      case Align::None:
        break;
    }
  }
  return out;
}

}  // namespace lorvane::forms

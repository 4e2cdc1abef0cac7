/*
 * Converts between design and device pixels and places new windows on a monitor.
 */
#include "forms/Geometry.h"

#include <algorithm>
#include <cmath>

namespace lorvane::forms {

int ScaleToDpi(double value96, int dpi) { return static_cast<int>(std::lround(value96 * dpi / kDesignDpi)); }

Point PlaceOnMonitor(int width, int height, const Rect& monitor, const Rect& work) {
  Point place{monitor.left + (monitor.width - width) / 2, monitor.top + (monitor.height - height) / 2};
  // std::clamp needs a lower bound not above the upper, which the fit test ensures. A window 2000
  // wide on a 1920 monitor starting at 0 stays at -40.
  if (width <= work.width) place.x = std::clamp(place.x, work.left, work.Right() - width);
  place.y = height <= work.height ? std::clamp(place.y, work.top, work.Bottom() - height) : work.top;
  return place;
}

double UnscaleFromDpi(int devicePixels, int dpi) { return static_cast<double>(devicePixels) * kDesignDpi / dpi; }

}  // namespace lorvane::forms

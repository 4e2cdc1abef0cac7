#include "forms/Geometry.h"

#include <cmath>

namespace lorvane::forms {

int ScaleToDpi(double value96, int dpi) { return static_cast<int>(std::lround(value96 * dpi / kDesignDpi)); }

double UnscaleFromDpi(int devicePixels, int dpi) { return static_cast<double>(devicePixels) * kDesignDpi / dpi; }

}  // namespace lorvane::forms

/*
 * Merges font overrides onto an inherited description and turns the result into an owned GDI font.
 */
#include "forms/Font.h"

#include <algorithm>

#include "forms/Geometry.h"

namespace lorvane::forms {

FontSpec FontOverrides::ApplyTo(FontSpec base) const {
  if (name) base.name = *name;
  if (height) base.height = *height;
  if (color) base.color = *color;
  if (bold) base.bold = *bold;
  return base;
}

UniqueFont MakeFont(const FontSpec& wanted, int dpi) {
  LOGFONTW lf{};
  // A height of -15 at 144 dpi gives -22.5, rounded to -23.
  lf.lfHeight = ScaleToDpi(wanted.height, dpi);
  lf.lfWeight = wanted.bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  // Longer names are cut to leave room for the final zero, which lf{} has already put there.
  const auto n = std::min(wanted.name.size(), std::size(lf.lfFaceName) - 1);
  std::copy_n(wanted.name.begin(), n, lf.lfFaceName);
  return UniqueFont(CreateFontIndirectW(&lf));
}

}  // namespace lorvane::forms

#pragma once
// Fonts by name, height at 96 dpi, colour and weight. A control takes its
// parent's font and overrides what its layout names.
#include <memory>
#include <optional>
#include <string>

#include "forms/Color.h"
#include "forms/Win32.h"

namespace lorvane::forms {

struct FontSpec {
  std::u16string name = u"Tahoma";
  int height = -15;  // negative: character height in pixels at 96 dpi
  Color color = Color::System(COLOR_WINDOWTEXT);
  bool bold = false;

  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

struct FontOverrides {
  std::optional<std::u16string> name;
  std::optional<int> height;
  std::optional<Color> color;
  std::optional<bool> bold;

  FontSpec ApplyTo(FontSpec base) const;
};

struct FontDeleter {
  void operator()(HFONT font) const { DeleteObject(font); }
};
using UniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

// The GDI font for a font description at a resolution (height scaled by dpi / 96).
UniqueFont MakeFont(const FontSpec& wanted, int dpi);

}  // namespace lorvane::forms

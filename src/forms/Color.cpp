/*
 * Turns colour names into values and values into what GDI draws with. A Color holds either a
 * system colour index or a fixed RGB value, and which of the two it is decides how ToColorRef
 * reads it.
 */
#include "forms/Color.h"

#include <utility>

namespace lorvane::forms {

std::optional<Color> Color::FromName(std::string_view name) {
  static constexpr std::pair<std::string_view, Color> kNames[] = {
      {"clBtnFace", Color::System(COLOR_BTNFACE)},
      {"clWindow", Color::System(COLOR_WINDOW)},
      {"clWindowText", Color::System(COLOR_WINDOWTEXT)},
      {"clBtnText", Color::System(COLOR_BTNTEXT)},
      {"clHighlight", Color::System(COLOR_HIGHLIGHT)},
      {"clBlack", Color::Rgb(0, 0, 0)},
      {"clMaroon", Color::Rgb(128, 0, 0)},
      {"clGreen", Color::Rgb(0, 128, 0)},
      {"clOlive", Color::Rgb(128, 128, 0)},
      {"clNavy", Color::Rgb(0, 0, 128)},
      {"clPurple", Color::Rgb(128, 0, 128)},
      {"clTeal", Color::Rgb(0, 128, 128)},
      {"clGray", Color::Rgb(128, 128, 128)},
      {"clSilver", Color::Rgb(192, 192, 192)},
      {"clRed", Color::Rgb(255, 0, 0)},
      {"clLime", Color::Rgb(0, 255, 0)},
      {"clYellow", Color::Rgb(255, 255, 0)},
      {"clBlue", Color::Rgb(0, 0, 255)},
      {"clFuchsia", Color::Rgb(255, 0, 255)},
      {"clAqua", Color::Rgb(0, 255, 255)},
      {"clWhite", Color::Rgb(255, 255, 255)},
  };
  // The match is exact, case included: clRed is found, clred gives nullopt.
  for (const auto& [key, color] : kNames) {
    if (key == name) return color;
  }
  return std::nullopt;
}

// The index is looked up at each call, so a result that is kept does not follow a later change of
// scheme.
COLORREF Color::ToColorRef() const { return system_ ? GetSysColor(static_cast<int>(value_)) : value_; }

}  // namespace lorvane::forms

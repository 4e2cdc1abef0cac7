#pragma once
// Colours by name, as the layout description gives them: system colours are
// looked up when drawn, so they follow the user's scheme.
#include <optional>
#include <string_view>

#include "forms/Win32.h"

namespace lorvane::forms {

class Color {
 public:
  static constexpr Color System(int index) { return Color(true, static_cast<COLORREF>(index)); }
  static constexpr Color Rgb(BYTE r, BYTE g, BYTE b) { return Color(false, RGB(r, g, b)); }

  // clBtnFace, clWindow, clWindowText, clBlue, clMaroon, clTeal, ... or
  // nullopt for an unknown name.
  static std::optional<Color> FromName(std::string_view name);

  COLORREF ToColorRef() const;
  friend bool operator==(const Color&, const Color&) = default;

 private:
  constexpr Color(bool system, COLORREF value) : system_(system), value_(value) {}
  bool system_;
  COLORREF value_;
};

}  // namespace lorvane::forms

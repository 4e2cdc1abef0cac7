#pragma once
// A panel: a container with a raised bevel one pixel wide; its children are
// docked one pixel inside each edge. It never takes the focus.
#include "forms/Control.h"

namespace lorvane::forms {

class Panel : public Control {
 public:
  using Control::Control;
  static constexpr int kBevelWidth = 1;

  Rect DockArea(Rect client) const override;

 protected:
  HWND CreateWindowFor(HWND parentWindow) override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  std::optional<Color> DefaultColor() const override;
};

}  // namespace lorvane::forms

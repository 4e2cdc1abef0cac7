#pragma once
// A push button. None is a default or cancel button: Enter and Esc press
// nothing; the space bar presses the focused one.
#include "forms/Control.h"

namespace lorvane::forms {

class Button : public Control {
 public:
  using Control::Control;
  // Presses the button as a click would (nothing when it is disabled).
  void Click();

 protected:
  HWND CreateWindowFor(HWND parentWindow) override;
  LRESULT OnCommand(WORD code) override;
  bool DefaultTabStop() const override { return true; }
};

}  // namespace lorvane::forms

#pragma once
// A picture control: a PNG picture from an RCDATA resource of the executable,
// drawn stretched to fill the control.
#include <string>

#include "forms/Control.h"
#include "forms/PngPicture.h"

namespace lorvane::forms {

class Image : public Control {
 public:
  using Control::Control;
  const PngPicture& Picture() const { return picture_; }

 protected:
  void LoadProperties(const LayoutNode& node, Form& form) override;
  HWND CreateWindowFor(HWND parentWindow) override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  PngPicture picture_;
};

}  // namespace lorvane::forms

#pragma once
// A label. AutoSize (the default): as wide as its text, so a right-docked
// label grows to the left. Otherwise of fixed size; WordWrap then breaks the
// text to the label's width and Alignment = center centres each line, the
// lines starting at the top.
#include "forms/Control.h"

namespace lorvane::forms {

class Label : public Control {
 public:
  using Control::Control;

  void SetText(std::u16string_view text) override;
  std::u16string Text() const override { return text_; }
  bool AutoSize() const { return autoSize_; }
  // Width of the caption in the label's font, in device pixels.
  int TextWidth() const;

  int FixedWidth() const override;
  int FixedHeight() const override;

 protected:
  void LoadProperties(const LayoutNode& node, Form& form) override;
  HWND CreateWindowFor(HWND parentWindow) override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC dc);
  int MeasureText(std::u16string_view text) const;
  bool autoSize_ = true;
  bool wordWrap_ = false;
  bool centered_ = false;
};

}  // namespace lorvane::forms

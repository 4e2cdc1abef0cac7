#pragma once
// A splitter: drags resize the nearest visible control docked to the same
// edge before it. Dragging shows a hatched line where the edge will go; the
// new size is kept between 30 px and what leaves the fill control 30 px, 30
// px or less collapses the control to nothing, and Esc cancels the drag. The
// 30 px are at 96 dpi and scale with the form like every other size.
#include <optional>

#include "forms/Control.h"

namespace lorvane::forms {

class Splitter : public Control {
 public:
  using Control::Control;

  // The control this splitter resizes, or null.
  Control* Target() const;
  bool Dragging() const { return drag_.has_value(); }
  // Ends a drag without changing anything.
  void CancelDrag();
  bool Horizontal() const;  // resizes a width (docked left or right)
  // Esc during a drag cancels it.
  bool PreTranslateKey(const MSG& message) override;

 protected:
  HWND CreateWindowFor(HWND parentWindow) override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  struct Drag {
    Control* target;
    int downPos;    // pointer along the axis, parent coordinates
    int startSize;  // target's size when the drag began
    int minSize;    // the 30 px rule at the form's resolution
    int maxSize;
    int newSize;
    std::optional<Rect> line;  // where the hatched line is drawn now
  };
  int PointerPos(LPARAM lParam) const;
  void BeginDrag(LPARAM lParam);
  void MoveDrag(LPARAM lParam);
  void EndDrag(bool apply);
  Rect LineFor(int size) const;
  void InvertLine(const Rect& line) const;

  std::optional<Drag> drag_;
};

}  // namespace lorvane::forms

#pragma once
// The four splitter rules checked on the main window at whatever resolution
// it is shown at: the 30 px minimum, the 30 px the fill control keeps, the
// collapse and Esc all scale with it.
#include <gtest/gtest.h>

#include <string>

#include "MainWindowFixture.h"

namespace lorvane::app {

// A drag on a splitter by (dx, dy) with the mouse's own messages: pressed in
// the splitter, moved under capture, released.
inline void Drag(const forms::Control& splitter, int dx, int dy, bool escape = false) {
  HWND w = splitter.Handle();
  const forms::Rect r = RectInParent(splitter);
  const int x = r.width / 2;
  const int y = r.height / 2;
  SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + dx / 2, y + dy / 2));
  SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + dx, y + dy));
  if (escape) {
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
    forms::Application::Instance().ProcessMessages();
  }
  SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(x + dx, y + dy));
  forms::Application::Instance().ProcessMessages();
}

// Sizes of the design (96 dpi) at the form's resolution.
inline int Scaled(const TForm1& form, int size96) { return forms::ScaleToDpi(size96, form.Dpi()); }

inline void CheckLeftSplitterRules(TForm1& form) {
  const int width = ClientOf(form.Handle()).width;
  const int height = ClientOf(form.Handle()).height;
  const int min = Scaled(form, 30);
  const int splitter = Scaled(form, 3);
  const int panel1 = Scaled(form, 170);
  const int largest = width - min - splitter;
  struct Step {
    int dx;
    int panel1;  // width after the drag
    bool escape = false;
  };
  const Step steps[] = {
      {100, panel1 + 100},           // follows the pointer
      {2000, largest},               // stops where 30 px of Panel2 remain
      {min + 1 - largest, min + 1},  // just above the minimum
      {0, min + 1},                  // a click changes nothing
      {-1, 0},                       // at 30 or less: collapsed
      {100, 100},                    // and dragged out again
      {80, 100, true},               // Esc cancels
  };
  for (const Step& s : steps) {
    SCOPED_TRACE("dpi " + std::to_string(form.Dpi()) + ", dx " + std::to_string(s.dx));
    Drag(*form.Splitter1, s.dx, 0, s.escape);
    EXPECT_EQ(RectInParent(*form.Panel1).width, s.panel1);
    EXPECT_EQ(RectInParent(*form.Splitter1), (forms::Rect{s.panel1, 0, splitter, height}));
    EXPECT_EQ(RectInParent(*form.Panel2), (forms::Rect{s.panel1 + splitter, 0, width - s.panel1 - splitter, height}));
    EXPECT_FALSE(form.Splitter1->Dragging());
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

inline void CheckStatusBarSplitterRules(TForm1& form) {
  // Panel2's area inside its one-pixel bevel.
  const int inner = RectInParent(*form.Panel2).width - 2;
  const int innerHeight = RectInParent(*form.Panel2).height - 2;
  const int min = Scaled(form, 30);
  const int splitter = Scaled(form, 2);
  const int thanks = Scaled(form, 174);
  const int largest = innerHeight - min - splitter;
  struct Step {
    int dy;
    int panel3;  // height after the drag
    bool thanks = false;
  };
  const Step steps[] = {
      {-100, Scaled(form, 27) + 100},   // the bar grows, the pane shrinks
      {-2000, largest},                 // stops where 30 px of the text pane remain
      {600, largest - 600},             //
      {-2000, largest - thanks, true},  // with the thank-you panel shown, the pane still keeps 30 px
      {2000, 0},                        // 30 px or less: collapsed with its button and labels
      {-(min + 10), min + 10},          // and dragged out again
  };
  for (const Step& s : steps) {
    SCOPED_TRACE("dpi " + std::to_string(form.Dpi()) + ", dy " + std::to_string(s.dy));
    if (s.thanks != form.Panel6->Visible()) form.Button2->Click();
    Drag(*form.Splitter2, 0, s.dy);
    const int panel6 = form.Panel6->Visible() ? thanks : 0;
    EXPECT_EQ(RectInParent(*form.Panel3), (forms::Rect{1, 1 + innerHeight - s.panel3, inner, s.panel3}));
    EXPECT_EQ(RectInParent(*form.Splitter2), (forms::Rect{1, 1 + innerHeight - s.panel3 - splitter, inner, splitter}));
    EXPECT_EQ(RectInParent(*form.Memo1), (forms::Rect{1, 1, inner, innerHeight - s.panel3 - splitter - panel6}));
    EXPECT_GE(RectInParent(*form.Memo1).height, min);
  }
}

}  // namespace lorvane::app

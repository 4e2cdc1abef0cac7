// The window resized and moved to a monitor of another resolution.
#include <cmath>
#include <string>
#include <vector>

#include "MainWindowFixture.h"

namespace lorvane::app {
namespace {

using forms::Rect;

// Sets the client area to width × height, keeping the frame.
void ResizeClient(HWND window, int width, int height) {
  // SetWindowPos takes the outer size, so the window's size changes by what the client area lacks:
  // from 1008 to 1300 wide, it grows by 292.
  RECT frame{};
  GetWindowRect(window, &frame);
  const Rect client = ClientOf(window);
  SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left + width - client.width,
               frame.bottom - frame.top + height - client.height, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

TEST_F(MainWindowTest, OnAResizeTheLeftPanelAndEveryBarKeepTheirSizes) {
  // Larger, then smaller, then the design size again, so a size that one step left wrong would
  // show in the next.
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{1300, 900}, {700, 500}, {1008, 720}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    ResizeClient(form_->Handle(), width, height);
    Pump();
    // The rectangles below are all worked out from width and height, so they mean nothing if the
    // window didn't take that size.
    ASSERT_EQ(ClientOf(form_->Handle()), (Rect{0, 0, width, height}));
    EXPECT_EQ(RectInParent(*form_->Panel1), (Rect{0, 0, 170, height}));
    EXPECT_EQ(RectInParent(*form_->Splitter1), (Rect{170, 0, 3, height}));
    EXPECT_EQ(RectInParent(*form_->Panel2), (Rect{173, 0, width - 173, height}));
    // 54 is the bevel's pixel at the top and at the bottom plus the bars of 25 and 27 below the
    // list; at 720 high the list gets 666.
    EXPECT_EQ(RectInParent(*form_->ListView1), (Rect{1, 1, 168, height - 54}));
    EXPECT_EQ(RectInParent(*form_->Panel5), (Rect{1, height - 53, 168, 25}));
    EXPECT_EQ(RectInParent(*form_->Panel4), (Rect{1, height - 28, 168, 27}));
    EXPECT_EQ(RectInParent(*form_->Edit1), (Rect{1, 1, 35, 23}));
    EXPECT_EQ(RectInParent(*form_->Edit2), (Rect{36, 1, 131, 23}));
    EXPECT_EQ(RectInParent(*form_->Search), (Rect{1, 1, 82, 25}));
    EXPECT_EQ(RectInParent(*form_->Button1), (Rect{83, 1, 84, 25}));
    // Panel2 gets what the left panel and the splitter leave, less one pixel of bevel on each
    // side: 1008 - 173 - 2 = 833.
    const int inner = width - 173 - 2;
    // 31 is the two bevel pixels, the splitter's 2 and the bar's 27, so a height of 720 leaves
    // 689.
    EXPECT_EQ(RectInParent(*form_->Memo1), (Rect{1, 1, inner, height - 31}));
    EXPECT_EQ(RectInParent(*form_->Splitter2), (Rect{1, height - 30, inner, 2}));
    EXPECT_EQ(RectInParent(*form_->Panel3), (Rect{1, height - 28, inner, 27}));
    EXPECT_EQ(RectInParent(*form_->Button2), (Rect{1, 1, 40, 25}));
    EXPECT_EQ(RectInParent(*form_->Label3).width, form_->Label3->TextWidth());
    EXPECT_EQ(RectInParent(*form_->Label2).Right(), inner - 1);
    EXPECT_EQ(RectInParent(*form_->Label2).width, form_->Label2->TextWidth());
  }
}

TEST_F(MainWindowTest, OpensCentredOnTheScreenWhenItFits) {
  const auto [monitor, work] = MonitorOf(form_->Handle());
  const Rect frame = WindowRectOf(form_->Handle());
  // Centring is only expected of a window that fits; on a lower screen the checks below would not
  // apply.
  ASSERT_LE(frame.height, work.height);
  EXPECT_EQ(frame.left, monitor.left + (monitor.width - frame.width) / 2);
  // Centred on the whole monitor, not on the work area, so a taskbar doesn't shift it.
  EXPECT_EQ(frame.top, monitor.top + (monitor.height - frame.height) / 2);
}

TEST_F(MainWindowTest, LabelsAreAsWideAsTheirTextAndTheRightOneGrowsLeft) {
  const Rect before = RectInParent(*form_->Label2);
  form_->Label2->SetText(u"*.*   定位于: 123456  行");
  form_->Label3->SetText(u"        C: 驱动器的文件数量为：123456");
  const Rect after = RectInParent(*form_->Label2);
  EXPECT_EQ(after.Right(), before.Right());
  // The margin of 100 pixels makes sure the label really grew with the longer text, as an
  // unchanged right edge alone would not show it.
  EXPECT_GT(after.width, before.width + 100);
  EXPECT_EQ(after.width, form_->Label2->TextWidth());
  // The left label starts where Button2 ends, 1 + 40 = 41, and grows to the right.
  EXPECT_EQ(RectInParent(*form_->Label3).left, 41);
  EXPECT_EQ(RectInParent(*form_->Label3).width, form_->Label3->TextWidth());
}

TEST_F(MainWindowTest, At144DpiEverythingIsScaledByOneAndAHalf) {
  struct Design {
    forms::Control* control;
    Rect rect;
  };
  // Clicked first, so that the panel's controls are laid out too; this is why Memo1 is 515 high in
  // the table and not 689.
  form_->Button2->Click();  // the thank-you panel too
  Pump();
  // Label2 and Label3 are not in the table, since their widths come from measured text and need
  // not scale by exactly one and a half.
  const std::vector<Design> design = {
      {form_->Panel1, {0, 0, 170, 720}},    {form_->Splitter1, {170, 0, 3, 720}}, {form_->Panel2, {173, 0, 835, 720}},
      {form_->ListView1, {1, 1, 168, 666}}, {form_->Panel5, {1, 667, 168, 25}},   {form_->Edit1, {1, 1, 35, 23}},
      {form_->Edit2, {36, 1, 131, 23}},     {form_->Panel4, {1, 692, 168, 27}},   {form_->Search, {1, 1, 82, 25}},
      {form_->Button1, {83, 1, 84, 25}},    {form_->Memo1, {1, 1, 833, 515}},     {form_->Panel6, {1, 516, 833, 174}},
      {form_->Image2, {1, 1, 208, 172}},    {form_->Label1, {209, 1, 128, 172}},  {form_->Image1, {337, 1, 200, 172}},
      {form_->Splitter2, {1, 690, 833, 2}}, {form_->Panel3, {1, 692, 833, 27}},   {form_->Button2, {1, 1, 40, 25}},
  };
  MoveToDpi(form_->Handle(), 144, 1512, 1080);
  Pump();
  EXPECT_EQ(form_->Dpi(), 144);
  EXPECT_EQ(ClientOf(form_->Handle()), (Rect{0, 0, 1512, 1080}));
  // Rounding of each size and the one-pixel bevels leave at most a pixel or two.
  const auto scaledFromDesign = [](int actual, int at96) { return std::abs(actual - at96 * 3 / 2.0) <= 2.0; };
  for (const Design& d : design) {
    SCOPED_TRACE(d.control->Name());
    const Rect r = RectInParent(*d.control);
    EXPECT_PRED2(scaledFromDesign, r.left, d.rect.left);
    EXPECT_PRED2(scaledFromDesign, r.top, d.rect.top);
    EXPECT_PRED2(scaledFromDesign, r.width, d.rect.width);
    EXPECT_PRED2(scaledFromDesign, r.height, d.rect.height);
  }
  LOGFONTW lf{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(form_->Memo1->Handle(), WM_GETFONT, 0, 0)), sizeof lf, &lf);
  // One and a half times -15 is -22.5, rounded away from zero.
  EXPECT_EQ(lf.lfHeight, -23);
  // Measured against the panel's real width, so the panel's own rounding doesn't matter; the bevel
  // is still one pixel at this resolution.
  EXPECT_EQ(RectInParent(*form_->Label2).Right(), RectInParent(*form_->Panel3).width - 1);

  // And back: exactly the design again.
  MoveToDpi(form_->Handle(), 96, 1008, 720);
  Pump();
  EXPECT_EQ(ClientOf(form_->Handle()), (Rect{0, 0, 1008, 720}));
  // No tolerance this time: the way to 144 dpi and back must leave no rounding behind in any of
  // the rectangles.
  for (const Design& d : design) EXPECT_EQ(RectInParent(*d.control), d.rect) << d.control->Name();
}

}  // namespace
}  // namespace lorvane::app

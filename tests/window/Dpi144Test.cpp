// The window opened on a 144-dpi screen (this program's Wine prefix has that
// resolution): scaled from its creation, its title bar on the screen even
// where the whole window does not fit, and the splitter rules scaled.
#include "MainWindowFixture.h"
#include "SplitterRules.h"

namespace lorvane::app {
namespace {

using forms::Rect;

TEST_F(MainWindowTest, OpensScaledWithItsTitleBarOnTheScreen) {
  ASSERT_EQ(form_->Dpi(), 144);
  EXPECT_EQ(ClientOf(form_->Handle()), (Rect{0, 0, 1512, 1080}));
  const auto [monitor, work] = MonitorOf(form_->Handle());
  const Rect frame = WindowRectOf(form_->Handle());
  if (frame.height <= work.height) {
    GTEST_SKIP() << "the screen's work area is " << work.height << " px high: the whole window fits";
  }
  // Centred across, its top edge on the work area's top.
  EXPECT_EQ(frame.left, monitor.left + (monitor.width - frame.width) / 2);
  EXPECT_EQ(frame.top, work.top);
  // The middle of the title bar is on the screen and answers as a caption.
  POINT clientTop{0, 0};
  ClientToScreen(form_->Handle(), &clientTop);
  const POINT caption{frame.left + frame.width / 2, frame.top + (clientTop.y - frame.top) / 2};
  EXPECT_GE(caption.y, work.top);
  EXPECT_EQ(SendMessageW(form_->Handle(), WM_NCHITTEST, 0, MAKELPARAM(caption.x, caption.y)), HTCAPTION);
}

TEST_F(MainWindowTest, SplitterRulesAtTheResolutionItOpensAt) {
  ASSERT_EQ(form_->Dpi(), 144);
  CheckLeftSplitterRules(*form_);
  CheckStatusBarSplitterRules(*form_);
}

}  // namespace
}  // namespace lorvane::app

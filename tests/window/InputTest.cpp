// The window driven by the mouse and the keyboard: splitters, the focus
// order, Enter and Esc, and failures escaping a handler.
#include <stdexcept>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "SplitterRules.h"

namespace lorvane::app {
namespace {

using forms::Rect;

TEST_F(MainWindowTest, TheLeftSplitterKeepsThirtyPixelsEachSideAndCollapsesThePanel) { CheckLeftSplitterRules(*form_); }

TEST_F(MainWindowTest, TheStatusBarSplitterGrowsTheBarUpwardsAndCollapsesIt) { CheckStatusBarSplitterRules(*form_); }

// Moved to a monitor of 144 dpi, every 30 px of the rules is 45.
TEST_F(MainWindowTest, TheSplitterRulesScaleWithTheResolution) {
  // The design's client area of 1008 x 720 times 144/96.
  MoveToDpi(form_->Handle(), 144, 1512, 1080);
  Pump();
  ASSERT_EQ(form_->Dpi(), 144);
  CheckLeftSplitterRules(*form_);
  CheckStatusBarSplitterRules(*form_);
}

// Presses Tab the given number of times and returns the name of the control with the focus after
// each press, or "?" when the focus is on no known control.
std::vector<std::string> FocusWalk(int steps, bool forward) {
  std::vector<std::string> names;
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  // A posted key message doesn't change the thread's keyboard state, so Shift is set there by
  // hand; the high bit, 0x80, means the key is down.
  keys[VK_SHIFT] = forward ? 0 : 0x80;
  SetKeyboardState(keys);
  for (int i = 0; i < steps; ++i) {
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 1);
    forms::Application::Instance().ProcessMessages();
    forms::Control* c = forms::Control::FromHandle(GetFocus());
    names.push_back(c != nullptr ? c->Name() : "?");
  }
  // Shift is let go again, or the keys of later steps would be taken as shifted.
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
  return names;
}

TEST_F(MainWindowTest, TabWalksTheWholeWindowInItsOrder) {
  SetForegroundWindow(form_->Handle());
  Pump();
  form_->ListView1->SetFocus();
  // Seven steps from the list lead back to it, so this is the whole ring. The backward walk below
  // starts from the list again.
  EXPECT_EQ(FocusWalk(7, true),
            (std::vector<std::string>{"Search", "Button1", "Edit2", "Edit1", "Memo1", "Button2", "ListView1"}));
  EXPECT_EQ(FocusWalk(2, false), (std::vector<std::string>{"Button2", "Memo1"}));
  // A disabled button is passed over.
  form_->Search->SetEnabled(false);
  form_->ListView1->SetFocus();
  EXPECT_EQ(FocusWalk(1, true), (std::vector<std::string>{"Button1"}));
}

TEST_F(MainWindowTest, EnterAndEscPressNoButton) {
  int clicks = 0;
  for (forms::Control* b : std::vector<forms::Control*>{form_->Search, form_->Button1, form_->Button2}) {
    // The buttons' own handlers are replaced by a counter, so a press does nothing but count.
    b->OnClick = [&clicks](forms::Control&) { ++clicks; };
  }
  for (forms::Control* c : std::vector<forms::Control*>{form_->Edit2, form_->Edit1, form_->ListView1, form_->Memo1,
                                                        form_->Search, form_->Button1, form_->Button2}) {
    SCOPED_TRACE(c->Name());
    c->SetFocus();
    PressKey(VK_RETURN, L'\r');
    PressKey(VK_ESCAPE, 0x1B);
    EXPECT_EQ(clicks, 0);
  }
  // The Enter and Esc characters were also posted to the edits and must have left their texts
  // alone.
  EXPECT_EQ(form_->Edit2->Text(), u"*.*");
  EXPECT_EQ(form_->Edit1->Text(), u"D:\\");
  EXPECT_FALSE(form_->Panel6->Visible());
  // The space bar still presses the focused button.
  form_->Button2->SetFocus();
  PressKey(VK_SPACE, L' ');
  EXPECT_EQ(clicks, 1);
}

// What an error box showed: found by a timer while the box is up, then closed.
struct BoxSeen {
  int boxes = 0;
  std::u16string title;
  std::u16string text;
  bool errorIcon = false;
};
// The timer and window callbacks reach the current case's record through this pointer. CloseBox
// uses it without a null check, so it must be set for as long as the timer can fire.
BoxSeen* g_seen = nullptr;

// The bool behind data is only ever set, never cleared, so the order of the child windows doesn't
// matter. Comparing handles works because LoadIconW gives the same shared handle for a system icon
// each time.
BOOL CALLBACK FindIcon(HWND child, LPARAM data) {
  if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
    auto icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
    if (icon != nullptr && icon == LoadIconW(nullptr, IDI_ERROR)) *reinterpret_cast<bool*>(data) = true;
  }
  return TRUE;
}

BOOL CALLBACK CloseBox(HWND window, LPARAM) {
  wchar_t cls[16] = {};
  GetClassNameW(window, cls, 16);
  // #32770 is the window class of Windows dialogs, message boxes included. TRUE goes on to the
  // thread's next window.
  if (std::wstring(cls) != L"#32770" || !IsWindowVisible(window)) return TRUE;
  ++g_seen->boxes;
  g_seen->title = forms::WindowText(window);
  // 0xFFFF is the id of the text control in a message box.
  g_seen->text = forms::WindowText(GetDlgItem(window, 0xFFFF));
  EnumChildWindows(window, FindIcon, reinterpret_cast<LPARAM>(&g_seen->errorIcon));
  // Posted, not sent, so the box closes only after this callback has returned. FALSE then ends the
  // search, which limits a tick to one box.
  PostMessageW(window, WM_COMMAND, IDOK, 0);
  return FALSE;
}

// The error box runs its own message loop on this thread, and that loop dispatches the timer while
// Click is still waiting for the box to close.
void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) { EnumThreadWindows(GetCurrentThreadId(), CloseBox, 0); }

TEST_F(MainWindowTest, AFailureInAHandlerEndsItInAnErrorBoxAndTheProgramGoesOn) {
  struct Case {
    std::exception_ptr failure;
    const char16_t* text;
  };
  // A message that ends in a letter gets a full stop, one that ends in a quotation mark stays as
  // it is, and bad_alloc has a text of its own.
  const Case cases[] = {
      {std::make_exception_ptr(std::runtime_error("Stream write error")), u"Stream write error."},
      {std::make_exception_ptr(std::runtime_error("Cannot create file \"C:\\x\\D_drive.txt\". Access is denied")),
       u"Cannot create file \"C:\\x\\D_drive.txt\". Access is denied."},
      {std::make_exception_ptr(std::runtime_error("Cannot open file \"C:\\x\"")), u"Cannot open file \"C:\\x\""},
      {std::make_exception_ptr(std::bad_alloc()), u"Out of memory."},
  };
  const std::u16string title = forms::Application::Instance().Title();
  EXPECT_EQ(title, u"window_tests");
  for (const Case& c : cases) {
    BoxSeen seen;
    g_seen = &seen;
    bool finished = false;
    form_->Search->OnClick = [&](forms::Control&) {
      std::rethrow_exception(c.failure);
      finished = true;
    };
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, OnTimer);
    form_->Search->Click();
    // The timer goes before the pointer is cleared, so no tick can meet a null g_seen.
    KillTimer(nullptr, timer);
    g_seen = nullptr;
    // The exception must leave the handler at the throw, so the line after it never runs.
    EXPECT_FALSE(finished);
    EXPECT_EQ(seen.boxes, 1);
    EXPECT_EQ(seen.text, c.text);
    EXPECT_EQ(seen.title, title);
    EXPECT_TRUE(seen.errorIcon);
  }
  // The program goes on: the window still answers its buttons.
  form_->Button2->Click();
  Pump();
  EXPECT_TRUE(form_->Panel6->Visible());
}

}  // namespace
}  // namespace lorvane::app

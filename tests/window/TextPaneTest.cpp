// The text pane's services that the commands rely on: one assignment for the
// whole text, the line count, the line of a position and the selection, also
// past 65,535 lines and characters.
#include <atomic>
#include <string>
#include <thread>

#include "MainWindowFixture.h"

namespace lorvane::app {
namespace {

std::u16string Number(std::size_t n) {
  const std::string digits = std::to_string(n);
  return {digits.begin(), digits.end()};
}

TEST_F(MainWindowTest, TextPaneCountsLinesWithoutAnEmptyLastOne) {
  struct Case {
    const char16_t* text;
    std::size_t lines;
    const char16_t* stored;
  };
  const Case cases[] = {
      {u"", 0, u""},
      {u"C:\\a\r\n", 1, u"C:\\a\r\n"},
      {u"C:\\a", 1, u"C:\\a"},
      {u"C:\\a\nC:\\b\rC:\\c\r\n", 3, u"C:\\a\r\nC:\\b\r\nC:\\c\r\n"},
      {u"C:\\a\r\n\r\nC:\\b\r\n", 3, u"C:\\a\r\n\r\nC:\\b\r\n"},
  };
  for (const Case& c : cases) {
    form_->Memo1->SetText(c.text);
    EXPECT_EQ(form_->Memo1->LineCount(), c.lines);
    EXPECT_EQ(form_->Memo1->Text(), c.stored);
  }
  form_->Memo1->Clear();
  EXPECT_EQ(form_->Memo1->LineCount(), 0u);
}

TEST_F(MainWindowTest, TextPaneHoldsLongListingsAndFindsLinesPast65535) {
  constexpr std::size_t kLines = 70000;
  std::u16string text;
  for (std::size_t i = 0; i < kLines; ++i) {
    const std::string line = "C:\\folder\\file" + std::to_string(i) + ".txt\r\n";
    text.append(line.begin(), line.end());
  }
  form_->Memo1->SetText(text);
  EXPECT_EQ(form_->Memo1->LineCount(), kLines);
  EXPECT_EQ(form_->Memo1->Text().size(), text.size());

  const std::u16string needle = u"file69999.txt";
  const std::size_t at = text.find(needle);
  ASSERT_GT(at, 65535u);
  EXPECT_EQ(form_->Memo1->LineFromChar(at), kLines - 1);
  form_->Memo1->Select(at, needle.size());
  EXPECT_EQ(form_->Memo1->Selection(), (std::pair<std::size_t, std::size_t>{at, at + needle.size()}));
  // The caret was scrolled into view: the last lines are showing.
  EXPECT_GT(form_->Memo1->FirstVisibleLine(), kLines - 100);
  form_->Memo1->SetWordWrap(false);
  EXPECT_FALSE(form_->Memo1->WordWrap());
  EXPECT_EQ(form_->Memo1->LineCount(), kLines);
}

// Real mouse input from a second thread, since the scroll bar runs a modal
// loop of its own while its thumb is dragged.
void DragWithMouse(POINT from, POINT to) {
  const auto send = [](POINT p, DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = static_cast<LONG>(p.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1));
    input.mi.dy = static_cast<LONG>(p.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1));
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof input);
    Sleep(60);
  };
  send(from, 0);
  send(from, MOUSEEVENTF_LEFTDOWN);
  for (int step = 1; step <= 8; ++step) {
    send({from.x + (to.x - from.x) * step / 8, from.y + (to.y - from.y) * step / 8}, 0);
  }
  send(to, MOUSEEVENTF_LEFTUP);
}

TEST_F(MainWindowTest, TheScrollThumbLandsOnTheRightLinePast65535) {
  constexpr std::size_t kLines = 90000;
  std::u16string text;
  for (std::size_t i = 0; i < kLines; ++i) text += u"C:\\x\\" + Number(i) + u"\r\n";
  form_->Memo1->SetText(text);
  SetForegroundWindow(form_->Handle());
  Pump();

  SCROLLBARINFO bar{};
  bar.cbSize = sizeof bar;
  ASSERT_TRUE(GetScrollBarInfo(form_->Memo1->Handle(), static_cast<LONG>(OBJID_VSCROLL), &bar));
  const int x = (bar.rcScrollBar.left + bar.rcScrollBar.right) / 2;
  const POINT thumb{x, bar.rcScrollBar.top + (bar.xyThumbTop + bar.xyThumbBottom) / 2};
  // About four fifths down the bar: line 72,000 or so, past 16 bits.
  const int track = bar.rcScrollBar.bottom - bar.rcScrollBar.top - bar.dxyLineButton * 2;
  const POINT target{x, bar.rcScrollBar.top + bar.dxyLineButton + track * 4 / 5};

  std::atomic<bool> done = false;
  std::thread mouse([&] {
    DragWithMouse(thumb, target);
    done = true;
  });
  while (!done) {
    Pump();
    Sleep(10);
  }
  mouse.join();
  Pump();
  const std::size_t first = form_->Memo1->FirstVisibleLine();
  EXPECT_GT(first, 65535u);
  EXPECT_NEAR(static_cast<double>(first), kLines * 0.8, kLines * 0.05);
}

}  // namespace
}  // namespace lorvane::app

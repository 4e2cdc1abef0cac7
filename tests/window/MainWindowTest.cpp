// The main window at its design size: every control where the layout puts it,
// with its text, and the thank-you toggle.
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "base/Utf.h"

namespace lorvane::app {
namespace {

using forms::Rect;

constexpr char16_t kCaption[] = u"澄溪文件查询器1.0，磁盘文件定位（Search Files）极速扫描磁盘所有文件";

// One row of a layout table: a control found by its name, and its place measured from its parent's
// client area, not from the window's.
struct Expected {
  const char* name;
  Rect rect;             // width -1: as wide as its text
  const char16_t* text;  // null: not looked at
};

// The window as designed, before the thank-you panel is shown.
const std::vector<Expected> kDesign = {
    {"Panel1", {0, 0, 170, 720}, u""},       {"Splitter1", {170, 0, 3, 720}, u""},
    {"Panel2", {173, 0, 835, 720}, u""},     {"ListView1", {1, 1, 168, 666}, u""},
    {"Panel5", {1, 667, 168, 25}, u""},      {"Edit1", {1, 1, 35, 23}, u"D:\\"},
    {"Edit2", {36, 1, 131, 23}, u"*.*"},     {"Panel4", {1, 692, 168, 27}, u""},
    {"Search", {1, 1, 82, 25}, u"扫描Scan"}, {"Button1", {83, 1, 84, 25}, u"定位Seek"},
    {"Memo1", {1, 1, 833, 689}, u""},        {"Splitter2", {1, 690, 833, 2}, u""},
    {"Panel3", {1, 692, 833, 27}, u""},      {"Button2", {1, 1, 40, 25}, u"赏"},
    {"Label3", {41, 1, -1, 25}, u""},
};

// Inside the thank-you panel, once shown.
const std::vector<Expected> kThanks = {
    {"Panel6", {1, 516, 833, 174}, u""},
    {"Image2", {1, 1, 208, 172}, u""},
    {"Label1", {209, 1, 128, 172}, u"感谢您的鼓励；软件功能简单，请多包含。再次谢谢您的支持！！！"},
    {"Image1", {337, 1, 200, 172}, u""},
    {"Memo1", {1, 1, 833, 515}, nullptr},
};

// Compares each row with the live window. A name that doesn't exist makes Named throw, which ends
// the test, while a wrong place or text is only noted and the next row is still checked.
void ExpectLayout(MainWindowTest& test, const std::vector<Expected>& table) {
  for (const Expected& e : table) {
    SCOPED_TRACE(e.name);
    forms::Control& c = test.Named(e.name);
    Rect expected = e.rect;
    if (expected.width < 0) {
      // Text widths depend on the fonts of the machine, so the label is asked for its own. The
      // cast is to a reference: a row of width -1 for anything but a Label throws bad_cast.
      expected.width = dynamic_cast<forms::Label&>(c).TextWidth();
      EXPECT_GT(expected.width, 0);
    }
    EXPECT_EQ(RectInParent(c), expected);
    if (e.text != nullptr) {
      EXPECT_EQ(c.Text(), e.text);
    }
    EXPECT_TRUE(IsWindowVisible(c.Handle()));
  }
}

using DesignLayout = MainWindowTest;

// DesignLayout is the same fixture under a second name, which gives these tests a suite name of
// their own.
TEST_F(DesignLayout, EveryControlSitsWhereTheLayoutPutsIt) {
  // The table adds up to this size: 170 + 3 + 835 = 1008 across, and 1 + 666 + 25 + 27 + 1 = 720
  // down the left panel.
  EXPECT_EQ(ClientOf(form_->Handle()), (Rect{0, 0, 1008, 720}));
  EXPECT_EQ(forms::WindowText(form_->Handle()), kCaption);
  ExpectLayout(*this, kDesign);

  // The located-line label: three blanks, right edge at 832, growing left.
  const Rect label2 = RectInParent(*form_->Label2);
  EXPECT_EQ(form_->Label2->Text(), u"   ");
  // Panel3 is 833 wide and its bevel takes the last pixel, which leaves 832 for the right edge.
  EXPECT_EQ(label2.Right(), 832);
  EXPECT_EQ(label2.top, 1);
  EXPECT_EQ(label2.height, 25);
  EXPECT_EQ(label2.width, form_->Label2->TextWidth());

  // Visible() is what the control says of itself and IsWindowVisible what Windows says of its
  // window; the two must agree.
  EXPECT_FALSE(form_->Panel6->Visible());
  EXPECT_FALSE(IsWindowVisible(form_->Panel6->Handle()));
  EXPECT_TRUE(form_->Memo1->WordWrap());
}

TEST_F(DesignLayout, FontsAndColoursFollowTheLayout) {
  // Asks the window for the font it draws with, so a font that was set on the control but never
  // sent to its window would be noticed.
  const auto fontOf = [](const forms::Control& c) {
    LOGFONTW lf{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(c.Handle(), WM_GETFONT, 0, 0)), sizeof lf, &lf);
    return lf;
  };
  for (forms::Control* c : std::vector<forms::Control*>{form_->ListView1, form_->Edit1, form_->Edit2, form_->Memo1,
                                                        form_->Search, form_->Button2}) {
    SCOPED_TRACE(c->Name());
    const LOGFONTW lf = fontOf(*c);
    // A negative lfHeight gives the character height in pixels, without the internal leading.
    EXPECT_EQ(lf.lfHeight, -15);
    EXPECT_STREQ(lf.lfFaceName, L"Tahoma");
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);
  }
  EXPECT_EQ(form_->Label1->Font().height, -24);
  EXPECT_EQ(form_->Label1->Font().color, forms::Color::Rgb(0, 0, 255));
  EXPECT_EQ(form_->Label2->Font().color, forms::Color::Rgb(0, 128, 128));
  EXPECT_TRUE(form_->Label2->Font().bold);
  EXPECT_EQ(form_->Label3->Font().color, forms::Color::Rgb(128, 0, 0));
  EXPECT_EQ(form_->Button2->Font().color, forms::Color::Rgb(128, 0, 0));
  EXPECT_EQ(form_->BackgroundColor(), forms::Color::System(COLOR_BTNFACE));
  EXPECT_FALSE(form_->Image1->Picture().Empty());
  // These are the sizes of the pictures themselves, not of the controls: Image1 is only 200 wide
  // in the layout and Image2 only 172 high.
  EXPECT_EQ(form_->Image1->Picture().Width(), 446);
  EXPECT_EQ(form_->Image2->Picture().Height(), 455);
}

TEST_F(DesignLayout, ControlStylesMatchTheirKinds) {
  const auto style = [](const forms::Control& c) { return GetWindowLongPtrW(c.Handle(), GWL_STYLE); };
  // The view is a number held in several bits, not a flag, so it is masked out and compared whole.
  EXPECT_EQ(style(*form_->ListView1) & LVS_TYPEMASK, LVS_LIST);
  EXPECT_NE(style(*form_->ListView1) & LVS_SINGLESEL, 0);
  EXPECT_EQ(style(*form_->ListView1) & LVS_EDITLABELS, 0);
  EXPECT_NE(style(*form_->Edit1) & ES_READONLY, 0);
  EXPECT_EQ(style(*form_->Edit2) & ES_READONLY, 0);
  EXPECT_EQ(style(*form_->Edit2) & ES_MULTILINE, 0);
  const auto memo = style(*form_->Memo1);
  EXPECT_NE(memo & ES_MULTILINE, 0);
  EXPECT_NE(memo & ES_READONLY, 0);
  EXPECT_NE(memo & WS_VSCROLL, 0);
  EXPECT_NE(memo & WS_HSCROLL, 0);
  // The cast keeps the low 32 bits of the LRESULT, so the limit compares as an unsigned number.
  EXPECT_EQ(static_cast<DWORD>(SendMessageW(form_->Memo1->Handle(), EM_GETLIMITTEXT, 0, 0)), 0xFFFFFFFFu);
  for (forms::Control* b : std::vector<forms::Control*>{form_->Search, form_->Button1, form_->Button2}) {
    // BS_PUSHBUTTON is 0 and a default button has another type value, so this also shows that none
    // of the three is drawn as the default button.
    EXPECT_EQ(style(*b) & BS_TYPEMASK, BS_PUSHBUTTON) << b->Name();
  }
}

TEST_F(MainWindowTest, TheThankYouButtonShowsAndHidesThePanelAndNothingElse) {
  form_->Memo1->SetText(u"C:\\one\r\nC:\\two\\three\r\nC:\\four\r\n");
  // Select takes a start and a length, while Selection() gives a start and an end: (9, 3) is read
  // back as {9, 12}. The first line takes 8 characters with its line break, so the selection lies
  // in the second.
  form_->Memo1->Select(9, 3);
  form_->Label3->SetText(u"        C: 驱动器的文件数量为：3");
  form_->Label2->SetText(u"two   定位于: 2  行");
  // Measured after the texts are set, because the labels' widths follow their texts.
  const auto label2 = RectInParent(*form_->Label2);
  const auto label3 = RectInParent(*form_->Label3);

  SendMessageW(form_->Button2->Handle(), BM_CLICK, 0, 0);
  Pump();
  EXPECT_TRUE(form_->Panel6->Visible());
  // The memo makes room for the panel: 689 = 515 + 174, with the panel's top at 1 + 515 = 516 and
  // the splitter still at 690. The memo's text is left out of that table because this test has put
  // its own there.
  ExpectLayout(*this, kThanks);
  EXPECT_EQ(RectInParent(*form_->Splitter2), (Rect{1, 690, 833, 2}));

  // Run once with the panel shown and once with it hidden again, against the same saved
  // rectangles.
  const auto unchanged = [&] {
    EXPECT_EQ(form_->Memo1->Text(), u"C:\\one\r\nC:\\two\\three\r\nC:\\four\r\n");
    EXPECT_EQ(form_->Memo1->Selection(), (std::pair<std::size_t, std::size_t>{9, 12}));
    EXPECT_EQ(form_->Label3->Text(), u"        C: 驱动器的文件数量为：3");
    EXPECT_EQ(form_->Label2->Text(), u"two   定位于: 2  行");
    EXPECT_EQ(RectInParent(*form_->Label2), label2);
    EXPECT_EQ(RectInParent(*form_->Label3), label3);
  };
  unchanged();

  SendMessageW(form_->Button2->Handle(), BM_CLICK, 0, 0);
  Pump();
  EXPECT_FALSE(form_->Panel6->Visible());
  EXPECT_FALSE(IsWindowVisible(form_->Panel6->Handle()));
  // The memo gets back the whole height it gave up.
  EXPECT_EQ(RectInParent(*form_->Memo1), (Rect{1, 1, 833, 689}));
  unchanged();
}

}  // namespace
}  // namespace lorvane::app

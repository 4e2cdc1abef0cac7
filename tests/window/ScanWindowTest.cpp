// Scan, drive list and Locate in the real window, with real NTFS images
// behind the scanner: the reader's test volumes and the bundled sample.
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "MainWindowFixture.h"
#include "app/WindowTexts.h"
#include "base/Utf.h"
#include "forms/ErrorReport.h"
#include "platform/image/ImageVolumePlatform.h"
#include "platform/win32/ExecutablePath.h"
#include "platform/win32/SystemMessage.h"
#include "scanner/SystemErrorText.h"
#include "scanner/uSearchNTFS.h"

namespace lorvane::app {
namespace {

namespace fs = std::filesystem;

// The Linux folder of the test volumes, as this Windows process sees it.
fs::path VolumeFolder() {
  // A missing variable throws here, which SetUp passes on through Open, so the test fails before a
  // window is made.
  const char* folder = std::getenv("LORVANE_WINDOW_VOLUMES");
  if (folder == nullptr) {
    throw std::runtime_error("LORVANE_WINDOW_VOLUMES is not set");
  }
  // Wine by default shows the Unix root as drive Z:, so /tmp/volumes becomes Z:\tmp\volumes once
  // the slashes are turned.
  std::string windows = std::string("Z:") + folder;
  for (char& c : windows) {
    if (c == '/') c = '\\';
  }
  return fs::path(windows);
}

// A volume platform that refuses to open any volume, as Windows does for a
// user without the right to.
class RefusingOpen final : public scanner::VolumePlatform {
 public:
  explicit RefusingOpen(std::shared_ptr<scanner::VolumePlatform> inner) : inner_(std::move(inner)) {}
  // The volume information still comes from the wrapped platform; what is refused is the open and
  // the device requests.
  bool GetVolumeInformationW(const std::u16string& root, std::uint32_t* a, std::uint32_t* b,
                             std::span<char16_t> name) override {
    return inner_->GetVolumeInformationW(root, a, b, name);
  }
  scanner::Handle CreateFileW(const std::u16string&, std::uint32_t, std::uint32_t, std::uint32_t,
                              std::uint32_t) override {
    return scanner::kInvalidHandleValue;
  }
  bool DeviceIoControl(scanner::Handle, std::uint32_t, std::span<const std::byte>, std::span<std::byte>,
                       std::uint32_t&) override {
    return false;
  }
  bool CloseHandle(scanner::Handle) override { return true; }
  // This is the code behind each refusal. It is fixed, not taken from the wrapped platform, and
  // FormatMessageW hands it on there to be put into words.
  std::uint32_t GetLastError() override { return ERROR_ACCESS_DENIED; }
  std::u16string FormatMessageW(std::uint32_t code) override { return inner_->FormatMessageW(code); }
  void ShowMessage(std::u16string_view text) override { inner_->ShowMessage(text); }

 private:
  std::shared_ptr<scanner::VolumePlatform> inner_;
};

// The count label and the located-line label as the window must write them,
// spelled out here rather than made by the code under test.
std::u16string Digits(std::size_t number) {
  // std::to_string yields plain ASCII digits for an unsigned number, so widening char by char
  // loses nothing.
  const std::string digits = std::to_string(number);
  return {digits.begin(), digits.end()};
}
// CountLabel(u'F', 0) gives eight spaces and then "F: 驱动器的文件数量为：0".
std::u16string CountLabel(char16_t letter, std::size_t lines) {
  return u"        " + std::u16string(1, letter) + u": 驱动器的文件数量为：" + Digits(lines);
}
std::u16string LocatedLine(std::u16string_view text, std::size_t line) {
  return std::u16string(text) + u"   定位于: " + Digits(line) + u"  行";
}
// Lines of a pane's text: each ends in CR LF.
std::size_t LinesOf(std::u16string_view pane) {
  std::size_t lines = 0;
  // The search resumes two units on, past the CR LF just counted. Text after the last CR LF is not
  // counted: "a\r\nb" gives 1, and an empty pane gives 0.
  for (std::size_t at = pane.find(u"\r\n"); at != std::u16string_view::npos; at = pane.find(u"\r\n", at + 2)) {
    ++lines;
  }
  return lines;
}

// Each test gets a real, shown TForm1 whose volumes, drive list, program path and message box are
// replaced through WindowServices. What the window reports is collected in messages_, and
// exceptions that reach the application in errors_, so a test can check both after each action.
class ScanWindowTest : public ::testing::Test {
 protected:
  // D: the reader's basic volume, E: the bundled sample, F: a FAT volume,
  // G: a letter whose open is refused.
  void SetUp() override { Open(win32::ExecutablePath()); }

  // SetUp opens the usual window, and a test that needs another program path or refused opens
  // calls this again. The window from SetUp is then torn down first, but messages_ and errors_
  // keep what they hold.
  void Open(std::u16string executable, bool refuseOpens = false) {
    TearDown();
    const fs::path folder = VolumeFolder();
    auto images = std::make_shared<platform::image::ImageVolumePlatform>();
    images->MapDrive(u'D', folder / "basic.img");
    images->MapDrive(u'E', folder / "sample.img");
    images->MapDrive(u'F', folder / "fat.img");
    // G: shares E:'s image, so a refused open on it comes from RefusingOpen and not from the
    // volume's contents. With refuseOpens set, the other letters are refused too.
    images->MapDrive(u'G', folder / "sample.img");
    // H:, I: and J: are mapped but left out of the drive list below, so a test reaches them by
    // writing the letter into Edit1.
    images->MapDrive(u'H', folder / "no-boot.img");
    images->MapDrive(u'I', folder / "cut-before-mft.img");
    images->MapDrive(u'J', folder / "bad-records.img");
    // Messages from the volume platform and from the window's own showMessage land in the same
    // list, so a count of messages_ covers both ways.
    images->SetMessageHandler([this](std::u16string_view text) { messages_.emplace_back(text); });
    WindowServices services;
    // Both branches are converted to the same shared_ptr type, because the conditional operator
    // finds no common type for pointers to two sibling classes.
    services.volumes = refuseOpens ? std::shared_ptr<scanner::VolumePlatform>(std::make_shared<RefusingOpen>(images))
                                   : std::shared_ptr<scanner::VolumePlatform>(images);
    // The order fixes the row numbers the tests use: 0 is D:, 1 is E:, 2 is F: and 3 is G:.
    services.logicalDrives = [] { return std::vector<std::u16string>{u"D:\\", u"E:\\", u"F:\\", u"G:\\"}; };
    // The path is captured by value, since the window may call this long after Open's parameter is
    // gone.
    services.executablePath = [executable] { return executable; };
    services.showMessage = [this](std::u16string_view text) { messages_.emplace_back(text); };

    auto& app = forms::Application::Instance();
    app.Initialize();
    // The handler holds this fixture's address in an application object that outlives the test, so
    // TearDown has to take it off again.
    app.OnException = [this](const std::exception_ptr& failure) {
      errors_.push_back(forms::ErrorReportText(forms::FailureMessage(failure)));
    };
    form_ = std::make_unique<TForm1>(std::move(services));
    // The global is a plain pointer to what form_ owns. It is set before Create and Show so that
    // handlers running inside them can already use it.
    Form1 = form_.get();
    form_->Create();
    form_->Show();
    Pump();
  }

  void TearDown() override {
    // Open also calls this when no form exists yet, where resetting the empty form_ does nothing.
    // The global is cleared before the form is destroyed so that it does not dangle, and the
    // exception handler stays on until the form is gone.
    Form1 = nullptr;
    form_.reset();
    forms::Application::Instance().OnException = nullptr;
    Pump();
  }

  static void Pump() { forms::Application::Instance().ProcessMessages(); }

  // Sends the parent the WM_NOTIFY a common control would send, without any mouse input.
  // SendMessageW returns after the parent has handled it, so the header may live on the stack;
  // Pump then runs whatever was posted meanwhile.
  void Notify(forms::Control& control, UINT code) {
    NMHDR header{};
    header.hwndFrom = control.Handle();
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control.Handle()));
    header.code = code;
    SendMessageW(GetParent(control.Handle()), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    Pump();
  }
  void DoubleClickDrive(std::size_t index) {
    // The notification header names no row, so the row must be selected before it is sent.
    form_->ListView1->Select(index);
    Notify(*form_->ListView1, NM_DBLCLK);
  }
  void ClickDrive(std::size_t index) {
    form_->ListView1->Select(index);
    Notify(*form_->ListView1, NM_CLICK);
  }
  void Press(forms::Button& button) {
    // BM_CLICK is sent, not posted, so the click handler has finished when this returns.
    SendMessageW(button.Handle(), BM_CLICK, 0, 0);
    Pump();
  }
  void Locate(std::u16string_view text) {
    form_->Edit2->SetText(text);
    Press(*form_->Button1);
  }

  // What the pane must show for a drive: the scanner's listing over a fresh
  // reader, one line per path, as the listing file carries it.
  static std::u16string ExpectedPane(char16_t letter, const fs::path& image) {
    // A reader separate from the window's keeps the expected text independent of any state the
    // window's platform has.
    platform::image::ImageVolumePlatform images;
    images.MapDrive(letter, image);
    scanner::EntryList list;
    scanner::GetNtfsFileList(images, letter, list);
    std::u16string text;
    for (std::size_t i = 0; i < list.Count(); ++i) {
      // The trip through UTF-8 copies what the listing file does to a name: half of a surrogate
      // pair comes back as U+FFFD.
      text += FromUtf8(ToUtf8(list.Text(i)));
      text += u"\r\n";
    }
    // A bare CR or LF inside a name becomes CR LF here, so such a path takes two lines, as it does
    // in the pane.
    return forms::NormalizeLineBreaks(text);
  }

  fs::path ListingFileBesideProgram(char16_t letter) const {
    // The cast relies on wchar_t being 16 bits wide, as it is on Windows. The path is beside the
    // real test program, so it matches the window's file when Open was given
    // win32::ExecutablePath().
    return fs::path(
        std::wstring(reinterpret_cast<const wchar_t*>(ListingFilePath(win32::ExecutablePath(), letter).c_str())));
  }

  std::unique_ptr<TForm1> form_;
  std::vector<std::u16string> messages_;
  std::vector<std::u16string> errors_;
};

TEST_F(ScanWindowTest, FormCreateListsTheDrivesInTheSystemsOrder) {
  ASSERT_EQ(form_->ListView1->Count(), 4U);
  EXPECT_EQ(form_->ListView1->Caption(0), u"D:\\");
  EXPECT_EQ(form_->ListView1->Caption(3), u"G:\\");
}

TEST_F(ScanWindowTest, DoubleClickClearsThenScansTheDrive) {
  Locate(u"nothing here");  // leaves word wrap off; the pane is empty so nothing else
  form_->Label2->SetText(u"old located line");
  DoubleClickDrive(1);
  EXPECT_EQ(form_->Edit1->Text(), u"E:\\");
  const std::u16string expected = ExpectedPane(u'E', VolumeFolder() / "sample.img");
  EXPECT_EQ(form_->Memo1->Text(), expected);
  // Guards against two empty texts comparing equal above.
  ASSERT_GT(form_->Memo1->LineCount(), 200U);
  EXPECT_EQ(form_->Memo1->LineCount(), LinesOf(expected));
  EXPECT_EQ(form_->Label3->Text(), CountLabel(u'E', LinesOf(expected)));
  EXPECT_EQ(form_->Label2->Text(), u"");
  EXPECT_TRUE(form_->Search->Enabled());
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(errors_.empty());
  EXPECT_FALSE(fs::exists(ListingFileBesideProgram(u'E')));
}

TEST_F(ScanWindowTest, ClickChoosesADriveAndResetsThePaneAndLabels) {
  DoubleClickDrive(1);
  ASSERT_GT(form_->Memo1->LineCount(), 0U);
  form_->Label2->SetText(u"x   定位于: 3  行");
  ClickDrive(1);
  EXPECT_EQ(form_->Edit1->Text(), u"E:\\");
  EXPECT_EQ(form_->Memo1->Text(), u"");
  // After a click the count label names no drive and starts with four spaces, unlike the label
  // after a scan.
  EXPECT_EQ(form_->Label3->Text(), u"    文件数量为：0");
  EXPECT_EQ(form_->Label2->Text(), u"");

  // Nothing selected: neither handler does anything.
  ListView_SetItemState(form_->ListView1->Handle(), -1, 0, LVIS_SELECTED);
  // A marker text: a handler that acted without a selection would overwrite it.
  form_->Label3->SetText(u"kept");
  Notify(*form_->ListView1, NM_CLICK);
  Notify(*form_->ListView1, NM_DBLCLK);
  EXPECT_EQ(form_->Label3->Text(), u"kept");
  EXPECT_EQ(form_->Edit1->Text(), u"E:\\");
}

TEST_F(ScanWindowTest, ScanBeforeAnyClickListsDriveD) {
  Press(*form_->Search);
  const std::u16string expected = ExpectedPane(u'D', VolumeFolder() / "basic.img");
  EXPECT_EQ(form_->Memo1->Text(), expected);
  EXPECT_EQ(form_->Label3->Text(), CountLabel(u'D', LinesOf(expected)));
}

TEST_F(ScanWindowTest, NamesReachThePaneUnchangedAndCrOrLfSplitsALine) {
  Press(*form_->Search);  // drive D: the basic volume
  const std::u16string pane = form_->Memo1->Text();
  EXPECT_NE(pane.find(u"D:\\中文目录\\café.txt\r\n"), std::u16string::npos);
  EXPECT_NE(pane.find(u"D:\\中文目录\\smile-😀.txt\r\n"), std::u16string::npos);
  // The names on the volume end in half a surrogate pair, which UTF-8 cannot carry, so U+FFFD
  // stands in its place.
  EXPECT_NE(pane.find(u"D:\\hi-\uFFFD\r\n"), std::u16string::npos);
  EXPECT_NE(pane.find(u"D:\\lo-\uFFFD\r\n"), std::u16string::npos);
  EXPECT_NE(pane.find(u"D:\\cr\r\nname\r\n"), std::u16string::npos);
  EXPECT_NE(pane.find(u"D:\\lf\r\nname\r\n"), std::u16string::npos);
  // Each of the two split names counts twice.
  std::size_t lines = 0;
  for (std::size_t at = pane.find(u"\r\n"); at != std::u16string::npos; at = pane.find(u"\r\n", at + 2)) {
    ++lines;
  }
  EXPECT_EQ(form_->Memo1->LineCount(), lines);
}

TEST_F(ScanWindowTest, NotNtfsGivesAnEmptyPaneAndNoMessage) {
  DoubleClickDrive(2);
  EXPECT_EQ(form_->Memo1->Text(), u"");
  EXPECT_EQ(form_->Label3->Text(), u"        F: 驱动器的文件数量为：0");
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(form_->Search->Enabled());
}

TEST_F(ScanWindowTest, RefusedOpenShowsTheSystemsTextAndCountsNothing) {
  Open(win32::ExecutablePath(), /*refuseOpens=*/true);
  DoubleClickDrive(3);
  ASSERT_EQ(messages_.size(), 1U);
  EXPECT_EQ(messages_[0], u"Access is denied");
  EXPECT_EQ(form_->Memo1->Text(), u"");
  EXPECT_EQ(form_->Label3->Text(), u"        G: 驱动器的文件数量为：0");
}

TEST_F(ScanWindowTest, ListingFileOfTheSameNameIsReplacedAndGone) {
  const fs::path stale = ListingFileBesideProgram(u'E');
  // The temporary stream closes at the end of this statement, so the file is not held open when
  // the scan replaces it.
  std::ofstream(stale) << "stale content that is much longer than nothing\r\n";
  DoubleClickDrive(1);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_EQ(form_->Memo1->Text(), ExpectedPane(u'E', VolumeFolder() / "sample.img"));
}

TEST_F(ScanWindowTest, UnwritableFolderReportsCannotCreateFile) {
  // The program seems to live in a folder that does not exist.
  Open(u"C:\\no-such-folder-for-lorvane\\Lorvane.exe");
  // No drive has been chosen, so the scan is for D: and the error names D_drive.txt.
  Press(*form_->Search);
  ASSERT_EQ(errors_.size(), 1U);
  EXPECT_EQ(errors_[0], u"Cannot create file \"C:\\no-such-folder-for-lorvane\\D_drive.txt\". " +
                            scanner::TrimSystemMessage(win32::SystemMessage(ERROR_PATH_NOT_FOUND)) + u".");
  EXPECT_TRUE(form_->Search->Enabled());
  EXPECT_EQ(form_->Memo1->Text(), u"");
  EXPECT_EQ(form_->Label3->Text(), u"");
}

TEST_F(ScanWindowTest, FailedScanKeepsThePaneAndCountItHad) {
  DoubleClickDrive(1);
  const std::u16string pane = form_->Memo1->Text();
  const std::u16string count = form_->Label3->Text();
  // A folder where the listing file should go makes its creation fail.
  const fs::path blocker = ListingFileBesideProgram(u'E');
  fs::create_directory(blocker);
  // The Search button is used because a double click would clear the pane first, and there would
  // be nothing left to keep.
  Press(*form_->Search);
  // Removed before the checks, so a failed ASSERT cannot leave the folder to block later tests.
  fs::remove(blocker);
  ASSERT_EQ(errors_.size(), 1U);
  // rfind from position 0 finding 0 means "starts with"; the system's own wording after the path
  // is left open.
  EXPECT_EQ(errors_[0].rfind(u"Cannot create file \"" + ListingFilePath(win32::ExecutablePath(), u'E') + u"\". ", 0),
            0U);
  EXPECT_EQ(form_->Memo1->Text(), pane);
  EXPECT_EQ(form_->Label3->Text(), count);
  EXPECT_TRUE(form_->Search->Enabled());
}

// The pane refusing the listing: a WM_SETTEXT with any text answers FALSE.
// Notes whether the listing file was there at that moment.
LRESULT CALLBACK RefuseText(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  const auto* text = reinterpret_cast<const wchar_t*>(lParam);
  // lParam is read as text for WM_SETTEXT alone, since other messages use it for other things.
  // Empty text passes through, so the pane can still be cleared.
  if (message == WM_SETTEXT && text != nullptr && text[0] != L'\0') {
    auto* seen = reinterpret_cast<std::pair<fs::path, bool>*>(data);
    seen->second = fs::exists(seen->first);
    return FALSE;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

TEST_F(ScanWindowTest, FailureAfterTheListingFileWasMadeLeavesNoFileAndSearchEnabled) {
  DoubleClickDrive(1);
  const std::u16string count = form_->Label3->Text();
  std::pair<fs::path, bool> seen{ListingFileBesideProgram(u'E'), false};
  ASSERT_TRUE(SetWindowSubclass(form_->Memo1->Handle(), RefuseText, 77, reinterpret_cast<DWORD_PTR>(&seen)));
  Press(*form_->Search);
  // Taken off before the first ASSERT, which may leave the test and end the life of seen while the
  // subclass still points to it. Removal needs the same procedure and id, 77, as the installation.
  RemoveWindowSubclass(form_->Memo1->Handle(), RefuseText, 77);
  ASSERT_EQ(errors_.size(), 1U);
  EXPECT_EQ(errors_[0], u"Text exceeds memo capacity.");
  EXPECT_TRUE(seen.second) << "the listing file existed when the pane refused it";
  EXPECT_FALSE(fs::exists(seen.first));
  EXPECT_TRUE(form_->Search->Enabled());
  // The clearing went through and the listing was refused, so the pane is empty, while the count
  // label still shows the earlier scan.
  EXPECT_EQ(form_->Memo1->Text(), u"");
  EXPECT_EQ(form_->Label3->Text(), count);
  // And the next scan works as ever.
  Press(*form_->Search);
  EXPECT_EQ(form_->Memo1->Text(), ExpectedPane(u'E', VolumeFolder() / "sample.img"));
}

TEST_F(ScanWindowTest, LocateCases) {
  DoubleClickDrive(1);
  const std::u16string pane = form_->Memo1->Text();
  const std::size_t lines = form_->Memo1->LineCount();
  const std::u16string firstPath = pane.substr(0, pane.find(u"\r\n"));
  // The pane ends in CR LF, so the search starts one unit before that pair to find the one ahead
  // of it. For "ab\r\ncd\r\n", 8 units long, rfind from 5 finds 2; the last path starts at 4 and
  // is 8 - 2 - 4 = 2 units long.
  const std::size_t lastStart = pane.rfind(u"\r\n", pane.size() - 3) + 2;
  const std::u16string lastPath = pane.substr(lastStart, pane.size() - 2 - lastStart);
  // FindFirst counts positions from 1, while the offsets here count from 0.
  ASSERT_EQ(FindFirst(pane, lastPath), lastStart + 1) << "the last path must occur only on the last line";

  struct Case {
    std::u16string text;
    std::size_t line;  // 0: not found
    std::size_t start;
  };
  const Case cases[] = {
      {firstPath, 1, 0},
      {u":\\", 1, 1},
      {lastPath, lines, lastStart},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    // The second press must find the same place again: each search starts from the top, not from
    // the selection.
    for (int press = 0; press < 2; ++press) {
      Locate(c.text);
      EXPECT_EQ(form_->Memo1->Selection(), std::make_pair(c.start, c.start + c.text.size()));
      EXPECT_EQ(form_->Label2->Text(), LocatedLine(c.text, c.line));
      EXPECT_EQ(GetFocus(), form_->Memo1->Handle());
      EXPECT_EQ(form_->Edit2->Text(), c.text);
    }
  }
  EXPECT_FALSE(form_->Memo1->WordWrap());
  EXPECT_TRUE(messages_.empty());
  Locate(u":\\");
  EXPECT_EQ(form_->Label2->Text(), u":\\   定位于: 1  行");

  // Misses: a case-only match, an empty box, the initial "*.*".
  for (const std::u16string& miss : {std::u16string(u"d:\\"), std::u16string(), std::u16string(u"*.*")}) {
    // A miss must leave the label and selection of the last hit alone, so both are noted before
    // each try.
    const std::u16string label = form_->Label2->Text();
    const auto selection = form_->Memo1->Selection();
    messages_.clear();
    Locate(miss);
    ASSERT_EQ(messages_.size(), 1U);
    EXPECT_EQ(messages_[0], u"当前驱动器未发现您查找的文件！，请更换文件名后重试 !");
    EXPECT_EQ(form_->Edit2->Text(), u"");
    EXPECT_EQ(GetFocus(), form_->Edit2->Handle());
    EXPECT_EQ(form_->Label2->Text(), label);
    EXPECT_EQ(form_->Memo1->Selection(), selection);
  }
}

TEST_F(ScanWindowTest, LocateOnAnEmptyPaneOnlySwitchesWordWrapOff) {
  ASSERT_TRUE(form_->Memo1->WordWrap());
  Locate(u"anything");
  EXPECT_FALSE(form_->Memo1->WordWrap());
  EXPECT_TRUE(messages_.empty());
  // Unlike a miss in a filled pane, this leaves the searched text in its box and shows no message.
  EXPECT_EQ(form_->Edit2->Text(), u"anything");
  EXPECT_EQ(form_->Label2->Text(), u"   ");
}

TEST_F(ScanWindowTest, ASecondScanReplacesThePaneAndKeepsTheLocatedLine) {
  DoubleClickDrive(1);
  Locate(u":\\");
  const std::u16string located = form_->Label2->Text();
  // Search scans the drive again without the clearing a double click does, so the located line
  // stays.
  Press(*form_->Search);
  EXPECT_EQ(form_->Label2->Text(), located);
  EXPECT_EQ(form_->Memo1->Text(), ExpectedPane(u'E', VolumeFolder() / "sample.img"));
}

TEST_F(ScanWindowTest, DamagedVolumesListWhatCanBeReadAndTheWindowGoesOn) {
  struct Case {
    char16_t letter;
    const char* image;
    bool someLines;
    bool message;
  };
  const Case cases[] = {
      {u'H', "no-boot.img", false, false},        // not recognised: as for a FAT drive
      {u'I', "cut-before-mft.img", false, true},  // the journal's position cannot be read: the system's text
      {u'J', "bad-records.img", true, false},     // damaged records skipped, the rest listed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    messages_.clear();
    form_->Edit1->SetText(std::u16string(1, c.letter) + u":\\");
    Press(*form_->Search);
    const std::u16string expected = ExpectedPane(c.letter, VolumeFolder() / c.image);
    EXPECT_EQ(form_->Memo1->Text(), expected);
    // Checks the reader's own result as well, so that an empty pane matching an empty expectation
    // cannot pass for J:.
    EXPECT_EQ(!expected.empty(), c.someLines);
    EXPECT_EQ(form_->Label3->Text(), CountLabel(c.letter, LinesOf(expected)));
    EXPECT_EQ(messages_.size(), c.message ? 1U : 0U);
    if (c.message && !messages_.empty()) {
      // The wording is the system's, so the check is that there is some.
      EXPECT_FALSE(messages_[0].empty());
    }
    EXPECT_TRUE(errors_.empty());
    EXPECT_TRUE(form_->Search->Enabled());
    EXPECT_FALSE(fs::exists(ListingFileBesideProgram(c.letter)));
  }
  // Fewer lines than the undamaged volume, and the window still scans.
  const std::size_t damagedLines = form_->Memo1->LineCount();
  // J: is the last case, so this scans the damaged volume once more before D: takes its place.
  Press(*form_->Search);
  form_->Edit1->SetText(u"D:\\");
  Press(*form_->Search);
  EXPECT_GT(form_->Memo1->LineCount(), damagedLines);
}

}  // namespace
}  // namespace lorvane::app

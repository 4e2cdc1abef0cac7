/*
 * Runs the Win32 platform against the live system: real volumes, real handles and real message
 * boxes. The scanner tests put Recording between the scanner and the platform, so that the calls
 * and handles can be compared after the scan. The message box tests need a second thread, because
 * showing a box blocks the caller until someone answers it. BoxWatcher is that thread: it must
 * exist before the box is shown, and its findings are read after the box has closed.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/Utf.h"
#include "platform/win32/LogicalDrives.h"
#include "platform/win32/PlainMessageBox.h"
#include "platform/win32/SystemMessage.h"
#include "platform/win32/Win32VolumePlatform.h"
#include "scanner/SystemErrorText.h"
#include "scanner/uSearchNTFS.h"

namespace lorvane::win32 {
namespace {

// Passes every call to the real platform and notes the handles that came
// back from CreateFileW and went into CloseHandle.
class Recording final : public scanner::VolumePlatform {
 public:
  explicit Recording(scanner::VolumePlatform& real) : real_(real) {}
  std::vector<scanner::Handle> opened, closed;
  std::vector<std::string> calls;

  bool GetVolumeInformationW(const std::u16string& root, std::uint32_t* length, std::uint32_t* flags,
                             std::span<char16_t> name) override {
    // In these wrappers the call is noted before it is passed on, so that no allocation comes
    // between a failing system call and the GetLastError that asks about it.
    calls.push_back("GetVolumeInformationW");
    return real_.GetVolumeInformationW(root, length, flags, name);
  }
  scanner::Handle CreateFileW(const std::u16string& path, std::uint32_t access, std::uint32_t share,
                              std::uint32_t disposition, std::uint32_t attributes) override {
    calls.push_back("CreateFileW");
    const scanner::Handle handle = real_.CreateFileW(path, access, share, disposition, attributes);
    // A failed open leaves nothing to close, so opened holds just the handles that must turn up in
    // closed.
    if (handle != scanner::kInvalidHandleValue) {
      opened.push_back(handle);
    }
    return handle;
  }
  bool DeviceIoControl(scanner::Handle device, std::uint32_t code, std::span<const std::byte> in,
                       std::span<std::byte> out, std::uint32_t& bytesReturned) override {
    calls.push_back("DeviceIoControl");
    return real_.DeviceIoControl(device, code, in, out, bytesReturned);
  }
  bool CloseHandle(scanner::Handle handle) override {
    calls.push_back("CloseHandle");
    closed.push_back(handle);
    return real_.CloseHandle(handle);
  }
  std::uint32_t GetLastError() override { return real_.GetLastError(); }
  std::u16string FormatMessageW(std::uint32_t code) override { return real_.FormatMessageW(code); }
  void ShowMessage(std::u16string_view text) override { real_.ShowMessage(text); }

 private:
  scanner::VolumePlatform& real_;
};

// The system refuses to describe a handle that has been closed. Handle values can be reused, so
// ask soon after the close, before something else is opened.
bool HandleIsOpen(scanner::Handle handle) {
  DWORD flags = 0;
  return ::GetHandleInformation(reinterpret_cast<HANDLE>(handle), &flags) != FALSE;
}

// Wine's C: is NTFS to GetVolumeInformationW and opens as a volume, but
// refuses every change-journal request as not supported.
TEST(Win32VolumePlatform, WinesDriveCRefusesTheJournal) {
  std::vector<std::u16string> messages;
  Win32VolumePlatform real([&](std::u16string_view text) { messages.emplace_back(text); });
  Recording platform(real);
  scanner::EntryList list;

  EXPECT_FALSE(scanner::GetNtfsFileList(platform, u'C', list));

  EXPECT_EQ(list.Count(), 0U);
  ASSERT_EQ(messages.size(), 1U);
  // The expected text goes through the same lookup and trimming as the scanner's message, so the
  // test doesn't depend on the language of the system.
  const std::u16string expected = scanner::TrimSystemMessage(SystemMessage(ERROR_NOT_SUPPORTED));
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(ToUtf8(messages[0]), ToUtf8(expected));
  ASSERT_EQ(platform.opened.size(), 1U);
  // Equal vectors mean that each opened handle was closed exactly once, in the order of opening.
  EXPECT_EQ(platform.closed, platform.opened);
  EXPECT_FALSE(HandleIsOpen(platform.opened[0]));
}

TEST(Win32VolumePlatform, LetterWithoutADriveGivesFalseQuietly) {
  const std::vector<std::u16string> roots = LogicalDriveStrings();
  char16_t absent = 0;
  // Walks down from Y to D and stops at the first letter that has no root. With Y: taken and X:
  // free, absent becomes X. If none is free it stays 0 and the assertion below ends the test.
  for (char16_t letter = u'Y'; letter >= u'D' && absent == 0; --letter) {
    if (std::find(roots.begin(), roots.end(), std::u16string(1, letter) + u":\\") == roots.end()) {
      absent = letter;
    }
  }
  ASSERT_NE(absent, 0) << "every drive letter is taken";

  std::vector<std::u16string> messages;
  Win32VolumePlatform real([&](std::u16string_view text) { messages.emplace_back(text); });
  Recording platform(real);
  scanner::EntryList list;
  EXPECT_FALSE(scanner::GetNtfsFileList(platform, absent, list));
  EXPECT_EQ(list.Count(), 0U);
  EXPECT_TRUE(messages.empty());
  // The scan gives up at the first question, so no volume was opened and there is no handle to
  // close.
  EXPECT_EQ(platform.calls, std::vector<std::string>{"GetVolumeInformationW"});
}

TEST(Win32VolumePlatform, PassesTheValuesAsGiven) {
  Win32VolumePlatform platform([](std::u16string_view) {});
  // The file-system name of Wine's C: arrives zero-terminated in the buffer;
  // receivers left out stay out.
  std::array<char16_t, 260> name{};
  std::uint32_t length = 0;
  std::uint32_t flags = 0;
  ASSERT_TRUE(platform.GetVolumeInformationW(u"C:\\", &length, &flags, name));
  EXPECT_EQ(ToUtf8(std::u16string(name.data())), "NTFS");
  EXPECT_GT(length, 0U);
  EXPECT_TRUE(platform.GetVolumeInformationW(u"C:\\", nullptr, nullptr, name));

  // A file opened through the seam is a real handle that reads and closes.
  wchar_t path[MAX_PATH] = {};
  // The running program's own file is sure to exist and to be readable, so the open below doesn't
  // depend on a prepared file.
  ASSERT_NE(::GetModuleFileNameW(nullptr, path, MAX_PATH), 0U);
  const scanner::Handle file = platform.CreateFileW(std::u16string(reinterpret_cast<const char16_t*>(path)),
                                                    GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
  ASSERT_NE(file, scanner::kInvalidHandleValue);
  char head[2] = {};
  DWORD read = 0;
  ASSERT_TRUE(::ReadFile(reinterpret_cast<HANDLE>(file), head, 2, &read, nullptr));
  // Windows executables begin with these two letters, which shows that the handle really reads the
  // file asked for.
  EXPECT_EQ(std::string(head, 2), "MZ");
  EXPECT_TRUE(platform.CloseHandle(file));
  EXPECT_FALSE(HandleIsOpen(file));

  // A failed open reports the system's error through the seam.
  EXPECT_EQ(platform.CreateFileW(u"C:\\no such folder\\no such file", GENERIC_READ, 0, OPEN_EXISTING, 0),
            scanner::kInvalidHandleValue);
  // The folder itself is missing, so the system reports the path and not the file as not found.
  EXPECT_EQ(platform.GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(platform.FormatMessageW(ERROR_PATH_NOT_FOUND), SystemMessage(ERROR_PATH_NOT_FOUND));
}

// Finds the message box this process opens, reads it, and presses OK.
struct SeenBox {
  std::u16string title;
  std::u16string text;
  bool hasIcon = false;
  bool hasCancel = false;
  HWND owner = nullptr;
};

// Answers one box per object: Watch returns after the first box it handles, so a second box needs
// a new watcher. Create it before the call that shows the box, or that call waits with nobody to
// press OK.
class BoxWatcher {
 public:
  BoxWatcher() : thread_([this] { Watch(); }) {}
  BoxWatcher(const BoxWatcher&) = delete;
  BoxWatcher& operator=(const BoxWatcher&) = delete;
  // Joins on early exits too; destroying a std::thread that is still joinable would end the
  // program.
  ~BoxWatcher() { Stop(); }
  // Waits for the watcher, which has pressed OK if it found a box.
  SeenBox Seen() {
    // The join comes before the read, so the watcher's writes to seen_ are finished and visible
    // here without a lock.
    Stop();
    return seen_;
  }

 private:
  // Reads at most 511 characters and the closing zero; longer text is cut.
  static std::u16string Text(HWND window) {
    wchar_t buffer[512] = {};
    ::GetWindowTextW(window, buffer, 512);
    return std::u16string(reinterpret_cast<const char16_t*>(buffer));
  }

  void Stop() {
    // Ends the polling loop if no box has appeared. The joinable check lets the destructor call
    // this again after Seen.
    stop_ = true;
    if (thread_.joinable()) {
      thread_.join();
    }
  }

  void Watch() {
    // The deadline bounds the search for a box; it does not close a box that was never recognised.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!stop_ && std::chrono::steady_clock::now() < deadline) {
      HWND box = nullptr;
      // Passing the previous find back in continues the search after it, so dialogs of other
      // processes are stepped over. A box that is not visible yet is left for a later round, 20
      // milliseconds on.
      while ((box = ::FindWindowExW(nullptr, box, L"#32770", nullptr)) != nullptr) {
        DWORD process = 0;
        ::GetWindowThreadProcessId(box, &process);
        if (process == ::GetCurrentProcessId() && ::IsWindowVisible(box)) {
          seen_.title = Text(box);
          seen_.text = Text(::GetDlgItem(box, 0xFFFF));
          // The icon sits in a static control: id 0x14 on Windows, 0x440 on
          // Wine, present but holding no icon when the box has none.
          for (const int id : {0x14, 0x440}) {
            const HWND icon = ::GetDlgItem(box, id);
            seen_.hasIcon = seen_.hasIcon || (icon != nullptr && ::SendMessageW(icon, STM_GETICON, 0, 0) != 0);
          }
          seen_.hasCancel = ::GetDlgItem(box, IDCANCEL) != nullptr;
          // Everything is read before OK is posted, since the box and its controls disappear once
          // it is handled. Posting also spares this thread from waiting for the box to process the
          // click.
          seen_.owner = ::GetWindow(box, GW_OWNER);
          ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
          return;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  std::atomic<bool> stop_{false};
  SeenBox seen_;
  // Must stay the last member: members are initialised in the order of declaration, and Watch uses
  // stop_ and seen_ as soon as the thread starts.
  std::thread thread_;
};

TEST(PlainMessageBox, TextTitleNoIconOneButton) {
  BoxWatcher watcher;
  ShowPlainMessage(nullptr, u"Nothing found: 澄溪", u"Lorvane");
  const SeenBox seen = watcher.Seen();
  EXPECT_EQ(ToUtf8(seen.title), "Lorvane");
  EXPECT_EQ(ToUtf8(seen.text), "Nothing found: 澄溪");
  EXPECT_FALSE(seen.hasIcon);
  EXPECT_FALSE(seen.hasCancel);
}

TEST(PlainMessageBox, PlatformBoxIsOwnedByTheActiveWindowAndTitled) {
  const HWND window = ::CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                        nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  ::SetActiveWindow(window);
  // The platform has been given no owner, so the box below can find this window only by its being
  // the active one of this thread.
  ASSERT_EQ(::GetActiveWindow(), window);

  Win32VolumePlatform platform(u"Lorvane");
  {
    BoxWatcher watcher;
    platform.ShowMessage(u"The request is not supported");
    const SeenBox seen = watcher.Seen();
    EXPECT_EQ(ToUtf8(seen.title), "Lorvane");
    EXPECT_EQ(ToUtf8(seen.text), "The request is not supported");
    EXPECT_EQ(seen.owner, window);
  }
  // The same platform object shows both boxes, so the second must carry the title set in between.
  platform.SetTitle(u"Other");
  platform.SetOwner(nullptr);
  {
    BoxWatcher watcher;
    platform.ShowMessage(u"again");
    EXPECT_EQ(ToUtf8(watcher.Seen().title), "Other");
  }
  ::DestroyWindow(window);
}

}  // namespace
}  // namespace lorvane::win32

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Utf.h"
#include "platform/win32/ExecutablePath.h"
#include "platform/win32/LogicalDrives.h"
#include "platform/win32/SystemMessage.h"
#include "scanner/SystemErrorText.h"

namespace lorvane::win32 {
namespace {

TEST(SystemMessage, TextOfKnownCodesEndsWithALineBreakTheScannerTrims) {
  for (const long code : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_NOT_SUPPORTED, ERROR_INVALID_PARAMETER,
                          ERROR_BAD_EXE_FORMAT}) {
    const std::u16string text = SystemMessage(static_cast<std::uint32_t>(code));
    SCOPED_TRACE(ToUtf8(text));
    ASSERT_GE(text.size(), 3U) << code;
    EXPECT_EQ(text.substr(text.size() - 2), u"\r\n") << code;
    const std::u16string trimmed = scanner::TrimSystemMessage(text);
    ASSERT_FALSE(trimmed.empty()) << code;
    EXPECT_GT(trimmed.back(), u' ') << code;
    EXPECT_NE(trimmed.back(), u'.') << code;
    EXPECT_EQ(trimmed, text.substr(0, trimmed.size())) << code;
  }
}

TEST(SystemMessage, InsertsStayAsWritten) {
  // The message for a bad program file names the file through an insert;
  // with inserts ignored it comes back as "%1", and nothing is read
  // from arguments that were never passed.
  const std::u16string text = SystemMessage(ERROR_BAD_EXE_FORMAT);
  EXPECT_NE(text.find(u"%1"), std::u16string::npos) << ToUtf8(text);
}

TEST(SystemMessage, UnknownCodeHasNoText) { EXPECT_EQ(SystemMessage(0x2FFFFFFFU), u""); }

TEST(LogicalDrives, ListsWinesDrives) {
  const std::vector<std::u16string> roots = LogicalDriveStrings();
  EXPECT_NE(std::find(roots.begin(), roots.end(), u"C:\\"), roots.end());
  EXPECT_NE(std::find(roots.begin(), roots.end(), u"Z:\\"), roots.end());
  for (const std::u16string& root : roots) {
    ASSERT_EQ(root.size(), 3U) << ToUtf8(root);
    EXPECT_TRUE(root[0] >= u'A' && root[0] <= u'Z') << ToUtf8(root);
    EXPECT_EQ(root.substr(1), u":\\");
  }
  EXPECT_TRUE(std::is_sorted(roots.begin(), roots.end()));
}

TEST(LogicalDrives, SplitStopsAtTheEmptyString) {
  using namespace std::string_view_literals;
  struct Case {
    std::u16string_view buffer;
    std::vector<std::u16string> roots;
  };
  const Case cases[] = {
      {u"C:\\\0D:\\\0\0"sv, {u"C:\\", u"D:\\"}},
      {u"C:\\\0\0Z:\\\0\0"sv, {u"C:\\"}},     // nothing after the empty string counts
      {u"C:\\\0D:\\"sv, {u"C:\\", u"D:\\"}},  // the end of the buffer ends the list too
      {u"\0"sv, {}},
      {u""sv, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitDriveStrings(c.buffer), c.roots);
  }
}

TEST(ExecutablePath, IsTheFullPathOfThisProgram) {
  const std::u16string path = ExecutablePath();
  SCOPED_TRACE(ToUtf8(path));
  ASSERT_GT(path.size(), 3U);
  EXPECT_EQ(path.find(u'\0'), std::u16string::npos);
  const std::u16string suffix = u"\\platform_win32_tests.exe";
  ASSERT_GE(path.size(), suffix.size());
  EXPECT_EQ(path.substr(path.size() - suffix.size()), suffix);
  EXPECT_EQ(path[1], u':');
  // A full path: the system finds the file it names.
  const DWORD attributes = ::GetFileAttributesW(reinterpret_cast<const wchar_t*>(path.c_str()));
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0U);
}

// Paths longer than the first buffer (beyond MAX_PATH on long-path-aware
// systems) come back whole: the same growth, started from small buffers so
// that every boundary is crossed here.
TEST(ExecutablePath, GrowsTheBufferUntilThePathFits) {
  const std::u16string path = ExecutablePath();
  for (const std::size_t first : {std::size_t{1}, std::size_t{2}, std::size_t{7}, path.size() - 1, path.size(),
                                  path.size() + 1, path.size() * 2}) {
    EXPECT_EQ(ToUtf8(ExecutablePath(first)), ToUtf8(path)) << "first buffer of " << first << " characters";
  }
}

}  // namespace
}  // namespace lorvane::win32

/*
 * Checks the texts given for Windows error codes and the codes chosen for failed opens. The first
 * test pins the exact wording, closing line break included. The second sends each kind in its
 * table through WindowsErrorFor and then asks SystemMessage about the resulting code, so a kind
 * listed there must end in a message that can be shown.
 */
#include <gtest/gtest.h>

#include "platform/image/SystemMessages.h"
#include "scanner/WindowsConstants.h"

namespace lorvane::platform::image {
namespace {

TEST(SystemMessages, AreTheSystemsEnglishTexts) {
  EXPECT_EQ(SystemMessage(win::ERROR_FILE_NOT_FOUND), u"The system cannot find the file specified.\r\n");
  EXPECT_EQ(SystemMessage(win::ERROR_PATH_NOT_FOUND), u"The system cannot find the path specified.\r\n");
  EXPECT_EQ(SystemMessage(win::ERROR_ACCESS_DENIED), u"Access is denied.\r\n");
  EXPECT_EQ(SystemMessage(win::ERROR_HANDLE_EOF), u"Reached the end of the file.\r\n");
  EXPECT_EQ(SystemMessage(win::ERROR_DISK_CORRUPT), u"The disk structure is corrupted and unreadable.\r\n");
  // A code without a text gives an empty string, not a placeholder or an error.
  EXPECT_EQ(SystemMessage(0xDEADBEEF), u"");
}

TEST(SystemMessages, EveryOpenFailureHasACodeWithAText) {
  using Kind = ntfs::OsError::Kind;
  // Kinds may share a code: opening a directory reports the same access denied as a refused file.
  const std::pair<Kind, std::uint32_t> cases[] = {
      {Kind::kNotFound, win::ERROR_FILE_NOT_FOUND},
      {Kind::kPathNotFound, win::ERROR_PATH_NOT_FOUND},
      {Kind::kAccessDenied, win::ERROR_ACCESS_DENIED},
      {Kind::kIsDirectory, win::ERROR_ACCESS_DENIED},
      {Kind::kBusy, win::ERROR_SHARING_VIOLATION},
      {Kind::kTooManyOpen, kErrorTooManyOpenFiles},
      {Kind::kNoMemory, win::ERROR_NOT_ENOUGH_MEMORY},
      {Kind::kNotReady, win::ERROR_NOT_READY},
      {Kind::kIoError, kErrorIoDevice},
      {Kind::kNameTooLong, kErrorFilenameExcedRange},
      {Kind::kOther, kErrorGenFailure},
  };
  for (const auto& [kind, code] : cases) {
    EXPECT_EQ(WindowsErrorFor(kind), code) << static_cast<int>(kind);
    EXPECT_FALSE(SystemMessage(code).empty()) << code;
  }
}

}  // namespace
}  // namespace lorvane::platform::image

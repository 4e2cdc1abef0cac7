/*
 * Turns the reason a file could not be opened into a Windows error code, and a Windows error code
 * into its English text, from fixed data and without asking the system. Each code WindowsErrorFor
 * can return has a row in SystemMessage's table, so its result passed on there gives a text that
 * is not empty. Neither function keeps state between calls.
 */
#include "platform/image/SystemMessages.h"

#include <array>
#include <utility>

#include "scanner/WindowsConstants.h"

namespace lorvane::platform::image {

std::u16string SystemMessage(std::uint32_t code) {
  // The stated size must equal the number of rows. More rows would not compile, but with fewer the
  // leftover elements would hold code 0 and a null text, and a lookup of 0 would then build a
  // string from null.
  static constexpr std::array<std::pair<std::uint32_t, const char16_t*>, 20> kTexts{{
      {win::ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified.\r\n"},
      {win::ERROR_PATH_NOT_FOUND, u"The system cannot find the path specified.\r\n"},
      {kErrorTooManyOpenFiles, u"The system cannot open the file.\r\n"},
      {win::ERROR_ACCESS_DENIED, u"Access is denied.\r\n"},
      {win::ERROR_INVALID_HANDLE, u"The handle is invalid.\r\n"},
      {win::ERROR_NOT_ENOUGH_MEMORY, u"Not enough memory resources are available to process this command.\r\n"},
      {win::ERROR_NOT_READY, u"The device is not ready.\r\n"},
      {kErrorReadFault, u"The system cannot read from the specified device.\r\n"},
      {kErrorGenFailure, u"A device attached to the system is not functioning.\r\n"},
      {win::ERROR_SHARING_VIOLATION,
       u"The process cannot access the file because it is being used by another process.\r\n"},
      {win::ERROR_HANDLE_EOF, u"Reached the end of the file.\r\n"},
      {win::ERROR_INVALID_PARAMETER, u"The parameter is incorrect.\r\n"},
      {win::ERROR_INSUFFICIENT_BUFFER, u"The data area passed to a system call is too small.\r\n"},
      {win::ERROR_INVALID_NAME, u"The filename, directory name, or volume label syntax is incorrect.\r\n"},
      {kErrorFilenameExcedRange, u"The filename or extension is too long.\r\n"},
      {win::ERROR_UNRECOGNIZED_VOLUME,
       u"The volume does not contain a recognized file system.\r\nPlease make sure that all required file system "
       u"drivers are loaded and that the volume is not corrupted.\r\n"},
      {kErrorIoDevice, u"The request could not be performed because of an I/O device error.\r\n"},
      {win::ERROR_FILE_CORRUPT, u"The file or directory is corrupted and unreadable.\r\n"},
      {win::ERROR_DISK_CORRUPT, u"The disk structure is corrupted and unreadable.\r\n"},
      {win::ERROR_NOT_SUPPORTED, u"The request is not supported.\r\n"},
  }};
  // A linear search, so the rows need no order; if a code stood in two rows, the first would win.
  for (const auto& [known, text] : kTexts) {
    if (known == code) {
      return text;
    }
  }
  return {};
}

std::uint32_t WindowsErrorFor(ntfs::OsError::Kind kind) {
  using Kind = ntfs::OsError::Kind;
  switch (kind) {
    case Kind::kNotFound:
      return win::ERROR_FILE_NOT_FOUND;
    case Kind::kPathNotFound:
      return win::ERROR_PATH_NOT_FOUND;
    // Opening a directory as if it were a file is refused by Windows with access denied, so both
    // reasons share that code.
    case Kind::kAccessDenied:
    case Kind::kIsDirectory:
      return win::ERROR_ACCESS_DENIED;
    case Kind::kBusy:
      return win::ERROR_SHARING_VIOLATION;
    case Kind::kTooManyOpen:
      return kErrorTooManyOpenFiles;
    case Kind::kNoMemory:
      return win::ERROR_NOT_ENOUGH_MEMORY;
    case Kind::kNotReady:
      return win::ERROR_NOT_READY;
    case Kind::kIoError:
      return kErrorIoDevice;
    case Kind::kNameTooLong:
      return kErrorFilenameExcedRange;
    // Leaves the switch for the general failure below, which also catches a value outside the
    // enumeration. With no default label, a compiler can still warn when a new Kind has no case.
    case Kind::kOther:
      break;
  }
  return kErrorGenFailure;
}

}  // namespace lorvane::platform::image

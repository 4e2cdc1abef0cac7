#pragma once
// The one place that knows how the operating system reads a file or a block
// device: pread under POSIX, ReadFile at an offset under Windows.
#include <filesystem>
#include <memory>
#include <string>

#include "ntfs/ByteSource.h"

namespace lorvane::ntfs {

// Why a file could not be opened, in terms any caller can map onto its own
// error codes; text is the system's own wording.
struct OsError {
  enum class Kind {
    kNotFound,
    kPathNotFound,
    kAccessDenied,
    kIsDirectory,
    kBusy,
    kTooManyOpen,
    kNoMemory,
    kNotReady,
    kIoError,
    kNameTooLong,
    kOther
  };
  Kind kind = Kind::kOther;
  int nativeError = 0;
  std::string text;
};

// Opens path read-only. Returns nullptr and fills error when it cannot.
std::unique_ptr<ByteSource> OpenFileByteSource(const std::filesystem::path& path, OsError& error);

// The system's wording for an error a ByteSource reported.
std::string NativeErrorText(int nativeError);

}  // namespace lorvane::ntfs

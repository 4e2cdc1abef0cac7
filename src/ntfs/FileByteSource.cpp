/*
 * Opens a file or device read-only and serves it as a ByteSource, with one implementation for
 * Windows and one for POSIX. OpenFileByteSource either hands the open handle to a FileSource,
 * which closes it when destroyed, or returns null and fills an OsError using KindOf and
 * NativeErrorText. Each ReadAt passes its own offset to the system and loops until the buffer is
 * full, since one call may return less than was asked. When a read fails, the buffer may already
 * hold the pieces read before.
 */
#include "ntfs/FileByteSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lorvane::ntfs {
namespace {

#ifdef _WIN32

OsError::Kind KindOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
      return OsError::Kind::kNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return OsError::Kind::kPathNotFound;
    case ERROR_ACCESS_DENIED:
      return OsError::Kind::kAccessDenied;
    case ERROR_SHARING_VIOLATION:
      return OsError::Kind::kBusy;
    case ERROR_TOO_MANY_OPEN_FILES:
      return OsError::Kind::kTooManyOpen;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return OsError::Kind::kNoMemory;
    case ERROR_NOT_READY:
      return OsError::Kind::kNotReady;
    case ERROR_FILENAME_EXCED_RANGE:
      return OsError::Kind::kNameTooLong;
    default:
      return OsError::Kind::kOther;
  }
}

class FileSource final : public ByteSource {
 public:
  // Takes ownership of an open handle; copying is disabled so that it is closed once.
  explicit FileSource(HANDLE file) : file_(file) {}
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  ~FileSource() override { ::CloseHandle(file_); }

  ReadStatus ReadAt(std::uint64_t offset, std::span<std::byte> out) override {
    std::size_t done = 0;
    while (done < out.size()) {
      OVERLAPPED at{};
      // The sum cannot wrap: the first pass rejects an offset beyond the signed limit, and the cap
      // by room keeps later positions within it.
      const std::uint64_t position = offset + done;
      // Offsets are signed 64-bit numbers to the system: anything beyond lies
      // past the end of any file.
      if (position > static_cast<std::uint64_t>(std::numeric_limits<LONGLONG>::max())) {
        return ReadStatus::PastEnd();
      }
      // The system takes the offset in two halves: 0x123456789 becomes OffsetHigh 1 and Offset
      // 0x23456789.
      at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFU);
      at.OffsetHigh = static_cast<DWORD>(position >> 32);
      // Nor may a read end beyond that: the bytes there lie past any end.
      const std::uint64_t room = static_cast<std::uint64_t>(std::numeric_limits<LONGLONG>::max()) - position;
      // The count is a 32-bit DWORD, so a request is cut into pieces of at most 1 GiB; a 2.5 GiB
      // buffer takes at least three reads.
      const auto want = static_cast<DWORD>(std::min<std::uint64_t>({out.size() - done, 1U << 30, room}));
      // The loop condition leaves at least one byte to read, so a zero here can only come from
      // room: the position is at the very limit.
      if (want == 0) {
        return ReadStatus::PastEnd();
      }
      DWORD got = 0;
      if (!::ReadFile(file_, out.data() + done, want, &got, &at)) {
        const DWORD code = ::GetLastError();
        // With an explicit offset, a read starting at or past the end can fail with this code
        // instead of succeeding with 0 bytes; both are reported as kPastEnd.
        if (code == ERROR_HANDLE_EOF) {
          return ReadStatus::PastEnd();
        }
        return ReadStatus::Error(static_cast<int>(code));
      }
      if (got == 0) {
        return ReadStatus::PastEnd();
      }
      done += got;
    }
    return ReadStatus::Ok();
  }

 private:
  HANDLE file_;
};

#else

OsError::Kind KindOf(int code) {
  switch (code) {
    case ENOENT:
      return OsError::Kind::kNotFound;
    case ENOTDIR:
      return OsError::Kind::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return OsError::Kind::kAccessDenied;
    case EISDIR:
      return OsError::Kind::kIsDirectory;
    case EBUSY:
    case ETXTBSY:
      return OsError::Kind::kBusy;
    case EMFILE:
    case ENFILE:
      return OsError::Kind::kTooManyOpen;
    case ENOMEM:
      return OsError::Kind::kNoMemory;
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    // Not every POSIX system defines this code, hence the guard around the case.
    case ENOMEDIUM:
#endif
      return OsError::Kind::kNotReady;
    case EIO:
      return OsError::Kind::kIoError;
    case ENAMETOOLONG:
      return OsError::Kind::kNameTooLong;
    default:
      return OsError::Kind::kOther;
  }
}

class FileSource final : public ByteSource {
 public:
  explicit FileSource(int fd) : fd_(fd) {}
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  ~FileSource() override { ::close(fd_); }

  void WillNeed(std::uint64_t offset, std::uint64_t size) override {
    const auto most = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
    // The strict test keeps most - offset at 1 or more, and the clamp keeps the end of the range
    // within off_t. The result of the call is ignored because this is just a hint.
    if (offset < most) {
      ::posix_fadvise(fd_, static_cast<off_t>(offset), static_cast<off_t>(std::min(size, most - offset)),
                      POSIX_FADV_WILLNEED);
    }
  }

  ReadStatus ReadAt(std::uint64_t offset, std::span<std::byte> out) override {
    std::size_t done = 0;
    while (done < out.size()) {
      const std::uint64_t position = offset + done;
      if (position > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        return ReadStatus::PastEnd();
      }
      // A read may not end beyond that either (pread refuses it as invalid):
      // the bytes there lie past the end of any file.
      const std::uint64_t room = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) - position;
      const auto want =
          static_cast<std::size_t>(std::min<std::uint64_t>({out.size() - done, std::uint64_t{1} << 30, room}));
      if (want == 0) {
        return ReadStatus::PastEnd();
      }
      const ssize_t got = ::pread(fd_, out.data() + done, want, static_cast<off_t>(position));
      if (got < 0) {
        // A signal interrupted the call before any data came; done is unchanged, so the same range
        // is asked for again.
        if (errno == EINTR) {
          continue;
        }
        return ReadStatus::Error(errno);
      }
      // Zero bytes for a nonzero request means the end of the file. Without this return the loop
      // would never finish.
      if (got == 0) {
        return ReadStatus::PastEnd();
      }
      done += static_cast<std::size_t>(got);
    }
    return ReadStatus::Ok();
  }

 private:
  int fd_;
};

#endif

}  // namespace

#ifdef _WIN32

std::string NativeErrorText(int nativeError) {
  char* text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
  // through the pointer argument, hence the cast. The text is copied into result before LocalFree
  // releases it.
  const DWORD length =
      ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(nativeError), 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string result = length != 0 && text != nullptr ? std::string(text, length) : std::string();
  if (text != nullptr) {
    ::LocalFree(text);
  }
  // System messages end in a full stop and a line break: "Access is denied.\r\n" becomes "Access
  // is denied". The cast keeps bytes above 0x7F from comparing as negative and being trimmed where
  // char is signed.
  while (!result.empty() && (static_cast<unsigned char>(result.back()) <= ' ' || result.back() == '.')) {
    result.pop_back();
  }
  return result.empty() ? "error " + std::to_string(nativeError) : result;
}

std::unique_ptr<ByteSource> OpenFileByteSource(const std::filesystem::path& path, OsError& error) {
  // OPEN_EXISTING never creates a file. Sharing both reads and writes allows the open to succeed
  // while another program has the file or volume open for writing.
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // The code is fetched before anything else, since later system calls may replace it.
    const DWORD code = ::GetLastError();
    error = OsError{KindOf(code), static_cast<int>(code), NativeErrorText(static_cast<int>(code))};
    return nullptr;
  }
  return std::make_unique<FileSource>(file);
}

#else

std::string NativeErrorText(int nativeError) { return std::strerror(nativeError); }

std::unique_ptr<ByteSource> OpenFileByteSource(const std::filesystem::path& path, OsError& error) {
  int fd = -1;
  do {
    // O_CLOEXEC keeps the descriptor from leaking into programs this process starts.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // errno is saved at once because making the text may change it.
    const int code = errno;
    error = OsError{KindOf(code), code, NativeErrorText(code)};
    return nullptr;
  }
  // A directory opens fine for reading under POSIX but holds no volume.
  struct stat info {};
  // A failed fstat does not fail the open: info is looked at only when known is true, and
  // otherwise the file is treated as no directory.
  const bool known = ::fstat(fd, &info) == 0;
  if (known && S_ISDIR(info.st_mode)) {
    ::close(fd);
    // The open itself succeeded, so there is no errno to report and EISDIR is supplied here, after
    // the descriptor has been closed.
    error = OsError{OsError::Kind::kIsDirectory, EISDIR, NativeErrorText(EISDIR)};
    return nullptr;
  }
  // $MFT is read front to back in large pieces: ask for a larger read-ahead.
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  // From here the FileSource owns the descriptor; error is left untouched on success.
  return std::make_unique<FileSource>(fd);
}

#endif

}  // namespace lorvane::ntfs

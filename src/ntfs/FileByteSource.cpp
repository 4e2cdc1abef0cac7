#include "ntfs/FileByteSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lorvane::ntfs {
namespace {

// Views come from windows of the file mapped a large piece at a time, so that
// a walk over $MFT maps a few times, not once per chunk; small enough that the
// pages mapped at any time stay few, even in a 32-bit address space.
constexpr std::uint64_t kWindowBytes = 32U << 20;
// A multiple of every page size and of the Windows allocation granularity.
constexpr std::uint64_t kWindowAlign = 2U << 20;

// Where the next window starts and how long it is, for a view of size bytes
// at offset in a file of fileSize bytes; nullopt when it cannot be mapped.
struct WindowPlace {
  std::uint64_t start = 0;
  std::size_t length = 0;
};
std::optional<WindowPlace> PlaceWindow(std::uint64_t offset, std::size_t size, std::uint64_t fileSize) {
  const std::uint64_t start = offset - offset % kWindowAlign;
  const std::uint64_t needed = offset + size - start;  // offset + size <= fileSize
  const std::uint64_t length = std::min(std::max(needed, kWindowBytes), fileSize - start);
  if (length > std::numeric_limits<std::size_t>::max()) {
    return std::nullopt;
  }
  return WindowPlace{start, static_cast<std::size_t>(length)};
}

// One mapped window of the file: unmapped when the last view of it goes.
class Window {
 public:
  Window(void* base, std::uint64_t start, std::size_t length) : base_(base), start_(start), length_(length) {}
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window();

  [[nodiscard]] bool Covers(std::uint64_t offset, std::size_t size) const noexcept {
    return offset >= start_ && offset - start_ <= length_ && size <= length_ - (offset - start_);
  }
  [[nodiscard]] std::span<const std::byte> Bytes(std::uint64_t offset, std::size_t size) const noexcept {
    return {static_cast<const std::byte*>(base_) + (offset - start_), size};
  }

 private:
  void* base_;
  std::uint64_t start_;
  std::size_t length_;
};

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

Window::~Window() { ::UnmapViewOfFile(base_); }

class FileSource final : public ByteSource {
 public:
  // Views only of regular files: a device's read errors would come as
  // exceptions from mapped pages rather than as failed reads.
  FileSource(HANDLE file, std::optional<std::uint64_t> mappableSize) : file_(file), mappableSize_(mappableSize) {}
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  ~FileSource() override {
    window_.reset();
    if (mapping_ != nullptr) {
      ::CloseHandle(mapping_);
    }
    ::CloseHandle(file_);
  }

  ByteView View(std::uint64_t offset, std::size_t size) override {
    if (!mappableSize_ || size == 0 || offset > *mappableSize_ || size > *mappableSize_ - offset) {
      return {};
    }
    if (!window_ || !window_->Covers(offset, size)) {
      const auto place = PlaceWindow(offset, size, *mappableSize_);
      if (!place) {
        return {};
      }
      if (mapping_ == nullptr) {
        mapping_ = ::CreateFileMappingW(file_, nullptr, PAGE_READONLY, 0, 0, nullptr);
        if (mapping_ == nullptr) {
          mappableSize_.reset();
          return {};
        }
      }
      void* base = ::MapViewOfFile(mapping_, FILE_MAP_READ, static_cast<DWORD>(place->start >> 32),
                                   static_cast<DWORD>(place->start & 0xFFFFFFFFU), place->length);
      if (base == nullptr) {
        return {};
      }
      window_ = std::make_shared<Window>(base, place->start, place->length);
    }
    return {window_->Bytes(offset, size), window_};
  }

  ReadStatus ReadAt(std::uint64_t offset, std::span<std::byte> out) override {
    std::size_t done = 0;
    while (done < out.size()) {
      OVERLAPPED at{};
      const std::uint64_t position = offset + done;
      at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFU);
      at.OffsetHigh = static_cast<DWORD>(position >> 32);
      const auto want = static_cast<DWORD>(std::min<std::size_t>(out.size() - done, 1U << 30));
      DWORD got = 0;
      if (!::ReadFile(file_, out.data() + done, want, &got, &at)) {
        const DWORD code = ::GetLastError();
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
  std::optional<std::uint64_t> mappableSize_;
  HANDLE mapping_ = nullptr;
  std::shared_ptr<Window> window_;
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

Window::~Window() { ::munmap(base_, length_); }

class FileSource final : public ByteSource {
 public:
  // Views only of regular files: a device's read errors would come as
  // signals from mapped pages rather than as failed reads.
  FileSource(int fd, std::optional<std::uint64_t> mappableSize) : fd_(fd), mappableSize_(mappableSize) {}
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  ~FileSource() override { ::close(fd_); }

  ByteView View(std::uint64_t offset, std::size_t size) override {
    if (!mappableSize_ || size == 0 || offset > *mappableSize_ || size > *mappableSize_ - offset) {
      return {};
    }
    if (!window_ || !window_->Covers(offset, size)) {
      const auto place = PlaceWindow(offset, size, *mappableSize_);
      if (!place || place->start > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        return {};
      }
      void* base = ::mmap(nullptr, place->length, PROT_READ, MAP_SHARED, fd_, static_cast<off_t>(place->start));
      if (base == MAP_FAILED) {
        if (errno != ENOMEM) {
          mappableSize_.reset();  // this file cannot be mapped at all
        }
        return {};
      }
      window_ = std::make_shared<Window>(base, place->start, place->length);
    }
    return {window_->Bytes(offset, size), window_};
  }

  ReadStatus ReadAt(std::uint64_t offset, std::span<std::byte> out) override {
    std::size_t done = 0;
    while (done < out.size()) {
      const std::uint64_t position = offset + done;
      if (position > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        return ReadStatus::PastEnd();
      }
      const std::size_t want = std::min<std::size_t>(out.size() - done, std::size_t{1} << 30);
      const ssize_t got = ::pread(fd_, out.data() + done, want, static_cast<off_t>(position));
      if (got < 0) {
        if (errno == EINTR) {
          continue;
        }
        return ReadStatus::Error(errno);
      }
      if (got == 0) {
        return ReadStatus::PastEnd();
      }
      done += static_cast<std::size_t>(got);
    }
    return ReadStatus::Ok();
  }

 private:
  int fd_;
  std::optional<std::uint64_t> mappableSize_;
  std::shared_ptr<Window> window_;
};

#endif

}  // namespace

#ifdef _WIN32

std::string NativeErrorText(int nativeError) {
  char* text = nullptr;
  const DWORD length =
      ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(nativeError), 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string result = length != 0 && text != nullptr ? std::string(text, length) : std::string();
  if (text != nullptr) {
    ::LocalFree(text);
  }
  while (!result.empty() && (static_cast<unsigned char>(result.back()) <= ' ' || result.back() == '.')) {
    result.pop_back();
  }
  return result.empty() ? "error " + std::to_string(nativeError) : result;
}

std::unique_ptr<ByteSource> OpenFileByteSource(const std::filesystem::path& path, OsError& error) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    error = OsError{KindOf(code), static_cast<int>(code), NativeErrorText(static_cast<int>(code))};
    return nullptr;
  }
  // A disk file has a size; a volume or a device does not answer this call
  // the same way, and is read without views.
  std::optional<std::uint64_t> mappableSize;
  LARGE_INTEGER size{};
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(file) == FILE_TYPE_DISK && ::GetFileInformationByHandle(file, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && ::GetFileSizeEx(file, &size) && size.QuadPart > 0) {
    mappableSize = static_cast<std::uint64_t>(size.QuadPart);
  }
  return std::make_unique<FileSource>(file, mappableSize);
}

#else

std::string NativeErrorText(int nativeError) { return std::strerror(nativeError); }

std::unique_ptr<ByteSource> OpenFileByteSource(const std::filesystem::path& path, OsError& error) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int code = errno;
    error = OsError{KindOf(code), code, NativeErrorText(code)};
    return nullptr;
  }
  // A directory opens fine for reading under POSIX but holds no volume.
  struct stat info {};
  const bool known = ::fstat(fd, &info) == 0;
  if (known && S_ISDIR(info.st_mode)) {
    ::close(fd);
    error = OsError{OsError::Kind::kIsDirectory, EISDIR, NativeErrorText(EISDIR)};
    return nullptr;
  }
  std::optional<std::uint64_t> mappableSize;
  if (known && S_ISREG(info.st_mode) && info.st_size > 0) {
    mappableSize = static_cast<std::uint64_t>(info.st_size);
  }
  return std::make_unique<FileSource>(fd, mappableSize);
}

#endif

}  // namespace lorvane::ntfs

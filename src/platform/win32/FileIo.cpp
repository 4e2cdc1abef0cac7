/*
 * Writes and reads files through blocking Win32 calls, turning each failure into an exception.
 * Failures to open carry the path and the system's text, while later ones carry only a fixed text.
 * Both directions loop over pieces, because one call takes a DWORD count and may move fewer bytes
 * than asked.
 */
#include "platform/win32/FileIo.h"

#include <windows.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "base/Utf.h"
#include "platform/win32/SystemMessage.h"
#include "platform/win32/WideChars.h"
#include "scanner/SystemErrorText.h"

namespace lorvane::win32 {
namespace {

// The error code comes by value, read before the texts are built, since system calls made for them
// could change the thread's last error.
[[noreturn]] void ThrowFileError(const char* what, const std::u16string& path, DWORD error) {
  const std::u16string text = scanner::TrimSystemMessage(SystemMessage(error));
  throw std::runtime_error(std::string(what) + " \"" + ToUtf8(path) + "\". " + ToUtf8(text));
}

// Reads and writes go in pieces a DWORD can count.
constexpr std::size_t kPiece = std::size_t{1} << 30;

// Closes the file on each way out of ReadWholeFile, exceptions included; a copy would close the
// same handle twice.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) {
      ::CloseHandle(handle_);
    }
  }
  [[nodiscard]] HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

FileWriter::FileWriter(const std::u16string& path)
    : handle_(::CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)) {
  // A throw here skips the destructor, but there is no handle to close yet.
  if (handle_ == INVALID_HANDLE_VALUE) {
    ThrowFileError("Cannot create file", path, ::GetLastError());
  }
}

FileWriter::~FileWriter() { Close(); }

void FileWriter::Close() {
  if (handle_ != INVALID_HANDLE_VALUE) {
    ::CloseHandle(handle_);
    // Marks the writer closed, so that the destructor or a second Close does nothing and a later
    // Write of any bytes throws.
    handle_ = INVALID_HANDLE_VALUE;
  }
}

void FileWriter::Write(std::span<const std::byte> bytes) {
  while (!bytes.empty()) {
    if (handle_ == INVALID_HANDLE_VALUE) {
      throw std::runtime_error("Stream write error");
    }
    // 2.5 GiB goes out as pieces of 1, 1 and 0.5 GiB when each write is complete.
    const std::size_t piece = std::min(bytes.size(), kPiece);
    DWORD written = 0;
    if (!::WriteFile(handle_, bytes.data(), static_cast<DWORD>(piece), &written, nullptr) || written == 0) {
      throw std::runtime_error("Stream write error");
    }
    bytes = bytes.subspan(written);
  }
}

std::vector<std::byte> ReadWholeFile(const std::u16string& path) {
  const Handle file(
      ::CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.Get() == INVALID_HANDLE_VALUE) {
    ThrowFileError("Cannot open file", path, ::GetLastError());
  }
  LARGE_INTEGER size{};
  // The last test matters where size_t has 32 bits: a file of 4 GiB or more could not be held in
  // one vector.
  if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 ||
      static_cast<unsigned long long>(size.QuadPart) > std::numeric_limits<std::size_t>::max()) {
    throw std::runtime_error("Stream read error");
  }
  std::vector<std::byte> bytes(static_cast<std::size_t>(size.QuadPart));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t piece = std::min(bytes.size() - done, kPiece);
    DWORD read = 0;
    // Zero bytes before the expected size means the file ended early; without this test the loop
    // would never finish. An empty file skips the loop and gives an empty vector.
    if (!::ReadFile(file.Get(), bytes.data() + done, static_cast<DWORD>(piece), &read, nullptr) || read == 0) {
      throw std::runtime_error("Stream read error");
    }
    done += read;
  }
  return bytes;
}

bool DeleteFileAt(const std::u16string& path) { return ::DeleteFileW(Wide(path)) != 0; }

}  // namespace lorvane::win32

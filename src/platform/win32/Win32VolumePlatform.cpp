/*
 * Forwards the scanner's volume calls to the system, converting only between the scanner's types
 * and those of Windows. Failures come back as a false or invalid result, with the reason left in
 * the thread's last error, so GetLastError must be called on the same thread before another system
 * call replaces it. Messages take a separate path, to the sink if one is set and otherwise to a
 * box.
 */
#include "platform/win32/Win32VolumePlatform.h"

#include <limits>
#include <utility>

#include "platform/win32/PlainMessageBox.h"
#include "platform/win32/SystemMessage.h"
#include "platform/win32/WideChars.h"

namespace lorvane::win32 {
namespace {

HANDLE ToHandle(scanner::Handle handle) noexcept { return reinterpret_cast<HANDLE>(handle); }
scanner::Handle FromHandle(HANDLE handle) noexcept { return reinterpret_cast<scanner::Handle>(handle); }

// A narrower scanner handle would cut the value; at equal size INVALID_HANDLE_VALUE also survives
// the conversion both ways.
static_assert(sizeof(scanner::Handle) == sizeof(HANDLE));

// Buffer sizes travel as DWORD; a span larger than that cannot be described
// to the system and is refused rather than cut silently.
bool FitsDword(std::size_t size) noexcept { return size <= std::numeric_limits<DWORD>::max(); }

}  // namespace

Win32VolumePlatform::Win32VolumePlatform(std::u16string title) : title_(std::move(title)) {}

Win32VolumePlatform::Win32VolumePlatform(MessageSink showMessage) : sink_(std::move(showMessage)) {}

bool Win32VolumePlatform::GetVolumeInformationW(const std::u16string& rootPath, std::uint32_t* maximumComponentLength,
                                                std::uint32_t* fileSystemFlags, std::span<char16_t> fileSystemName) {
  // The refusal sets the last error itself, so the caller finds a reason just as after a failed
  // system call.
  if (!FitsDword(fileSystemName.size())) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  DWORD componentLength = 0;
  DWORD flags = 0;
  // An output the caller did not ask for goes to the system as null, and so does an empty name
  // buffer.
  const BOOL ok = ::GetVolumeInformationW(
      Wide(rootPath), nullptr, 0, nullptr, maximumComponentLength != nullptr ? &componentLength : nullptr,
      fileSystemFlags != nullptr ? &flags : nullptr, fileSystemName.empty() ? nullptr : Wide(fileSystemName.data()),
      static_cast<DWORD>(fileSystemName.size()));
  // The caller's variables are written only on success and keep their values after a failure.
  if (ok && maximumComponentLength != nullptr) {
    *maximumComponentLength = componentLength;
  }
  if (ok && fileSystemFlags != nullptr) {
    *fileSystemFlags = flags;
  }
  return ok != FALSE;
}

scanner::Handle Win32VolumePlatform::CreateFileW(const std::u16string& fileName, std::uint32_t desiredAccess,
                                                 std::uint32_t shareMode, std::uint32_t creationDisposition,
                                                 std::uint32_t flagsAndAttributes) {
  // Null security attributes make a handle that child processes do not inherit. A failed open
  // gives INVALID_HANDLE_VALUE, not zero.
  return FromHandle(::CreateFileW(Wide(fileName), desiredAccess, shareMode, nullptr, creationDisposition,
                                  flagsAndAttributes, nullptr));
}

bool Win32VolumePlatform::DeviceIoControl(scanner::Handle device, std::uint32_t ioControlCode,
                                          std::span<const std::byte> inBuffer, std::span<std::byte> outBuffer,
                                          std::uint32_t& bytesReturned) {
  // A refusal here leaves bytesReturned untouched, unlike a failure of the system call below.
  if (!FitsDword(inBuffer.size()) || !FitsDword(outBuffer.size())) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // The system takes a non-const input buffer but does not write to it.
  void* const in = inBuffer.empty() ? nullptr : const_cast<std::byte*>(inBuffer.data());
  void* const out = outBuffer.empty() ? nullptr : outBuffer.data();
  DWORD returned = 0;
  const BOOL ok = ::DeviceIoControl(ToHandle(device), ioControlCode, in, static_cast<DWORD>(inBuffer.size()), out,
                                    static_cast<DWORD>(outBuffer.size()), &returned, nullptr);
  // Copied on failure too: with ERROR_MORE_DATA the call fails, yet the count tells how much of
  // the output is filled.
  bytesReturned = returned;
  return ok != FALSE;
}

bool Win32VolumePlatform::CloseHandle(scanner::Handle object) { return ::CloseHandle(ToHandle(object)) != FALSE; }

std::uint32_t Win32VolumePlatform::GetLastError() { return ::GetLastError(); }

std::u16string Win32VolumePlatform::FormatMessageW(std::uint32_t messageId) { return SystemMessage(messageId); }

void Win32VolumePlatform::ShowMessage(std::u16string_view text) {
  // A sink takes precedence, and title_ and owner_ then play no part. An empty function given to
  // the constructor counts as no sink.
  if (sink_) {
    sink_(text);
    return;
  }
  // GetActiveWindow sees only the calling thread's windows; when it gives null, the box has no
  // owner and blocks no window.
  ShowPlainMessage(owner_ != nullptr ? owner_ : ::GetActiveWindow(), text, title_);
}

}  // namespace lorvane::win32

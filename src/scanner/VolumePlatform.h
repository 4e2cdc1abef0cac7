#pragma once
// The seam between the scanner and the operating system. Its operations are
// the Windows volume calls the scan makes, with Windows types replaced by
// fixed-width integers, UTF-16 strings and byte spans, so the scan runs
// unchanged over kernel32, over the raw NTFS reader, or over a test fake.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lorvane::scanner {

using Handle = std::uintptr_t;
inline constexpr Handle kInvalidHandleValue = ~Handle{0};

class VolumePlatform {
 public:
  VolumePlatform() = default;
  VolumePlatform(const VolumePlatform&) = delete;
  VolumePlatform& operator=(const VolumePlatform&) = delete;
  virtual ~VolumePlatform() = default;

  // Asks for the file-system name only: no volume-name buffer, no serial
  // number. fileSystemName receives a zero-terminated name. Nonzero on success.
  virtual bool GetVolumeInformationW(const std::u16string& rootPath, std::uint32_t* maximumComponentLength,
                                     std::uint32_t* fileSystemFlags, std::span<char16_t> fileSystemName) = 0;

  // No security attributes and no template. Returns kInvalidHandleValue with
  // the last error set on failure.
  virtual Handle CreateFileW(const std::u16string& fileName, std::uint32_t desiredAccess, std::uint32_t shareMode,
                             std::uint32_t creationDisposition, std::uint32_t flagsAndAttributes) = 0;

  // Synchronous (no overlapped structure). An empty span stands for a null
  // buffer of size 0. Nonzero on success, with bytesReturned set.
  virtual bool DeviceIoControl(Handle device, std::uint32_t ioControlCode, std::span<const std::byte> inBuffer,
                               std::span<std::byte> outBuffer, std::uint32_t& bytesReturned) = 0;

  virtual bool CloseHandle(Handle object) = 0;

  virtual std::uint32_t GetLastError() = 0;

  // The system's message table, inserts ignored, language chosen by the system.
  virtual std::u16string FormatMessageW(std::uint32_t messageId) = 0;

  // The plain message box: text, no icon, one OK button, the application's
  // title; returns when the user has closed it.
  virtual void ShowMessage(std::u16string_view text) = 0;
};

}  // namespace lorvane::scanner

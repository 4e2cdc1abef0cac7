#pragma once
// The scanner's platform seam over the real kernel32 calls. Every call passes
// the scanner's values through unchanged; messages go to the plain message
// box unless the owner of this object hands them elsewhere.
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "scanner/VolumePlatform.h"

namespace lorvane::win32 {

class Win32VolumePlatform final : public scanner::VolumePlatform {
 public:
  using MessageSink = std::function<void(std::u16string_view text)>;

  // Messages appear in the plain message box titled title, owned by the
  // window active on this thread when the box opens.
  explicit Win32VolumePlatform(std::u16string title);

  // Messages go to showMessage instead of a box.
  explicit Win32VolumePlatform(MessageSink showMessage);

  void SetTitle(std::u16string title) { title_ = std::move(title); }
  // A fixed owner for the box; null goes back to the active window.
  void SetOwner(HWND owner) noexcept { owner_ = owner; }

  bool GetVolumeInformationW(const std::u16string& rootPath, std::uint32_t* maximumComponentLength,
                             std::uint32_t* fileSystemFlags, std::span<char16_t> fileSystemName) override;
  scanner::Handle CreateFileW(const std::u16string& fileName, std::uint32_t desiredAccess, std::uint32_t shareMode,
                              std::uint32_t creationDisposition, std::uint32_t flagsAndAttributes) override;
  bool DeviceIoControl(scanner::Handle device, std::uint32_t ioControlCode, std::span<const std::byte> inBuffer,
                       std::span<std::byte> outBuffer, std::uint32_t& bytesReturned) override;
  bool CloseHandle(scanner::Handle object) override;
  std::uint32_t GetLastError() override;
  std::u16string FormatMessageW(std::uint32_t messageId) override;
  void ShowMessage(std::u16string_view text) override;

 private:
  std::u16string title_;
  HWND owner_ = nullptr;
  MessageSink sink_;
};

}  // namespace lorvane::win32

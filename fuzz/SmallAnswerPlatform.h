#pragma once
// Passes every call through to the image seam, but gives each enumeration
// request an answer buffer only a little larger than the largest record, so
// that a scan of even a small volume goes on over many answers, each
// starting where the one before it ended.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/image/ImageVolumePlatform.h"
#include "scanner/WindowsConstants.h"

namespace lorvane::fuzz {

// The answer's head and the largest record (a 255-unit name) fit always.
inline constexpr std::size_t kSmallestAnswer = 8 + ((60 + 2 * 255 + 7) & ~std::size_t{7});

class SmallAnswerPlatform final : public scanner::VolumePlatform {
 public:
  // answerBytes is raised to kSmallestAnswer when below it.
  SmallAnswerPlatform(platform::image::ImageVolumePlatform& inner, std::size_t answerBytes)
      : inner_(inner), answerBytes_(std::max(answerBytes, kSmallestAnswer)) {}

  std::size_t answers = 0;  // enumeration answers given with records

  bool GetVolumeInformationW(const std::u16string& rootPath, std::uint32_t* maximumComponentLength,
                             std::uint32_t* fileSystemFlags, std::span<char16_t> fileSystemName) override {
    return inner_.GetVolumeInformationW(rootPath, maximumComponentLength, fileSystemFlags, fileSystemName);
  }
  scanner::Handle CreateFileW(const std::u16string& fileName, std::uint32_t desiredAccess, std::uint32_t shareMode,
                              std::uint32_t creationDisposition, std::uint32_t flagsAndAttributes) override {
    return inner_.CreateFileW(fileName, desiredAccess, shareMode, creationDisposition, flagsAndAttributes);
  }
  bool DeviceIoControl(scanner::Handle device, std::uint32_t ioControlCode, std::span<const std::byte> inBuffer,
                       std::span<std::byte> outBuffer, std::uint32_t& bytesReturned) override {
    if (ioControlCode != win::FSCTL_ENUM_USN_DATA) {
      return inner_.DeviceIoControl(device, ioControlCode, inBuffer, outBuffer, bytesReturned);
    }
    const bool ok = inner_.DeviceIoControl(device, ioControlCode, inBuffer,
                                           outBuffer.first(std::min(outBuffer.size(), answerBytes_)), bytesReturned);
    answers += ok ? 1 : 0;
    return ok;
  }
  bool CloseHandle(scanner::Handle object) override { return inner_.CloseHandle(object); }
  std::uint32_t GetLastError() override { return inner_.GetLastError(); }
  std::u16string FormatMessageW(std::uint32_t messageId) override { return inner_.FormatMessageW(messageId); }
  void ShowMessage(std::u16string_view text) override { inner_.ShowMessage(text); }

 private:
  platform::image::ImageVolumePlatform& inner_;
  std::size_t answerBytes_;
};

}  // namespace lorvane::fuzz

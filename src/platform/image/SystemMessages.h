#pragma once
// The Windows system messages for the error codes the image platform sets,
// in the system's English wording, and the code for each reason a file could
// not be opened.
#include <cstdint>
#include <string>

#include "ntfs/FileByteSource.h"

namespace lorvane::platform::image {

// Codes beyond those the scanner itself tells apart.
inline constexpr std::uint32_t kErrorTooManyOpenFiles = 4;
inline constexpr std::uint32_t kErrorReadFault = 30;
inline constexpr std::uint32_t kErrorGenFailure = 31;
inline constexpr std::uint32_t kErrorFilenameExcedRange = 206;
inline constexpr std::uint32_t kErrorIoDevice = 1117;

// The message-table text, ending in CR LF as FormatMessageW gives it; empty
// for a code the table does not hold (FormatMessageW fails then).
std::u16string SystemMessage(std::uint32_t code);

std::uint32_t WindowsErrorFor(ntfs::OsError::Kind kind);

}  // namespace lorvane::platform::image

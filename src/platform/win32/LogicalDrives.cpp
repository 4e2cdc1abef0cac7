#include "platform/win32/LogicalDrives.h"

#include <windows.h>

#include "platform/win32/WideChars.h"

namespace lorvane::win32 {

std::vector<std::u16string> SplitDriveStrings(std::u16string_view buffer) {
  std::vector<std::u16string> roots;
  while (!buffer.empty() && buffer.front() != u'\0') {
    const std::size_t end = buffer.find(u'\0');
    roots.emplace_back(buffer.substr(0, end));
    if (end == std::u16string_view::npos) {
      break;
    }
    buffer.remove_prefix(end + 1);
  }
  return roots;
}

std::vector<std::u16string> LogicalDriveStrings() {
  // A drive mounted between asking the length and filling the buffer makes
  // the list longer than asked for; ask again a few times before giving up.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD needed = ::GetLogicalDriveStringsW(0, nullptr);
    if (needed == 0) {
      return {};
    }
    std::u16string buffer(needed, u'\0');
    const DWORD length = ::GetLogicalDriveStringsW(needed, Wide(buffer.data()));
    if (length == 0) {
      return {};
    }
    if (length < needed) {
      buffer.resize(length);
      return SplitDriveStrings(buffer);
    }
  }
  return {};
}

}  // namespace lorvane::win32

#include "platform/win32/ExecutablePath.h"

#include <windows.h>

#include <algorithm>
#include <system_error>

#include "base/ApplicationTitle.h"
#include "platform/win32/SystemLowerCase.h"
#include "platform/win32/WideChars.h"

namespace lorvane::win32 {

std::u16string ExecutablePath() { return ExecutablePath(MAX_PATH); }

std::u16string ExecutablePath(std::size_t firstBufferChars) {
  // Long-path-aware systems can report paths beyond MAX_PATH, up to the
  // 32,767 characters of an extended-length path.
  constexpr DWORD kLongest = 32768;
  std::u16string path(std::clamp<std::size_t>(firstBufferChars, 1, kLongest), u'\0');
  for (;;) {
    const auto size = static_cast<DWORD>(path.size());
    const DWORD length = ::GetModuleFileNameW(nullptr, Wide(path.data()), size);
    if (length == 0) {
      throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), "GetModuleFileNameW");
    }
    // A cut-off path fills the whole buffer (with or without its terminator,
    // depending on the system's version).
    if (length < size) {
      path.resize(length);
      return path;
    }
    if (size >= kLongest) {
      throw std::system_error(static_cast<int>(ERROR_INSUFFICIENT_BUFFER), std::system_category(),
                              "GetModuleFileNameW");
    }
    path.resize(std::min<std::size_t>(std::size_t{size} * 2, kLongest));
  }
}

std::u16string ApplicationTitle() { return ApplicationTitleFromPath(ExecutablePath(), SystemLowerCase); }

}  // namespace lorvane::win32

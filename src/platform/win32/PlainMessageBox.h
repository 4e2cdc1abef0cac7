#pragma once
#include <windows.h>

#include <string_view>

namespace lorvane::win32 {

// The plain message box: text, no icon, one OK button, titled title, owned
// by owner (none when null). Returns when the user has closed it.
void ShowPlainMessage(HWND owner, std::u16string_view text, std::u16string_view title);

}  // namespace lorvane::win32

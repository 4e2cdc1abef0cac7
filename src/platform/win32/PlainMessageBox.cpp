/*
 * Copies both views before calling MessageBoxW, because it needs zero-terminated strings and a
 * view need not end in a zero.
 */
#include "platform/win32/PlainMessageBox.h"

#include <string>

#include "platform/win32/WideChars.h"

namespace lorvane::win32 {

void ShowPlainMessage(HWND owner, std::u16string_view text, std::u16string_view title) {
  const std::u16string terminatedText(text);
  const std::u16string terminatedTitle(title);
  ::MessageBoxW(owner, Wide(terminatedText), Wide(terminatedTitle), MB_OK);
}

}  // namespace lorvane::win32

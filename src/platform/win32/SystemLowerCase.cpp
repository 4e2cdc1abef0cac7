/*
 * Lower-cases a copy in place by its length, so zeros inside the text do not end the work early.
 */
#include "platform/win32/SystemLowerCase.h"

#include <windows.h>

#include "platform/win32/WideChars.h"

namespace lorvane::win32 {

std::u16string SystemLowerCase(std::u16string_view text) {
  std::u16string lower(text);
  if (!lower.empty()) {
    ::CharLowerBuffW(Wide(lower.data()), static_cast<DWORD>(lower.size()));
  }
  return lower;
}

}  // namespace lorvane::win32

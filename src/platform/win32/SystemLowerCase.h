#pragma once
// Lower case as the system makes it.
#include <string>
#include <string_view>

namespace lorvane::win32 {

// The text lower-cased by CharLowerBuffW, the user-interface lower case that
// window titles are made with; code points it knows no lower case for, and
// unpaired surrogates, stay as they are.
std::u16string SystemLowerCase(std::u16string_view text);

}  // namespace lorvane::win32

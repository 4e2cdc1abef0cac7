#pragma once
#include <string>

namespace lorvane::win32 {

// The full path of the running program's executable, however long it is.
// Throws std::system_error when the system cannot tell it.
std::u16string ExecutablePath();

// The application title derived from ExecutablePath().
std::u16string ApplicationTitle();

}  // namespace lorvane::win32

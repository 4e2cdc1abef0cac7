#pragma once
#include <cstddef>
#include <string>

namespace lorvane::win32 {

// The full path of the running program's executable, however long it is.
// Throws std::system_error when the system cannot tell it.
std::u16string ExecutablePath();

// The same, asking first with a buffer of firstBufferChars characters (at
// least 1); lets tests cross every growth boundary with short paths.
std::u16string ExecutablePath(std::size_t firstBufferChars);

// The application title derived from ExecutablePath().
std::u16string ApplicationTitle();

}  // namespace lorvane::win32

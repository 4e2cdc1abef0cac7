#pragma once
// Names and times as The Sleuth Kit's body file prints them.
#include <cstdint>
#include <string>
#include <string_view>

namespace lorvane::timeline {

// Appends a name as fls prints it: converted as TSK's lenient UTF-16 to
// UTF-8 converter does ([T] a lone low surrogate, or a high one followed by
// anything but a low one, becomes '^' and takes the next unit with it; a
// high surrogate at the end ends the name), cut at the first NUL, as a C
// string is, and with the bytes 0x01 to 0x1F printed as '^'.
void AppendTskName(std::u16string_view name, std::string& out);

// A file time as the body file's whole seconds since 1970: [T] truncated;
// [D] 0 for a time before 1970 or one past what 32 bits hold (as current
// TSK prints it; 4.11.1 wraps it).
std::uint32_t BodyTime(std::uint64_t fileTime);

}  // namespace lorvane::timeline

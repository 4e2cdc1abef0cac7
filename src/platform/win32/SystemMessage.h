#pragma once
#include <cstdint>
#include <string>

namespace lorvane::win32 {

// The system's message-table text for an error code, as the system gives it
// (line break at the end included), inserts left as they are, in the
// language the system chooses. Empty when the system has no text for it.
std::u16string SystemMessage(std::uint32_t code);

}  // namespace lorvane::win32

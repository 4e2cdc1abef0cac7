#pragma once
#include <string>
#include <string_view>

namespace lorvane::scanner {

// The system's message for an error with the line breaks, blanks and full
// stops that message tables end their texts with taken off the end.
std::u16string TrimSystemMessage(std::u16string_view message);

}  // namespace lorvane::scanner

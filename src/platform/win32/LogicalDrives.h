#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace lorvane::win32 {

// The root of every logical drive ("C:\", "D:\", ...) in the system's order;
// none when the system cannot list them.
std::vector<std::u16string> LogicalDriveStrings();

// Splits the system's list of drive roots: strings ended by a zero, the list
// ended by an empty one (or by the end of the buffer).
std::vector<std::u16string> SplitDriveStrings(std::u16string_view buffer);

}  // namespace lorvane::win32

#pragma once
// Bit sets written as the names Windows' headers give their bits.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lorvane {

struct FlagName {
  std::uint32_t bit;
  std::string_view name;
};

// Appends the names of the bits set in value, in the order of names,
// joined by '|'; bits no name covers follow as one hexadecimal number
// (0x...). Appends nothing for 0.
void AppendFlagNames(std::uint32_t value, std::span<const FlagName> names, std::string& out);

// FILE_ATTRIBUTE_* without the prefix, as $STANDARD_INFORMATION and the
// change journal store them.
std::span<const FlagName> FileAttributeNames();

}  // namespace lorvane

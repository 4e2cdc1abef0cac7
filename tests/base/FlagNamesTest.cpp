/*
 * Checks how a flag value becomes text: names joined by a bar, then one hex number for the bits
 * left over, so 0x30000026 gives three names for 0x26 and then 0x30000000.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/FlagNames.h"

namespace lorvane {
namespace {

TEST(FlagNames, NamesInTableOrderThenUnknownBitsInHex) {
  struct Case {
    std::uint32_t value;
    const char* text;
  };
  const Case cases[] = {
      {0, ""},
      {0x20, "ARCHIVE"},
      {0x23, "READONLY|HIDDEN|ARCHIVE"},
      {0x10000000, "0x10000000"},
      {0x30000026, "HIDDEN|SYSTEM|ARCHIVE|0x30000000"},
      {0x00440000, "RECALL_ON_OPEN|RECALL_ON_DATA_ACCESS"},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendFlagNames(c.value, FileAttributeNames(), out);
    EXPECT_EQ(out, c.text) << std::hex << c.value;
  }
}

}  // namespace
}  // namespace lorvane

/*
 * Checks against a table of messages that trimming cuts at the end only.
 */
#include <gtest/gtest.h>

#include "scanner/SystemErrorText.h"

namespace lorvane::scanner {
namespace {

TEST(TrimSystemMessage, TakesTrailingBlanksControlsAndFullStopsOff) {
  struct Case {
    std::u16string in, out;
  };
  // The last row passes its length, 4, because a string built from the bare literal would stop
  // before the NUL.
  const Case cases[] = {
      {u"Access is denied.\r\n", u"Access is denied"},
      {u"拒绝访问。\r\n", u"拒绝访问。"},  // only the ASCII full stop counts
      {u"Done. . .\t \x01", u"Done"},
      {u"v1.2 failed", u"v1.2 failed"},
      {u"...  ", u""},
      {u"", u""},
      {u"  leading kept", u"  leading kept"},
      {std::u16string(u"nul\0", 4), u"nul"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrimSystemMessage(c.in), c.out);
  }
}

}  // namespace
}  // namespace lorvane::scanner

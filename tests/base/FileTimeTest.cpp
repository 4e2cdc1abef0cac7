/*
 * Checks the conversion of file times, counted in 100-nanosecond ticks since 1601, to ISO text:
 * the exact text for values in range and an empty result for those that have none.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/FileTime.h"

namespace lorvane {
namespace {

TEST(FileTime, IsoTextWithAllSevenDigits) {
  struct Case {
    std::uint64_t ticks;
    const char* text;
  };
  const Case cases[] = {
      {1, "1601-01-01T00:00:00.0000001Z"},
      {116444736000000000ULL, "1970-01-01T00:00:00.0000000Z"},
      {128930300971234567ULL, "2009-07-25T21:14:57.1234567Z"},
      {2650467743999999999ULL, "9999-12-31T23:59:59.9999999Z"},
      // 2000-02-29 (a leap day of a century year), the last tick of the day.
      {125963423999999999ULL, "2000-02-29T23:59:59.9999999Z"},
  };
  for (const auto& c : cases) {
    // The x already in the string shows that the function appends; text that replaced it would
    // fail the comparison.
    std::string out = "x";
    AppendIsoFileTime(c.ticks, out);
    EXPECT_EQ(out, std::string("x") + c.text) << c.ticks;
  }
}

TEST(FileTime, ZeroAndPastYear9999AppendNothing) {
  for (const std::uint64_t ticks :
       {std::uint64_t{0}, std::uint64_t{2650467744000000000ULL}, std::uint64_t{UINT64_MAX}}) {
    std::string out;
    AppendIsoFileTime(ticks, out);
    EXPECT_EQ(out, "") << ticks;
  }
}

}  // namespace
}  // namespace lorvane

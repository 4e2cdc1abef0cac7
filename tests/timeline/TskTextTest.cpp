/*
 * Runs two conversions over tables of inputs and expected results: UTF-16 file names to the bytes
 * fls prints, and Windows file times to the seconds of a body file. A failing row is named by its
 * label or its file time.
 */
#include <gtest/gtest.h>

#include "base/FileTime.h"
#include "timeline/TskText.h"

namespace lorvane::timeline {
namespace {

// Names as fls prints them: TSK's lenient converter, cut at NUL, controls as ^.
TEST(AppendTskName, PrintsNamesAsFlsDoes) {
  const struct {
    const char* what;
    std::u16string name;
    std::string printed;
  } cases[] = {
      {"plain", u"file.txt", "file.txt"},
      {"pipe kept", u"a|b", "a|b"},
      {"controls", u"a\u0001\u001fb", "a^^b"},
      {"DEL kept", u"a\u007fb",
       "a\x7f"
       "b"},
      {"beyond ASCII", u"café 中文", "caf\xc3\xa9 \xe4\xb8\xad\xe6\x96\x87"},
      {"a pair", u"\U0001F600", "\xf0\x9f\x98\x80"},
      {"lone low", u"lo-\xdc00", "lo-^"},
      {"high at the end ends the name", u"hi-\xd800", "hi-"},
      {"high before a letter takes the letter", u"a\xd800xyz", "a^yz"},
      {"NUL ends the name", std::u16string(u"ab\0cd", 5), "ab"},
  };
  for (const auto& c : cases) {
    // A new string for each row, because AppendTskName adds to what is already there.
    std::string out;
    AppendTskName(c.name, out);
    EXPECT_EQ(out, c.printed) << c.what;
  }
}

// Whole seconds, truncated; 0 before 1970 and past 32 bits.
TEST(BodyTime, SecondsSince1970) {
  // The rows stand on both sides of each limit. Cutting 0x100000000 to 32 bits would give 0 as
  // well, so it is UINT64_MAX that tells a real range check from a plain cut.
  const struct {
    std::uint64_t fileTime;
    std::uint32_t seconds;
  } cases[] = {
      {0, 0},
      {kUnixEpochTicks - 1, 0},
      {kUnixEpochTicks, 0},
      {kUnixEpochTicks + kTicksPerSecond - 1, 0},
      {kUnixEpochTicks + kTicksPerSecond, 1},
      {kUnixEpochTicks + 946684799ULL * kTicksPerSecond + 1234567, 946684799},
      {kUnixEpochTicks + 0xFFFFFFFFULL * kTicksPerSecond, 0xFFFFFFFFU},
      {kUnixEpochTicks + 0x100000000ULL * kTicksPerSecond, 0},
      {UINT64_MAX, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BodyTime(c.fileTime), c.seconds) << c.fileTime;
  }
}

}  // namespace
}  // namespace lorvane::timeline

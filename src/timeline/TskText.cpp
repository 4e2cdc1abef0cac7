/*
 * Converts UTF-16 names to UTF-8, with '^' for control characters and broken surrogates, and file
 * times to 32-bit Unix seconds. Neither reports failure: a name may end early, and a time out of
 * range becomes 0.
 */
#include "timeline/TskText.h"

#include "base/FileTime.h"

namespace lorvane::timeline {
namespace {

bool IsHigh(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// For example, U+00E9 takes the two-byte branch and becomes C3 A9.
void AppendCodePoint(char32_t c, std::string& out) {
  if (c < 0x20) {
    out.push_back('^');
  } else if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

void AppendTskName(std::u16string_view name, std::string& out) {
  // Most names are plain printable ASCII: copied as one run.
  std::size_t plain = 0;
  while (plain < name.size() && name[plain] >= 0x20 && name[plain] < 0x80) {
    ++plain;
  }
  const std::size_t at = out.size();
  out.resize(at + plain);
  for (std::size_t i = 0; i < plain; ++i) {
    out[at + i] = static_cast<char>(name[i]);
  }
  for (std::size_t i = plain; i < name.size(); ++i) {
    char32_t c = name[i];
    if (IsHigh(c)) {
      // A high surrogate at the very end closes the name with no '^'.
      if (i + 1 >= name.size()) {
        return;
      }
      const char32_t next = name[++i];
      // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The second unit is consumed
      // even when it is no low surrogate, so both units together give one '^'.
      c = IsLow(next) ? 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00) : U'^';
    } else if (IsLow(c)) {
      c = U'^';
    }
    // A zero unit ends the name, as in a C string.
    if (c == 0) {
      return;
    }
    AppendCodePoint(c, out);
  }
}

std::uint32_t BodyTime(std::uint64_t fileTime) {
  // Checked before subtracting, since an earlier time would wrap around to a huge unsigned value.
  if (fileTime < kUnixEpochTicks) {
    return 0;
  }
  const std::uint64_t seconds = (fileTime - kUnixEpochTicks) / kTicksPerSecond;
  // Seconds past 32 bits become 0 instead of being cut to a false date.
  return seconds > UINT32_MAX ? 0 : static_cast<std::uint32_t>(seconds);
}

}  // namespace lorvane::timeline

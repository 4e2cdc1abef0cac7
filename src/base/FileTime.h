#pragma once
// Windows file times (100-nanosecond ticks since 1601-01-01 UTC) as text.
#include <cstdint>
#include <string>

namespace lorvane {

// Ticks between 1601-01-01 and 1970-01-01.
inline constexpr std::uint64_t kUnixEpochTicks = 116444736000000000ULL;
inline constexpr std::uint64_t kTicksPerSecond = 10000000ULL;

// Appends the time as YYYY-MM-DDTHH:MM:SS.fffffffZ (all seven fraction
// digits, so that sorting the text sorts the times). Appends nothing for a
// zero time, which NTFS writes for "never set", nor for one past year 9999,
// which no four-digit year can show.
void AppendIsoFileTime(std::uint64_t fileTime, std::string& out);

}  // namespace lorvane

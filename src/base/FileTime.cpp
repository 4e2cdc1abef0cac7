/*
 * Splits a tick count into whole days, which the chrono calendar turns into a date, and a
 * remainder, which plain division turns into the time of day.
 */
#include "base/FileTime.h"

#include <array>
#include <chrono>

namespace lorvane {
namespace {

// The first tick of year 10000.
constexpr std::uint64_t kYear10000Ticks = 2650467744000000000ULL;

// Fills from the right, so 7 at width 2 gives "07". Digits beyond width are dropped, and width
// must not exceed the 20 characters of the buffer.
void AppendDigits(std::uint64_t value, int width, std::string& out) {
  std::array<char, 20> digits{};
  for (int i = width - 1; i >= 0; --i) {
    digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(digits.data(), static_cast<std::size_t>(width));
}

}  // namespace

void AppendIsoFileTime(std::uint64_t fileTime, std::string& out) {
  if (fileTime == 0 || fileTime >= kYear10000Ticks) {
    return;
  }
  constexpr std::uint64_t kTicksPerDay = kTicksPerSecond * 86400;
  const std::uint64_t days = fileTime / kTicksPerDay;
  const std::uint64_t inDay = fileTime % kTicksPerDay;
  // Day 0 is 1601-01-01; the calendar's own epoch is 1970-01-01.
  constexpr std::int64_t kDaysBefore1970 = 134774;
  // The count is signed because dates before 1970 are negative here; kUnixEpochTicks is 134774
  // whole days and so gives day 0, 1970-01-01.
  const std::chrono::sys_days day{std::chrono::days{static_cast<std::int64_t>(days) - kDaysBefore1970}};
  const std::chrono::year_month_day date{day};
  const std::uint64_t seconds = inDay / kTicksPerSecond;

  AppendDigits(static_cast<std::uint64_t>(static_cast<int>(date.year())), 4, out);
  out += '-';
  AppendDigits(static_cast<unsigned>(date.month()), 2, out);
  out += '-';
  AppendDigits(static_cast<unsigned>(date.day()), 2, out);
  out += 'T';
  AppendDigits(seconds / 3600, 2, out);
  out += ':';
  // For 3725 seconds the three fields are 01, 62 % 60 = 02 and 05.
  AppendDigits(seconds / 60 % 60, 2, out);
  out += ':';
  AppendDigits(seconds % 60, 2, out);
  out += '.';
  AppendDigits(inDay % kTicksPerSecond, 7, out);
  out += 'Z';
}

}  // namespace lorvane

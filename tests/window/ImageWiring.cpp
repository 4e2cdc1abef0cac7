/*
 * Reads the arguments from left to right and maps each drive as soon as it is met, using the
 * offset given just before it, or 0. Wrong input ends the reading with nullopt, and the drives
 * mapped by then stay mapped in images.
 */
#include "ImageWiring.h"

#include <cstdint>
#include <filesystem>

namespace lorvane::window {
namespace {

std::optional<std::uint64_t> Bytes(const std::wstring& text) {
  // UINT64_MAX has 20 digits, so a longer text is refused, even one with leading zeros.
  if (text.empty() || text.size() > 20) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (const wchar_t c : text) {
    if (c < L'0' || c > L'9') {
      return std::nullopt;
    }
    const auto digit = static_cast<std::uint64_t>(c - L'0');
    // Tested before multiplying, so the value can't wrap: after 1844674407370955161 a 5 still fits
    // and a 6 is refused.
    if (value > (UINT64_MAX - digit) / 10) {
      return std::nullopt;
    }
    value = value * 10 + digit;
  }
  return value;
}

bool IsLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

}  // namespace

std::optional<Wiring> WireImages(const std::vector<std::wstring>& args, platform::image::ImageVolumePlatform& images) {
  Wiring wiring;
  // A plain flag beside the number: GCC 12 at -O3 takes an optional's value
  // for uninitialised here.
  std::uint64_t offset = 0;
  bool offsetGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::wstring& arg = args[i];
    if (arg == L"--scan") {
      wiring.scan = true;
    } else if (arg == L"--report" && i + 1 < args.size()) {
      wiring.report = args[++i];
    } else if (arg == L"--offset" && i + 1 < args.size()) {
      const auto bytes = Bytes(args[++i]);
      if (!bytes) {
        return std::nullopt;
      }
      offset = *bytes;
      offsetGiven = true;
    } else if (arg.size() > 2 && IsLetter(arg[0]) && arg[1] == L'=') {
      const auto letter = static_cast<char16_t>(arg[0]);
      images.MapDrive(letter, std::filesystem::path(arg.substr(2)), platform::image::ImageRange{offset, {}});
      wiring.drives.push_back(std::u16string(1, letter) + u":\\");
      // An offset holds for one drive only; the next one starts at 0 again unless it has its own.
      offset = 0;
      offsetGiven = false;
    } else {
      return std::nullopt;
    }
  }
  if (offsetGiven) {
    return std::nullopt;  // an offset for no drive
  }
  return wiring;
}

}  // namespace lorvane::window

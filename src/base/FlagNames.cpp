/*
 * Writes a bit set as text by striking each named bit off a working copy of the value; what is
 * left at the end has no name and is printed in hexadecimal. The attribute table here is one name
 * list to pass to it.
 */
#include "base/FlagNames.h"

#include <array>
#include <cstdio>

namespace lorvane {

void AppendFlagNames(std::uint32_t value, std::span<const FlagName> names, std::string& out) {
  std::uint32_t unknown = value;
  bool first = true;
  for (const FlagName& flag : names) {
    // The second test skips a bit that an earlier entry has already named, so of two names for one
    // bit only the first is written.
    if ((value & flag.bit) == 0 || (unknown & flag.bit) == 0) {
      continue;
    }
    unknown &= ~flag.bit;
    if (!first) {
      out += '|';
    }
    out += flag.name;
    first = false;
  }
  if (unknown != 0) {
    // Sixteen characters suffice: the longest text is "0x", eight digits and the terminator. With
    // the attribute names, 0x80000001 gives READONLY|0x80000000.
    std::array<char, 16> hex{};
    const int length = std::snprintf(hex.data(), hex.size(), "0x%x", static_cast<unsigned>(unknown));
    if (!first) {
      out += '|';
    }
    out.append(hex.data(), static_cast<std::size_t>(length));
  }
}

std::span<const FlagName> FileAttributeNames() {
  // winnt.h's values; where two names share a bit (EA and RECALL_ON_OPEN),
  // the one the documentation lists.
  static constexpr std::array<FlagName, 21> kNames{{
      {0x00000001, "READONLY"},
      {0x00000002, "HIDDEN"},
      {0x00000004, "SYSTEM"},
      {0x00000010, "DIRECTORY"},
      {0x00000020, "ARCHIVE"},
      {0x00000040, "DEVICE"},
      {0x00000080, "NORMAL"},
      {0x00000100, "TEMPORARY"},
      {0x00000200, "SPARSE_FILE"},
      {0x00000400, "REPARSE_POINT"},
      {0x00000800, "COMPRESSED"},
      {0x00001000, "OFFLINE"},
      {0x00002000, "NOT_CONTENT_INDEXED"},
      {0x00004000, "ENCRYPTED"},
      {0x00008000, "INTEGRITY_STREAM"},
      {0x00010000, "VIRTUAL"},
      {0x00020000, "NO_SCRUB_DATA"},
      {0x00040000, "RECALL_ON_OPEN"},
      {0x00080000, "PINNED"},
      {0x00100000, "UNPINNED"},
      {0x00400000, "RECALL_ON_DATA_ACCESS"},
  }};
  // The span points into a static array, so it stays valid after the return.
  return kNames;
}

}  // namespace lorvane

#include "partition/PartitionTable.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string_view>

namespace lorvane::partition {
namespace {

// Messages are joined from parts: GCC 12 at -O3 warns falsely about
// overlapping copies in "text" + std::string, and warnings are errors.
std::string Join(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) {
    text.append(part);
  }
  return text;
}

std::string Name(const Partition& partition) { return Join({"partition ", std::to_string(partition.number)}); }

std::string Size(std::uint64_t bytes) {
  constexpr const char* kUnits[] = {"bytes", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  auto value = static_cast<double>(bytes);
  std::size_t unit = 0;
  while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
    value /= 1024.0;
    ++unit;
  }
  if (unit == 0) {
    return Join({std::to_string(bytes), " bytes"});
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return Join({std::to_string(bytes), " bytes (", text, ")"});
}

bool Inside(const Partition& inner, const Partition& outer) {
  return inner.offset >= outer.offset && inner.offset + inner.size <= outer.offset + outer.size;
}

}  // namespace

std::string DescribePlace(const Partition& partition, std::uint32_t sectorSize) {
  return Join({"sector ", std::to_string(partition.offset / sectorSize), ", offset ", std::to_string(partition.offset),
               ", ", Size(partition.size)});
}

std::optional<TableError> CheckPartitions(const PartitionTable& table) {
  if (table.partitions.size() > kMaxPartitions) {
    return TableError{Join({"the partition table lists ", std::to_string(table.partitions.size()),
                            " partitions, more than ", std::to_string(kMaxPartitions), ": it is damaged"})};
  }
  for (const Partition& p : table.partitions) {
    if (p.size == 0) {
      return TableError{Join({Name(p), " is empty (0 sectors)"})};
    }
    if (p.offset > table.imageSize || p.size > table.imageSize - p.offset) {
      return TableError{Join({Name(p), " (", DescribePlace(p, table.sectorSize),
                              ") reaches past the end of the image (", std::to_string(table.imageSize), " bytes)"})};
    }
  }
  // Every partition is inside the image now, so no sum below overflows.
  for (std::size_t i = 0; i < table.partitions.size(); ++i) {
    for (std::size_t j = i + 1; j < table.partitions.size(); ++j) {
      const Partition& a = table.partitions[i];
      const Partition& b = table.partitions[j];
      if (a.container != b.container && (a.container ? Inside(b, a) : Inside(a, b))) {
        continue;
      }
      if (a.offset < b.offset + b.size && b.offset < a.offset + a.size) {
        return TableError{Join({Name(a), " (", DescribePlace(a, table.sectorSize), ") overlaps ", Name(b), " (",
                                DescribePlace(b, table.sectorSize), ")"})};
      }
    }
  }
  return std::nullopt;
}

}  // namespace lorvane::partition

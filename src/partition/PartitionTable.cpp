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

// Where a partition ends, held at the largest offset rather than wrapped:
// entries are compared before they are known to lie inside the image.
std::uint64_t End(const Partition& p) { return p.offset > UINT64_MAX - p.size ? UINT64_MAX : p.offset + p.size; }

std::string Sectors(const Partition& p, std::uint32_t sectorSize) {
  const std::uint64_t end = End(p) / sectorSize;
  const std::uint64_t first = p.offset / sectorSize;
  return Join({"sectors ", std::to_string(first), " to ", std::to_string(end > first ? end - 1 : first)});
}

std::string Placed(const Partition& p, std::uint32_t sectorSize) {
  std::string text = Join({Name(p), " (", DescribePlace(p, sectorSize)});
  if (!p.fault.empty()) {
    text.append("; ").append(p.fault);
  }
  return text.append(")");
}

// Whether a and b may share sectors: a logical partition and its own
// extended one (how far it keeps inside is its fault to tell), and an entry
// and the repeats of it a looping chain gives.
bool MayShare(const Partition& a, const Partition& b) {
  if ((a.container && b.parent == a.number) || (b.container && a.parent == b.number)) {
    return true;
  }
  const int aFirst = a.repeats != 0 ? a.repeats : a.number;
  const int bFirst = b.repeats != 0 ? b.repeats : b.number;
  return aFirst == bFirst;
}

}  // namespace

std::string DescribePlace(const Partition& partition, std::uint32_t sectorSize) {
  return Join({"sector ", std::to_string(partition.offset / sectorSize), ", offset ", std::to_string(partition.offset),
               ", ", Size(partition.size)});
}

void MarkFaults(PartitionTable& table) {
  std::vector<Partition>& all = table.partitions;
  for (std::size_t i = 0; i < all.size(); ++i) {
    Partition& p = all[i];
    if (p.parent == 0) {
      continue;
    }
    for (std::size_t j = 0; j < i && p.repeats == 0; ++j) {
      const Partition& q = all[j];
      if (q.parent != 0 && q.repeats == 0 && q.offset == p.offset && q.size == p.size && q.type == p.type) {
        p.repeats = q.number;
        p.fault = Join({"repeats partition ", std::to_string(q.number), ": the extended chain loops"});
      }
    }
    const auto outer = std::find_if(all.begin(), all.end(), [&](const Partition& e) { return e.number == p.parent; });
    if (p.repeats != 0 || outer == all.end() || (p.offset >= outer->offset && End(p) <= End(*outer))) {
      continue;
    }
    const char* how = p.offset < outer->offset  ? "starts before"
                      : p.offset >= End(*outer) ? "lies past the end of"
                                                : "reaches past the end of";
    p.fault = Join(
        {how, " its extended partition ", std::to_string(outer->number), " (", Sectors(*outer, table.sectorSize), ")"});
  }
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
      return TableError{Join({Placed(p, table.sectorSize), " reaches past the end of the image (",
                              std::to_string(table.imageSize), " bytes)"})};
    }
  }
  const bool loops =
      std::any_of(table.partitions.begin(), table.partitions.end(), [](const Partition& p) { return p.repeats != 0; });
  if (table.chainCut && !loops) {
    // The partitions past the cut are unknown: one of them may be the volume.
    return TableError{"the extended partition's chain goes on past partition 60, the last fdisk reads: it is damaged"};
  }
  // Every partition is inside the image now, so no sum below overflows.
  for (std::size_t i = 0; i < table.partitions.size(); ++i) {
    for (std::size_t j = i + 1; j < table.partitions.size(); ++j) {
      const Partition& a = table.partitions[i];
      const Partition& b = table.partitions[j];
      if (MayShare(a, b)) {
        continue;
      }
      if (a.offset < b.offset + b.size && b.offset < a.offset + a.size) {
        return TableError{Join({Placed(a, table.sectorSize), " overlaps ", Placed(b, table.sectorSize)})};
      }
    }
  }
  return std::nullopt;
}

}  // namespace lorvane::partition

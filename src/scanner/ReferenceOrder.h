#pragma once
// The order of the lines by file reference number, compared as unsigned 64-bit
// values, in time linear in the number of lines where the record indices are
// dense, as on every real volume.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <span>
#include <vector>

namespace lorvane::scanner {

namespace reference_order {

inline constexpr std::uint64_t kRecordIndexMask = (std::uint64_t{1} << 48) - 1;
inline constexpr unsigned kSequenceShift = 48;
inline constexpr std::size_t kSequences = std::size_t{1} << 16;

// One stable counting pass over the lines 0, 1... (`from` null) or from[0],
// from[1]...: the lines in the order of bucket(line), which lies below buckets.
template <typename Bucket>
std::vector<std::uint32_t> CountingPass(std::size_t n, const std::uint32_t* from, std::size_t buckets, Bucket bucket) {
  const auto line = [from](std::size_t k) { return from == nullptr ? static_cast<std::uint32_t>(k) : from[k]; };
  std::vector<std::uint32_t> start(buckets + 1, 0);
  for (std::size_t k = 0; k < n; ++k) {
    ++start[bucket(line(k)) + 1];
  }
  std::partial_sum(start.begin(), start.end(), start.begin());
  std::vector<std::uint32_t> to(n);
  for (std::size_t k = 0; k < n; ++k) {
    to[start[bucket(line(k))]++] = line(k);
  }
  return to;
}

}  // namespace reference_order

// order[k] is the line that comes k-th of the n lines whose numbers
// reference(line) gives. Lines with equal numbers keep the order they came in.
template <typename Reference>
std::vector<std::uint32_t> OrderByReference(std::size_t n, Reference reference) {
  using namespace reference_order;
  std::uint64_t highest = 0;
  bool oneSequence = true;
  // Lines that came in record order, as a walk of the table gives them.
  bool byIndexAlready = true;
  const std::uint64_t firstSequence = n == 0 ? 0 : reference(0) >> kSequenceShift;
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint64_t number = reference(static_cast<std::uint32_t>(k));
    const std::uint64_t index = number & kRecordIndexMask;
    byIndexAlready = byIndexAlready && index >= highest;
    highest = std::max(highest, index);
    oneSequence = oneSequence && (number >> kSequenceShift) == firstSequence;
  }
  if (byIndexAlready) {
    // The pass by record index would keep every line where it is: only the
    // sequence numbers are left to order, in one pass over a count table
    // small enough to stay in the cache.
    if (oneSequence) {
      std::vector<std::uint32_t> order(n);
      std::iota(order.begin(), order.end(), std::uint32_t{0});
      return order;
    }
    return CountingPass(n, nullptr, kSequences, [&reference](std::uint32_t line) {
      return static_cast<std::size_t>(reference(line) >> kSequenceShift);
    });
  }
  // Numbers far apart (not from a real table, or hostile) would need a huge
  // count table: compare them instead.
  if (highest > 4 * n + 1024) {
    std::vector<std::uint32_t> order(n);
    std::iota(order.begin(), order.end(), std::uint32_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&reference](std::uint32_t a, std::uint32_t b) { return reference(a) < reference(b); });
    return order;
  }
  // By record index, then, keeping that order among equal sequence numbers,
  // by sequence number: the order of the whole 64-bit values.
  std::vector<std::uint32_t> byIndex = CountingPass(
      n, nullptr, static_cast<std::size_t>(highest) + 1,
      [&reference](std::uint32_t line) { return static_cast<std::size_t>(reference(line) & kRecordIndexMask); });
  if (oneSequence) {
    return byIndex;
  }
  return CountingPass(n, byIndex.data(), kSequences, [&reference](std::uint32_t line) {
    return static_cast<std::size_t>(reference(line) >> kSequenceShift);
  });
}

inline std::vector<std::uint32_t> OrderByReference(std::span<const std::uint64_t> references) {
  return OrderByReference(references.size(), [references](std::uint32_t line) { return references[line]; });
}

}  // namespace lorvane::scanner

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "scanner/ReferenceOrder.h"

namespace lorvane::scanner {
namespace {

constexpr std::uint64_t kTop = 0x8000000000000000ULL;

std::uint64_t Ref(std::uint64_t sequence, std::uint64_t index) { return (sequence << 48) | index; }

// The order the counting sort gives must be the comparison sort's: numbers
// ascending as unsigned 64-bit values, and lines with equal numbers in the
// order they came (what a stable comparison sort gives).
void ExpectComparisonOrder(const std::vector<std::uint64_t>& references) {
  std::vector<std::uint32_t> expected(references.size());
  std::iota(expected.begin(), expected.end(), std::uint32_t{0});
  std::stable_sort(expected.begin(), expected.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return references[a] < references[b]; });
  EXPECT_EQ(OrderByReference(references), expected);
}

TEST(OrderByReference, IsTheComparisonSortsOrderOnThePathCases) {
  const std::vector<std::vector<std::uint64_t>> cases = {
      {},
      {9},
      {90, 41, 40},
      {40, 41},
      {2, 50, 99},
      {kTop | 7, 8, 3},        // the top bit sorts last
      {Ref(2, 1), Ref(1, 9)},  // the sequence number before the record index
      {10, 11, 13},
      {5, 6},
      {1, 2, 3},
      {7, 7, 8},  // duplicates keep their arrival order
      {Ref(3, 7), 7, Ref(3, 7), kTop | 7, 7},
      {0x0005000000000005ULL, UINT64_MAX, 0, kTop},
  };
  for (const auto& c : cases) {
    ExpectComparisonOrder(c);
  }
}

TEST(OrderByReference, IsTheComparisonSortsOrderOnRandomVolumes) {
  struct Kind {
    const char* what;
    bool sparse;
    bool oneSequence;
  };
  for (const Kind kind :
       {Kind{"dense", false, false}, Kind{"dense, one sequence", false, true}, Kind{"sparse", true, false}}) {
    SCOPED_TRACE(kind.what);
    std::mt19937_64 random(7);
    std::vector<std::uint64_t> references;
    for (std::uint64_t i = 0; i < 20000; ++i) {
      const std::uint64_t index = kind.sparse ? (random() & 0xFFFFFFFFFFULL) : 16 + random() % 20000;
      std::uint64_t sequence = kind.oneSequence ? 1 : 1 + random() % 5;
      if (!kind.oneSequence && random() % 500 == 0) {
        sequence |= 0x8000;
      }
      references.push_back(Ref(sequence, index));
      if (random() % 100 == 0) {
        references.push_back(references[random() % references.size()]);  // a duplicate
      }
    }
    ExpectComparisonOrder(references);
  }
}

// A walk of the table gives the lines in record order: there the order is
// by sequence number alone, and must still be the comparison sort's.
TEST(OrderByReference, IsTheComparisonSortsOrderOnLinesInRecordOrder) {
  const std::vector<std::vector<std::uint64_t>> cases = {
      {Ref(1, 16), Ref(1, 17), Ref(1, 18)},                           // one sequence: nothing moves
      {Ref(3, 16), Ref(1, 17), Ref(2, 18), Ref(1, 19)},               // sequences mixed
      {Ref(2, 16), Ref(1, 16), Ref(2, 16), Ref(1, 17)},               // equal indices, and duplicates
      {kTop | 16, Ref(1, 17), Ref(0x7FFF, 18), Ref(0xFFFF, 19), 20},  // the top bit sorts last
  };
  for (const auto& c : cases) {
    ExpectComparisonOrder(c);
  }
  std::mt19937_64 random(11);
  std::vector<std::uint64_t> references;
  for (std::uint64_t index = 16; index < 30000; index += 1 + random() % 3) {
    references.push_back(Ref(1 + random() % (random() % 50 == 0 ? 0xFFFF : 6), index));
  }
  ExpectComparisonOrder(references);
}

}  // namespace
}  // namespace lorvane::scanner

#pragma once
// A small seeded generator whose sequence is fixed by this file alone, so that
// a volume made from the same seed has the same entries on every machine and
// with every standard library (the standard distributions are not portable).
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>

namespace lorvane::bench {

class Random {
 public:
  explicit Random(std::uint64_t seed) {
    for (std::uint64_t& word : state_) {
      word = SplitMix(seed);
    }
  }

  std::uint64_t Next() noexcept {
    const std::uint64_t result = Rotate(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotate(state_[3], 45);
    return result;
  }

  // Uniform in [0, bound); bound > 0. The tiny modulo bias does not matter here.
  std::uint64_t Below(std::uint64_t bound) noexcept { return Next() % bound; }

  // Uniform in [low, high], both inclusive.
  std::uint64_t Between(std::uint64_t low, std::uint64_t high) noexcept { return low + Below(high - low + 1); }

  // Uniform in [0, 1).
  double Unit() noexcept { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

  bool Chance(double probability) noexcept { return Unit() < probability; }

  // Standard normal, by the Box-Muller transform.
  double Normal() noexcept {
    const double u1 = 1.0 - Unit();
    const double u2 = Unit();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
  }

  template <typename T>
  const T& Pick(std::span<const T> items) noexcept {
    return items[Below(items.size())];
  }

 private:
  static std::uint64_t Rotate(std::uint64_t x, int k) noexcept { return (x << k) | (x >> (64 - k)); }
  static std::uint64_t SplitMix(std::uint64_t& x) noexcept {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  std::uint64_t state_[4] = {};
};

}  // namespace lorvane::bench

#pragma once
// Reads a fuzz input front to back. Past its end every read yields zeros,
// so a target never has to reject a short input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lorvane::fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}

  [[nodiscard]] bool Empty() const noexcept { return at_ >= bytes_.size(); }
  [[nodiscard]] std::size_t Left() const noexcept { return bytes_.size() - at_; }

  template <typename T>
  T Take() {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      value |= static_cast<std::uint64_t>(TakeByte()) << (8 * i);
    }
    return static_cast<T>(value);
  }

  std::vector<std::byte> TakeBytes(std::size_t count) {
    const std::size_t n = std::min(count, Left());
    std::vector<std::byte> out(n);
    for (std::size_t i = 0; i < n; ++i) {
      out[i] = static_cast<std::byte>(bytes_[at_ + i]);
    }
    at_ += n;
    return out;
  }

 private:
  std::uint8_t TakeByte() { return at_ < bytes_.size() ? bytes_[at_++] : std::uint8_t{0}; }

  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

}  // namespace lorvane::fuzz

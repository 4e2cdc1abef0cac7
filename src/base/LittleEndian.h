#pragma once
// Bounded little-endian reads and writes. Every read names the bytes it may
// look at; a read that would pass their end yields std::nullopt instead of
// touching memory outside them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

namespace lorvane {

template <typename T>
constexpr bool FitsAt(std::span<const std::byte> bytes, std::size_t offset) noexcept {
  return offset <= bytes.size() && sizeof(T) <= bytes.size() - offset;
}

// Reads without a bounds check; callers have proved FitsAt<T> first.
template <typename T>
constexpr T LoadLE(const std::byte* at) noexcept {
  static_assert(std::is_integral_v<T>);
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    value |= static_cast<std::uint64_t>(std::to_integer<std::uint8_t>(at[i])) << (8 * i);
  }
  return static_cast<T>(static_cast<std::make_unsigned_t<T>>(value));
}

template <typename T>
constexpr std::optional<T> ReadLE(std::span<const std::byte> bytes, std::size_t offset) noexcept {
  if (!FitsAt<T>(bytes, offset)) {
    return std::nullopt;
  }
  return LoadLE<T>(bytes.data() + offset);
}

template <typename T>
constexpr bool WriteLE(std::span<std::byte> bytes, std::size_t offset, T value) noexcept {
  static_assert(std::is_integral_v<T>);
  if (offset > bytes.size() || sizeof(T) > bytes.size() - offset) {
    return false;
  }
  const auto u = static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(value));
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    bytes[offset + i] = static_cast<std::byte>((u >> (8 * i)) & 0xFFU);
  }
  return true;
}

}  // namespace lorvane

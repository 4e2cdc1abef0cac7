#pragma once
// Storage for many short UTF-16 texts that live as long as their list: one
// block of a few megabytes holds tens of thousands of names, where a string
// per text would cost a heap block and a header each. Texts are only added;
// a replaced text stays where it is until the arena is cleared.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace lorvane::scanner {

// Where a text lies in its arena.
struct TextSpan {
  std::uint32_t block = 0;
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

class TextArena {
 public:
  TextArena() = default;
  TextArena(TextArena&&) noexcept = default;
  TextArena& operator=(TextArena&&) noexcept = default;
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;
  ~TextArena() = default;

  // Copies the text in; throws std::bad_alloc or std::length_error.
  TextSpan Add(std::u16string_view text);

  [[nodiscard]] std::u16string_view View(TextSpan span) const noexcept {
    return {blocks_[span.block].get() + span.offset, span.length};
  }

  void Clear() noexcept;

 private:
  static constexpr std::size_t kBlockChars = std::size_t{1} << 20;

  std::vector<std::unique_ptr<char16_t[]>> blocks_;
  std::size_t used_ = kBlockChars;  // in the last block; full when there is none
};

}  // namespace lorvane::scanner

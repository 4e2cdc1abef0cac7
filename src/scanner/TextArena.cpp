/*
 * Packs texts end to end into blocks of 1,048,576 characters. A span names its block by index, so
 * it stays valid while the block list grows, until Clear.
 */
#include "scanner/TextArena.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace lorvane::scanner {

TextSpan TextArena::Add(std::u16string_view text) {
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("text too long for the entry list");
  }
  // used_ never exceeds kBlockChars, so the subtraction cannot wrap. The empty test is for an
  // empty text, which would otherwise count as fitting with no block to point into.
  if (text.size() > kBlockChars - used_ || blocks_.empty()) {
    if (blocks_.size() >= std::numeric_limits<std::uint32_t>::max()) {
      throw std::length_error("too many texts for the entry list");
    }
    // A text longer than a block gets a block of its own, full at once.
    if (text.size() > kBlockChars) {
      auto block = std::make_unique_for_overwrite<char16_t[]>(text.size());
      std::copy(text.begin(), text.end(), block.get());
      blocks_.push_back(std::move(block));
      // Marks the last block as full, so no later characters are written behind this text.
      used_ = kBlockChars;
      return {static_cast<std::uint32_t>(blocks_.size() - 1), 0, static_cast<std::uint32_t>(text.size())};
    }
    blocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(kBlockChars));
    used_ = 0;
  }
  const TextSpan span{static_cast<std::uint32_t>(blocks_.size() - 1), static_cast<std::uint32_t>(used_),
                      static_cast<std::uint32_t>(text.size())};
  std::copy(text.begin(), text.end(), blocks_.back().get() + used_);
  used_ += text.size();
  return span;
}

void TextArena::Clear() noexcept {
  blocks_.clear();
  used_ = kBlockChars;
}

}  // namespace lorvane::scanner

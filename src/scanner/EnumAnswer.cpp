/*
 * Builds an owned string from raw name bytes.
 */
#include "scanner/EnumAnswer.h"

#include <string>

namespace lorvane::scanner {

std::u16string DecodeName(std::span<const std::byte> name) {
  // An odd last byte is dropped: 5 bytes give 2 units.
  std::u16string text(name.size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(LoadLE<std::uint16_t>(name.data() + 2 * i));
  }
  return text;
}

}  // namespace lorvane::scanner

#include "forms/TextWrap.h"

namespace lorvane::forms {
namespace {

bool IsWide(char16_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF);
}

// Marks that close a phrase and must stay on the line of what they follow.
bool IsClosing(char16_t c) {
  return std::u16string_view(u"，。、；：！？）」』】〉》”’,.;:!?)]}").find(c) != std::u16string_view::npos;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// May a line end before text[i]?
bool CanBreakBefore(std::u16string_view text, std::size_t i) {
  if (i == 0 || i >= text.size()) return false;
  const char16_t prev = text[i - 1];
  const char16_t next = text[i];
  if (IsClosing(next)) return false;
  if (IsBlank(prev) || IsBlank(next)) return true;
  return IsWide(prev) || IsWide(next);
}

}  // namespace

std::vector<std::u16string> WrapText(std::u16string_view text, int width,
                                     const std::function<int(std::u16string_view)>& measure) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto newline = text.find(u'\n', start);
    const std::size_t hardEnd = newline == std::u16string_view::npos ? text.size() : newline;
    std::size_t end = start;
    std::size_t lastBreak = start;
    for (std::size_t i = start + 1; i <= hardEnd; ++i) {
      if (measure(text.substr(start, i - start)) > width) break;
      end = i;
      if (i == hardEnd || CanBreakBefore(text, i)) lastBreak = i;
    }
    std::size_t cut = end == hardEnd ? hardEnd : (lastBreak > start ? lastBreak : end);
    if (cut == start) cut = start + 1;  // not even one character fits: show it anyway
    auto line = text.substr(start, cut - start);
    while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = cut;
    if (start == newline) {
      ++start;
    } else {
      while (start < hardEnd && IsBlank(text[start])) ++start;
    }
  }
  return lines;
}

}  // namespace lorvane::forms

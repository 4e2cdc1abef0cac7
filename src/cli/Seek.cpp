#include "cli/Seek.h"

#include <vector>

namespace lorvane::cli {
namespace {

// Calls visit(unit) for every code unit of the pane's text until it returns
// false.
template <typename Visit>
void ForEachUnit(const scanner::EntryList& list, Visit&& visit) {
  for (std::size_t i = 0; i < list.Count(); ++i) {
    for (const char16_t unit : list.Text(i)) {
      if (!visit(unit)) {
        return;
      }
    }
    if (!visit(u'\r') || !visit(u'\n')) {
      return;
    }
  }
}

// Knuth-Morris-Pratt over the pane's text, which is never built: one pass,
// memory for the pattern only.
std::optional<std::uint64_t> FindPosition(const scanner::EntryList& list, std::u16string_view text) {
  std::vector<std::size_t> fail(text.size(), 0);
  for (std::size_t i = 1, k = 0; i < text.size(); ++i) {
    while (k > 0 && text[i] != text[k]) {
      k = fail[k - 1];
    }
    if (text[i] == text[k]) {
      ++k;
    }
    fail[i] = k;
  }
  std::uint64_t position = 0;
  std::size_t matched = 0;
  std::optional<std::uint64_t> found;
  ForEachUnit(list, [&](char16_t unit) {
    while (matched > 0 && unit != text[matched]) {
      matched = fail[matched - 1];
    }
    if (unit == text[matched]) {
      ++matched;
    }
    ++position;
    if (matched == text.size()) {
      found = position - text.size();
      return false;
    }
    return true;
  });
  return found;
}

}  // namespace

std::optional<SeekHit> SeekFirst(const scanner::EntryList& list, std::u16string_view text) {
  if (text.empty()) {
    return std::nullopt;
  }
  const auto start = FindPosition(list, text);
  if (!start) {
    return std::nullopt;
  }
  // Line breaks that end before the match's first unit; the LF of a CR LF
  // belongs to the line the CR ends.
  SeekHit hit;
  std::uint64_t position = 0;
  std::uint64_t breaks = 0;
  bool afterCr = false;
  for (std::size_t i = 0; i < list.Count(); ++i) {
    const std::uint64_t lineEnd = position + list.Text(i).size() + 2;
    if (*start < lineEnd) {
      hit.entry = i;
      break;
    }
    position = lineEnd;
  }
  position = 0;
  ForEachUnit(list, [&](char16_t unit) {
    if (position >= *start) {
      return false;
    }
    if (unit == u'\r') {
      if (afterCr) {
        ++breaks;  // the CR before stood alone
      }
      afterCr = true;
    } else {
      if (afterCr || unit == u'\n') {
        ++breaks;  // CR LF, lone CR, or lone LF
      }
      afterCr = false;
    }
    ++position;
    return true;
  });
  // A CR just before the match is a break of its own unless the match starts
  // with its LF.
  if (afterCr && !(text.front() == u'\n')) {
    ++breaks;
  }
  hit.lineNumber = breaks + 1;
  return hit;
}

}  // namespace lorvane::cli

/*
 * Splits text into the lines a label of a given width shows. WrapText takes one hard line at a
 * time, asks LineBreakOpportunities where it may be broken, then fills each output line greedily
 * by measuring ever longer prefixes. The break flags are indexed by UTF-16 unit from the start of
 * that hard line, as are the positions the filling loop works with.
 */
#include "forms/TextWrap.h"

#include <usp10.h>

#include "forms/Win32.h"

namespace lorvane::forms {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// ScriptBreak answers for one item (a run of one script) at a time and knows
// nothing before the item's start. Between two items it is asked about the
// two characters that meet there.
bool BreakBetweenItems(std::u16string_view text, std::size_t at, const SCRIPT_ANALYSIS& next) {
  // The pair is the last character of one item and the first of the next, so pair[1] tells whether
  // a line may end between them. at must be at least 1.
  SCRIPT_LOGATTR pair[2] = {};
  if (FAILED(ScriptBreak(WideData(text.substr(at - 1, 2)), 2, &next, pair))) return IsBlank(text[at - 1]);
  return pair[1].fSoftBreak != 0;
}

}  // namespace

std::vector<bool> LineBreakOpportunities(std::u16string_view text) {
  std::vector<bool> breaks(text.size(), false);
  if (text.empty()) return breaks;
  const int length = static_cast<int>(text.size());
  // Even if every character were an item of its own, there is room for the closing entry that
  // ScriptItemize puts after the last one. Its iCharPos is the text's length, which the loop below
  // reads as items[item + 1] to find the last item's end.
  std::vector<SCRIPT_ITEM> items(text.size() + 1);
  int count = 0;
  if (FAILED(ScriptItemize(WideData(text), length, static_cast<int>(items.size()), nullptr, nullptr, items.data(),
                           &count))) {
    // No itemizer: blanks alone.
    for (std::size_t i = 1; i < text.size(); ++i) breaks[i] = IsBlank(text[i - 1]) && !IsBlank(text[i]);
    return breaks;
  }
  std::vector<SCRIPT_LOGATTR> attributes;
  for (std::size_t item = 0; item < static_cast<std::size_t>(count); ++item) {
    const auto start = static_cast<std::size_t>(items[item].iCharPos);
    const auto end = static_cast<std::size_t>(items[item + 1].iCharPos);
    attributes.assign(end - start, SCRIPT_LOGATTR{});
    if (SUCCEEDED(ScriptBreak(WideData(text.substr(start, end - start)), static_cast<int>(end - start), &items[item].a,
                              attributes.data()))) {
      // Starts at the second character: the flag for an item's first one depends on the item
      // before it and is set below.
      for (std::size_t i = start + 1; i < end; ++i) breaks[i] = attributes[i - start].fSoftBreak != 0;
    }
    if (start > 0) breaks[start] = BreakBetweenItems(text, start, items[item].a);
  }
  return breaks;
}

std::vector<std::u16string> WrapText(std::u16string_view text, int width,
                                     const std::function<int(std::u16string_view)>& measure) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto newline = text.find(u'\n', start);
    const std::size_t hardEnd = newline == std::u16string_view::npos ? text.size() : newline;
    const std::u16string_view paragraph = text.substr(start, hardEnd - start);
    const std::vector<bool> breaks = LineBreakOpportunities(paragraph);
    std::size_t lineStart = 0;
    // Runs at least once, so an empty hard line still gives an empty output line: "a\n\nb" gives
    // three lines. A newline at the very end of the text adds none.
    do {
      std::size_t end = lineStart;
      std::size_t lastBreak = lineStart;
      for (std::size_t i = lineStart + 1; i <= paragraph.size(); ++i) {
        // A blank at the end of a line hangs past its edge.
        if (!IsBlank(paragraph[i - 1]) && measure(paragraph.substr(lineStart, i - lineStart)) > width) break;
        end = i;
        if (i == paragraph.size() || breaks[i]) lastBreak = i;
      }
      // With 10 px characters and a width of 40, "ab cd" stops at end 4 with lastBreak 3, so the
      // cut is 3 and the lines are "ab" and "cd". Without a break the cut falls at end.
      std::size_t cut = end == paragraph.size() ? end : (lastBreak > lineStart ? lastBreak : end);
      if (cut == lineStart) cut = lineStart + 1;  // not even one character fits: show it anyway
      auto line = paragraph.substr(lineStart, cut - lineStart);
      while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
      // Hard lines are split at \n alone, so the \r of a Windows line end is still here.
      if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
      lines.emplace_back(line);
      lineStart = cut;
      while (lineStart < paragraph.size() && IsBlank(paragraph[lineStart])) ++lineStart;
    } while (lineStart < paragraph.size());
    start = hardEnd + 1;
  }
  return lines;
}

}  // namespace lorvane::forms

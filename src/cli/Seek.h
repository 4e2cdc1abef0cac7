#pragma once
// Finds text in a listing the way the window's Locate command finds it in
// its text pane: the lines joined by CR LF (one after the last line too),
// compared as UTF-16 code units, case-sensitive, so a match may run across a
// line break.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "scanner/EntryList.h"

namespace lorvane::cli {

struct SeekHit {
  std::uint64_t lineNumber = 0;  // 1-based, as the pane counts lines
  std::size_t entry = 0;         // the listing line the match starts in
};

// The first occurrence of text; nullopt when text is empty or absent. The
// pane counts every CR LF, every lone CR and every lone LF as a line break,
// so a path holding CR or LF takes several of its lines.
std::optional<SeekHit> SeekFirst(const scanner::EntryList& list, std::u16string_view text);

}  // namespace lorvane::cli

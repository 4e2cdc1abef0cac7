#pragma once
// The ordered list of lines the scan fills: every line is a text with one
// attached record. The scan appends bare names, sorts the lines by their
// records' reference numbers and rewrites each text into a full path.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/ByteSink.h"
#include "scanner/UsnFileEntry.h"

namespace lorvane::scanner {

class EntryList;
using EntryCompare = int (*)(const EntryList& list, std::size_t index1, std::size_t index2);

class EntryList {
 public:
  EntryList() = default;

  // Appends a line at the end, or, while the list keeps itself ordered by
  // text, at the place the text sorts to. Returns the line's index.
  std::size_t AddObject(std::u16string_view text, TUsnFileEntry* object);

  [[nodiscard]] std::size_t Count() const noexcept { return texts_.size(); }
  [[nodiscard]] const std::u16string& Text(std::size_t index) const;
  [[nodiscard]] TUsnFileEntry* Object(std::size_t index) const;

  // A list that keeps itself ordered by text refuses replaced texts, since a
  // replaced text would break its order.
  void SetText(std::size_t index, std::u16string text);
  void SetObject(std::size_t index, TUsnFileEntry* object);

  void Reserve(std::size_t lines);
  void Clear() noexcept;

  [[nodiscard]] bool Sorted() const noexcept { return sorted_; }
  // Switching the mode on sorts the lines by text (UTF-16 code unit order).
  void SetSorted(bool sorted);

  // Sorts ascending by a caller's comparison of two line indices; each line's
  // text and record move together. The order among lines that compare equal
  // is not fixed. Ignored while the list keeps itself ordered by text.
  void CustomSort(EntryCompare compare);

  // The listing file format: the UTF-8 byte-order mark, then every line in
  // UTF-8 followed by CR LF; unpaired surrogates become U+FFFD.
  void WriteListing(ByteSink& sink) const;

 private:
  void CheckIndex(std::size_t index) const;
  void Permute(const std::vector<std::size_t>& order);

  std::vector<std::u16string> texts_;
  std::vector<TUsnFileEntry*> objects_;
  bool sorted_ = false;
};

}  // namespace lorvane::scanner

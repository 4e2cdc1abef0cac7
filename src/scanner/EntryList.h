#pragma once
// The ordered list of lines the scan fills: every line is a text with one
// attached record. The scan appends bare names, sorts the lines by their
// records' reference numbers and rewrites each text into a full path.
//
// Texts live in one arena rather than in a string each. A full path is kept
// as the line's own text plus a link to its parent's line: it is put together
// when it is read or written, so a million paths cost no more memory than a
// million names.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/ByteSink.h"
#include "scanner/TextArena.h"
#include "scanner/UsnFileEntry.h"

namespace lorvane::scanner {

class EntryList;
using EntryCompare = int (*)(const EntryList& list, std::size_t index1, std::size_t index2);

class EntryList {
 public:
  // Marks a line without a parent in JoinPaths.
  static constexpr std::uint32_t kNoLine = 0xFFFFFFFFU;

  EntryList() = default;

  // Appends a line at the end, or, while the list keeps itself ordered by
  // text, at the place the text sorts to. Returns the line's index.
  std::size_t AddObject(std::u16string_view text, TUsnFileEntry* object);

  [[nodiscard]] std::size_t Count() const noexcept { return lines_.size(); }
  [[nodiscard]] std::u16string Text(std::size_t index) const;
  // Inline: the sort and the parent lookup read every line's record this way.
  [[nodiscard]] TUsnFileEntry* Object(std::size_t index) const {
    CheckIndex(index);
    return objects_[Slot(index)];
  }
  // The text the line was given, where the list keeps it: for a line not yet
  // joined into a path, its whole text. It stays where it is, unchanged, until
  // the list is cleared, whatever else happens to the line, so a record can
  // borrow it as its name instead of keeping a copy.
  [[nodiscard]] std::u16string_view StoredText(std::size_t index) const;

  // A list that keeps itself ordered by text refuses replaced texts, since a
  // replaced text would break its order.
  void SetText(std::size_t index, std::u16string_view text);
  void SetObject(std::size_t index, TUsnFileEntry* object);
  // Every line's record set to none at once.
  void ClearObjects() noexcept;

  void Reserve(std::size_t lines);
  void Clear() noexcept;

  [[nodiscard]] bool Sorted() const noexcept { return sorted_; }
  // Switching the mode on sorts the lines by text (UTF-16 code unit order).
  void SetSorted(bool sorted);

  // Sorts ascending by a caller's comparison of two line indices; each line's
  // text and record move together. The order among lines that compare equal
  // is not fixed. Ignored while the list keeps itself ordered by text.
  void CustomSort(EntryCompare compare);

  // Puts the lines in the given order, each text with its record: line k
  // afterwards is the line that stood at order[k]. order must hold every index
  // exactly once. Ignored while the list keeps itself ordered by text.
  void Reorder(std::span<const std::uint32_t> order);
  // The same, taking the order over instead of copying it.
  void Reorder(std::vector<std::uint32_t>&& order);

  // Rewrites every line's text at once into the drive letter, ":\", the Name
  // of the records of the line's first depth[i] ancestors, topmost first, each
  // followed by "\", and the line's own text. Line i's ancestors are the lines
  // parent[i], parent[parent[i]] and so on; each of them must carry a record,
  // and depth[parent[i]] + 1 >= depth[i] wherever depth[i] > 0, so that no
  // walk leaves the list. Refused while the list keeps itself ordered by text.
  void JoinPaths(char16_t driveLetter, std::span<const std::uint32_t> parent, std::span<const std::uint32_t> depth);
  // The same, taking the two arrays over instead of copying them.
  void JoinPaths(char16_t driveLetter, std::vector<std::uint32_t>&& parent, std::vector<std::uint32_t>&& depth);

  // The listing file format: the UTF-8 byte-order mark, then every line in
  // UTF-8 followed by CR LF; unpaired surrogates become U+FFFD.
  void WriteListing(ByteSink& sink) const;

 private:
  // A line's own text; when node is not kNoLine, the text is the last part of
  // a path whose ancestors start at node.
  struct Line {
    TextSpan text;
    std::uint32_t node = kNoLine;
  };

  // Where line index lies in the columns. Lines are put in order by
  // keeping the order beside them, not by moving them: a line's text and
  // record stay where they were appended, and a million lines are reordered
  // without a million moves to far places.
  [[nodiscard]] std::size_t Slot(std::size_t index) const noexcept { return order_.empty() ? index : order_[index]; }
  [[nodiscard]] const Line& LineAt(std::size_t index) const noexcept { return lines_[Slot(index)]; }
  [[nodiscard]] Line& LineAt(std::size_t index) noexcept { return lines_[Slot(index)]; }
  void CheckIndex(std::size_t index) const {
    if (index >= lines_.size()) {
      ThrowOutOfRange(index);
    }
  }
  [[noreturn]] static void ThrowOutOfRange(std::size_t index);
  void CheckRoom() const;
  // The ancestors of a joined line, topmost first, into `ancestors`.
  void Ancestors(const Line& line, std::vector<std::uint32_t>& ancestors) const;
  void Permute(std::vector<std::uint32_t> order);
  void CheckOrder(std::span<const std::uint32_t> order) const;
  // An entry's name as an ancestor. Node k was line k when the paths were
  // joined, and its name is nearly always that line's text: kept apart only
  // once lines move or change after the join, or where a record's name is not
  // its line's text.
  [[nodiscard]] TextSpan NodeName(std::uint32_t k) const noexcept {
    return nodeNames_.empty() ? LineAt(k).text : nodeNames_[k];
  }
  void KeepNodeNames();
  void Join(char16_t driveLetter, std::vector<std::uint32_t> parent, std::vector<std::uint32_t> depth);

  TextArena arena_;
  // Blocks rather than one array each: ten million lines grow without a
  // moment where the old and the doubled array are both held.
  std::deque<Line> lines_;
  std::deque<TUsnFileEntry*> objects_;
  // order_[k]: the slot of line k; empty while line k lies in slot k.
  std::vector<std::uint32_t> order_;
  // The entries as ancestors: each one's parent node (kNoLine for none) and
  // how many ancestors a path through it still has above it.
  std::vector<std::uint32_t> nodeParent_;
  std::vector<std::uint32_t> nodeDepth_;
  std::vector<TextSpan> nodeNames_;  // empty while every name is its line's text
  char16_t driveLetter_ = u'\0';
  bool sorted_ = false;
};

}  // namespace lorvane::scanner

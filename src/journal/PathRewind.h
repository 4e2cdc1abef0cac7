#pragma once
// Paths by rewind: each record's path is the one its file had when the record
// was written. The walk starts from $MFT as it is now and goes from the
// newest record back: a record's path is its parent's path in the state of
// that moment plus its own name, and then the record's own name and parent
// go into the state, which is what they were before it. A parent the state
// does not know leaves a marked path, "<unknown RECORD-SEQUENCE>\...", never
// a wrong one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "journal/JournalRecords.h"
#include "journal/NameState.h"

namespace lorvane::journal {

// Deeper chains are loops or damage: their paths are marked unresolved.
inline constexpr std::size_t kMaxPathDepth = 1024;

class PathRewind {
 public:
  // drive is what paths start with ("D:"); textBudget bounds the bytes the
  // folder paths may take (beyond it, paths are marked unresolved).
  PathRewind(NameState& state, std::string drive, std::uint64_t textBudget);

  // Sets path, resolved and wholePath of every record (oldest first in
  // records), walking them newest first.
  void Resolve(std::vector<StoredRecord>& records);

  [[nodiscard]] std::string_view Text(std::uint32_t id) const { return *texts_[id]; }
  // The record's whole path, in UTF-8.
  void AppendPath(const StoredRecord& record, std::string& out) const;

  // Steps the walks took up parent chains: bounded by records times
  // kMaxPathDepth, far fewer while folders stay as they are.
  [[nodiscard]] std::uint64_t Steps() const noexcept { return steps_; }

 private:
  struct Folder {
    std::uint32_t text;
    bool resolved;
  };
  // A folder's text under its parent's: found by the parent's text and the
  // name, so that a walk taken again after a change costs a short hash per
  // folder, not a hash of its whole path.
  struct ChildKey {
    static std::uint64_t HashOf(std::uint32_t parent, std::u16string_view name) noexcept;
    std::uint64_t hash;
    std::uint32_t parent;
    std::uint16_t nameLength;
    std::uint64_t nameOffset;  // into the state's names
  };
  struct ChildHash {
    std::size_t operator()(const ChildKey& key) const noexcept { return static_cast<std::size_t>(key.hash); }
  };
  struct ChildEqual {
    const std::u16string* names;
    bool operator()(const ChildKey& a, const ChildKey& b) const noexcept;
  };

  Folder FolderPath(std::uint64_t reference);
  std::uint32_t Child(std::uint32_t parent, const NameSlot& slot);
  std::uint32_t Intern(std::string&& text);
  void Put(const StoredRecord& record);

  NameState& state_;
  std::uint64_t budget_;
  std::uint64_t used_ = 0;
  std::uint32_t generation_ = 1;
  std::uint32_t root_ = 0;
  std::unordered_map<std::string, std::uint32_t> index_;
  std::vector<const std::string*> texts_;
  std::unordered_map<ChildKey, std::uint32_t, ChildHash, ChildEqual> children_;
  std::vector<NameSlot*> chain_;
  std::uint64_t steps_ = 0;
  bool overBudget_ = false;
};

}  // namespace lorvane::journal

#pragma once
// What the rewind knows of each file at one moment: for a file reference
// (record number and sequence number), its name and its parent's reference.
// It starts as $MFT holds it now and is taken back record by record.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lorvane::journal {

inline constexpr std::uint64_t kEntryMask = 0x0000FFFFFFFFFFFFULL;
inline constexpr std::uint64_t kRootEntry = 5;

inline std::uint64_t EntryOf(std::uint64_t reference) { return reference & kEntryMask; }
inline std::uint16_t SequenceOf(std::uint64_t reference) { return static_cast<std::uint16_t>(reference >> 48); }
inline std::uint64_t MakeReference(std::uint64_t entry, std::uint16_t sequence) {
  return (std::uint64_t{sequence} << 48) | (entry & kEntryMask);
}

inline constexpr std::uint32_t kNoText = 0xFFFFFFFF;

struct NameSlot {
  std::uint64_t parent = 0;
  std::uint64_t nameOffset = 0;  // into NameState::Names()
  // The rewind's memory of the folder's own path: valid as it stands in
  // memoGeneration, and, while the slot is unchanged, whenever its parent's
  // path is memoParent again.
  std::uint32_t memoGeneration = 0;
  std::uint32_t memoPath = 0;
  std::uint32_t memoParent = kNoText;
  std::uint16_t sequence = 0;
  std::uint16_t nameLength = 0;  // UTF-16 units
  bool present = false;
  bool usedAsParent = false;  // a path was ever built through it
};

class NameState {
 public:
  // Every name the state and the journal's records hold, one after another.
  [[nodiscard]] std::u16string& Names() noexcept { return names_; }
  [[nodiscard]] const std::u16string& Names() const noexcept { return names_; }
  [[nodiscard]] std::u16string_view Name(const NameSlot& slot) const {
    return std::u16string_view(names_).substr(static_cast<std::size_t>(slot.nameOffset), slot.nameLength);
  }

  // Appends a little-endian UTF-16 name to Names(); gives its offset and
  // length. A journal record's name is at most 2,018 units.
  std::pair<std::uint64_t, std::uint16_t> AddName(std::span<const std::byte> utf16le);

  // Whether the slot's name is the little-endian UTF-16 name given.
  [[nodiscard]] bool SameName(const NameSlot& slot, std::span<const std::byte> utf16le) const;

  // The slot for exactly this reference, or nullptr.
  [[nodiscard]] NameSlot* Find(std::uint64_t reference);

  // The slot for the reference, made empty (present false) when new.
  NameSlot& Slot(std::uint64_t reference);

  // Sets a reference's name and parent as $MFT holds them: no walk has gone
  // through any slot yet. overwrite false keeps a name already there.
  void SetFromMft(std::uint64_t reference, std::span<const std::byte> name, std::uint64_t parent, bool overwrite);

  [[nodiscard]] std::size_t Size() const noexcept { return dense_.size() + others_.size(); }

 private:
  // Slots by record number for the one reference $MFT gives each record;
  // other sequence numbers of a record, met in the journal, in the map.
  std::vector<NameSlot> dense_;
  std::unordered_map<std::uint64_t, NameSlot> others_;
  std::u16string names_;
};

}  // namespace lorvane::journal

/*
 * Keeps slots in two places: a vector indexed by record number, and a hash map for references that
 * the vector's slot does not match. Names are appended to one shared string and slots hold offsets
 * into it, which stay valid when the string reallocates. SetFromMft can grow the vector and so
 * move its slots, so a pointer from Find or Slot must not be kept across it.
 */
#include "journal/NameState.h"

#include <algorithm>

#include "base/LittleEndian.h"

namespace lorvane::journal {

std::pair<std::uint64_t, std::uint16_t> NameState::AddName(std::span<const std::byte> utf16le) {
  // The length has to fit the slot's 16 bits, so longer names are cut at 65,535 units; an odd last
  // byte is dropped.
  const std::size_t units = std::min<std::size_t>(utf16le.size() / 2, 0xFFFF);
  const std::uint64_t offset = names_.size();
  for (std::size_t i = 0; i < units; ++i) {
    names_.push_back(static_cast<char16_t>(LoadLE<std::uint16_t>(utf16le.data() + 2 * i)));
  }
  return {offset, static_cast<std::uint16_t>(units)};
}

bool NameState::SameName(const NameSlot& slot, std::span<const std::byte> utf16le) const {
  if (utf16le.size() != std::size_t{2} * slot.nameLength) {
    return false;
  }
  const std::u16string_view name = Name(slot);
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] != static_cast<char16_t>(LoadLE<std::uint16_t>(utf16le.data() + 2 * i))) {
      return false;
    }
  }
  return true;
}

NameSlot* NameState::Find(std::uint64_t reference) {
  const std::uint64_t entry = EntryOf(reference);
  if (entry < dense_.size()) {
    NameSlot& slot = dense_[static_cast<std::size_t>(entry)];
    // The record number alone is not enough: 0x000300000000002A is entry 42, sequence 3, and must
    // not match a slot holding sequence 4.
    if (slot.present && slot.sequence == SequenceOf(reference)) {
      return &slot;
    }
  }
  if (others_.empty()) {
    return nullptr;
  }
  const auto it = others_.find(reference);
  return it == others_.end() ? nullptr : &it->second;
}

NameSlot& NameState::Slot(std::uint64_t reference) {
  if (NameSlot* found = Find(reference)) {
    return *found;
  }
  const std::uint64_t entry = EntryOf(reference);
  // A vector slot nobody has filled goes to the first sequence number that asks. The caller has to
  // set present, or Find will not see it.
  if (entry < dense_.size() && !dense_[static_cast<std::size_t>(entry)].present) {
    NameSlot& slot = dense_[static_cast<std::size_t>(entry)];
    slot.sequence = SequenceOf(reference);
    return slot;
  }
  NameSlot& slot = others_[reference];
  slot.sequence = SequenceOf(reference);
  return slot;
}

void NameState::SetFromMft(std::uint64_t reference, std::span<const std::byte> name, std::uint64_t parent,
                           bool overwrite) {
  const auto entry = static_cast<std::size_t>(EntryOf(reference));
  // Records arrive in ascending order, so the array grows by what $MFT holds.
  if (entry >= dense_.size()) {
    dense_.resize(entry + 1);
  }
  NameSlot& slot = dense_[entry];
  if (slot.present && !overwrite) {
    return;
  }
  const auto [offset, length] = AddName(name);
  slot.present = true;
  slot.sequence = SequenceOf(reference);
  slot.nameOffset = offset;
  slot.nameLength = length;
  slot.parent = parent;
}

}  // namespace lorvane::journal

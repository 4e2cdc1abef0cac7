/*
 * Turns parent references into folder texts, each stored once and known by a number. Resolve walks
 * the records backwards; for an ordinary record, FolderPath climbs the parents through the state
 * and builds the text, then Put takes the state back past that record. Folder slots remember their
 * text for the current generation, and Put starts a new generation when a folder that paths went
 * through changes. AppendPath works only after Resolve has set the record's path.
 */
#include "journal/PathRewind.h"

#include <algorithm>
#include <optional>

#include "base/Utf.h"

namespace lorvane::journal {
namespace {

void AppendMarker(std::uint64_t reference, std::string& out) {
  out += "<unknown ";
  out += std::to_string(EntryOf(reference));
  out += '-';
  out += std::to_string(SequenceOf(reference));
  out += '>';
}

}  // namespace

std::uint64_t PathRewind::ChildKey::HashOf(std::uint32_t parent, std::u16string_view name) noexcept {
  std::uint64_t h = 0xcbf29ce484222325ULL ^ parent;
  for (const char16_t unit : name) {
    // Multiplying carries bits upwards only, so the return folds the high bits back into the low
    // ones. A collision costs time, not correctness, since ChildEqual compares the names
    // themselves.
    h = (h ^ unit) * 0x100000001b3ULL;
  }
  return h ^ (h >> 29);
}

bool PathRewind::ChildEqual::operator()(const ChildKey& a, const ChildKey& b) const noexcept {
  return a.hash == b.hash && a.parent == b.parent && a.nameLength == b.nameLength &&
         std::u16string_view(*names).substr(static_cast<std::size_t>(a.nameOffset), a.nameLength) ==
             std::u16string_view(*names).substr(static_cast<std::size_t>(b.nameOffset), b.nameLength);
}

PathRewind::PathRewind(NameState& state, std::string drive, std::uint64_t textBudget)
    : state_(state), budget_(textBudget), children_(64, ChildHash{}, ChildEqual{&state.Names()}) {
  root_ = Intern(std::move(drive));
}

std::uint32_t PathRewind::Child(std::uint32_t parent, const NameSlot& slot) {
  // The key holds an offset, not the characters, so names already in the state's string must stay
  // where they are for as long as the map is used.
  const ChildKey key{ChildKey::HashOf(parent, state_.Name(slot)), parent, slot.nameLength, slot.nameOffset};
  const auto found = children_.find(key);
  if (found != children_.end()) {
    return found->second;
  }
  std::string text(Text(parent));
  text += '\\';
  AppendUtf8(state_.Name(slot), text);
  const std::uint32_t id = Intern(std::move(text));
  children_.emplace(key, id);
  // A flat charge for the map entry; Intern has already counted the text.
  used_ += 32;
  return id;
}

std::uint32_t PathRewind::Intern(std::string&& text) {
  const auto found = index_.find(text);
  if (found != index_.end()) {
    return found->second;
  }
  used_ += text.size() + 64;
  const auto id = static_cast<std::uint32_t>(texts_.size());
  const auto [it, inserted] = index_.emplace(std::move(text), id);
  // The pointer is to the map's own key, which stays put when an unordered_map rehashes. Erasing
  // an entry would leave it dangling.
  texts_.push_back(&it->first);
  return id;
}

PathRewind::Folder PathRewind::FolderPath(std::uint64_t reference) {
  chain_.clear();
  if (overBudget_) {
    // Past the budget only the parent is named, so that the texts stop
    // growing and no walk is taken.
    std::string marker;
    AppendMarker(reference, marker);
    return {Intern(std::move(marker)), false};
  }
  // Climbs until something with a known text is met. For folder C in B in the root, chain_ becomes
  // C, B and known is the root's text; the loop further down then goes from the back, making D:\B
  // and from it D:\B\C.
  std::uint64_t at = reference;
  std::optional<std::uint32_t> known;  // the text the chain hangs from
  for (;;) {
    ++steps_;
    NameSlot* slot = state_.Find(at);
    if (slot == nullptr) {
      break;
    }
    if (EntryOf(at) == kRootEntry && slot->parent == at) {
      known = root_;
      break;
    }
    // Slots start at generation 0 and generation_ at 1, so a slot never walked cannot match here.
    if (slot->memoGeneration == generation_) {
      known = slot->memoPath;
      break;
    }
    if (chain_.size() == kMaxPathDepth) {
      break;  // a loop, or a chain no volume has
    }
    slot->usedAsParent = true;
    chain_.push_back(slot);
    at = slot->parent;
  }
  std::string text;
  if (!known) {
    // Unresolved paths are not remembered: a later record may put the
    // missing folder into the state.
    AppendMarker(at, text);
    for (std::size_t i = chain_.size(); i-- > 0;) {
      text += '\\';
      AppendUtf8(state_.Name(*chain_[i]), text);
    }
    return {Intern(std::move(text)), false};
  }
  std::uint32_t id = *known;
  for (std::size_t i = chain_.size(); i-- > 0;) {
    NameSlot& slot = *chain_[i];
    // Unchanged itself, under the same text as when its own was made: the
    // same text again, with no lookup.
    if (slot.memoParent != id) {
      slot.memoParent = id;
      slot.memoPath = Child(id, slot);
    }
    slot.memoGeneration = generation_;
    id = slot.memoPath;
  }
  // Checked after the text is made, so the path that crosses the budget is still returned as
  // resolved; later calls get markers.
  if (used_ > budget_) {
    overBudget_ = true;
  }
  return {id, true};
}

void PathRewind::Put(const StoredRecord& record) {
  NameSlot& slot = state_.Slot(record.file);
  const std::u16string_view name =
      std::u16string_view(state_.Names()).substr(static_cast<std::size_t>(record.nameOffset), record.nameLength);
  // Compares characters, not offsets, as equal names may be stored at different places. Returning
  // here keeps the remembered paths.
  if (slot.present && slot.parent == record.parent && state_.Name(slot) == name) {
    return;
  }
  if (slot.usedAsParent) {
    // Paths remembered through this folder no longer hold.
    ++generation_;
  }
  slot.present = true;
  // The name may have changed under the same parent text, so the remembered text must not be taken
  // again.
  slot.memoParent = kNoText;
  slot.parent = record.parent;
  slot.nameOffset = record.nameOffset;
  slot.nameLength = record.nameLength;
}

void PathRewind::Resolve(std::vector<StoredRecord>& records) {
  for (std::size_t i = records.size(); i-- > 0;) {
    StoredRecord& record = records[i];
    if (record.version == 4) {
      // A range record names no file: its path is the file's in the state.
      record.wholePath = true;
      const NameSlot* slot = state_.Find(record.file);
      if (slot == nullptr) {
        std::string text;
        AppendMarker(record.file, text);
        record.path = Intern(std::move(text));
        record.resolved = false;
        continue;
      }
      const std::uint64_t nameOffset = slot->nameOffset;
      const std::uint16_t nameLength = slot->nameLength;
      const Folder folder = FolderPath(slot->parent);
      std::string text(Text(folder.text));
      text += '\\';
      AppendUtf8(std::u16string_view(state_.Names()).substr(static_cast<std::size_t>(nameOffset), nameLength), text);
      record.path = Intern(std::move(text));
      record.resolved = folder.resolved;
      continue;
    }
    // The root is its own parent, so it gets the drive and a backslash, such as D:\, and the state
    // is left alone.
    if (EntryOf(record.file) == kRootEntry && record.file == record.parent) {
      record.wholePath = true;
      record.path = Intern(std::string(Text(root_)) + '\\');
      record.resolved = state_.Find(record.file) != nullptr;
      continue;
    }
    // The folder is looked up before Put changes the state. Only its text is kept, so files in one
    // folder share it and AppendPath adds the name.
    const Folder folder = FolderPath(record.parent);
    record.path = folder.text;
    record.resolved = folder.resolved;
    Put(record);
  }
}

void PathRewind::AppendPath(const StoredRecord& record, std::string& out) const {
  out += Text(record.path);
  if (!record.wholePath) {
    out += '\\';
    AppendUtf8(
        std::u16string_view(state_.Names()).substr(static_cast<std::size_t>(record.nameOffset), record.nameLength),
        out);
  }
}

}  // namespace lorvane::journal

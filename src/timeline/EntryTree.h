#pragma once
// Where each record of a volume is listed in a timeline, found by one walk
// over $MFT that keeps only names and parents. A name is listed in its
// parent folder when the parent's reference still matches: an in-use child
// of an in-use folder always (the folder's index holds it); otherwise the
// parent's sequence number must equal the one the name holds, counted one
// back for a free parent, whose number went up when it was freed. A free
// record none of whose names is listed so goes to $OrphanFiles, under its
// first name or, with none, as OrphanFile-N; so does a folder whose parent
// chain comes back to itself. These are the rules The Sleuth Kit keeps.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ntfs/RecordDetails.h"
#include "ntfs/Volume.h"

namespace lorvane::timeline {

inline constexpr std::uint64_t kRootRecord = 5;

class EntryTree {
 public:
  // The folder a placed name or record lies in: a record number, or one of these.
  static constexpr std::uint64_t kRoot = kRootRecord;
  static constexpr std::uint64_t kOrphans = UINT64_MAX;
  static constexpr std::uint32_t kNoName = UINT32_MAX;

  struct Placement {
    std::uint64_t folder = kOrphans;
    std::uint32_t name = kNoName;  // the name it is listed under; kNoName: OrphanFile-N
  };

  // Walks every record of the volume once. progress hears now and then how
  // many records have been walked, of how many.
  static EntryTree Build(const ntfs::Volume& volume,
                         const std::function<void(std::uint64_t, std::uint64_t)>& progress = {});

  [[nodiscard]] std::uint64_t RecordCount() const noexcept { return nodes_.size(); }
  // The work of the walk over attribute lists (see RecordDetailsReader).
  [[nodiscard]] std::uint64_t ListSteps() const noexcept { return listSteps_; }
  [[nodiscard]] std::uint64_t ExtensionReads() const noexcept { return extensionReads_; }

  // The folder a name of record `index` (in use or not) is listed in, when its
  // parent reference still matches; nullopt when it does not.
  [[nodiscard]] std::optional<std::uint64_t> FolderOf(std::uint64_t index, bool inUse,
                                                      std::uint64_t parentReference) const;

  // Where a record is listed when none of its names is: $OrphanFiles. Also
  // the place of a folder, the one its children's paths go through.
  Placement PlaceOf(std::uint64_t index);

  // The path of a folder from the root, its names joined by '/': empty for
  // the root, "$OrphanFiles" for the orphans' folder.
  void AppendFolderPath(std::uint64_t folder, std::u16string& out);

  [[nodiscard]] std::u16string_view NameText(std::uint32_t name) const;
  [[nodiscard]] bool InUse(std::uint64_t index) const noexcept {
    return index < nodes_.size() && (nodes_[static_cast<std::size_t>(index)].state & kInUse) != 0;
  }

 private:
  struct Node {
    std::uint32_t firstName = 0;
    std::uint32_t nameCount = 0;
    std::uint16_t sequence = 0;
    std::uint8_t state = 0;   // kValid, kInUse, kDirectory bits
    std::uint8_t placed = 0;  // 0 not yet, 1 walking, 2 placed
    Placement placement;
  };
  struct Name {
    std::uint64_t parentReference = 0;
    std::uint64_t textOffset = 0;
    std::uint32_t textLength = 0;
  };
  static constexpr std::uint8_t kValid = 1;
  static constexpr std::uint8_t kInUse = 2;
  static constexpr std::uint8_t kDirectory = 4;

  [[nodiscard]] bool IsFolder(std::uint64_t index) const;
  // The first name of the record listed in a folder, with that folder.
  [[nodiscard]] std::optional<std::pair<std::uint64_t, std::uint32_t>> FirstListed(std::uint64_t index) const;

  std::vector<Node> nodes_;
  std::vector<Name> names_;
  std::u16string text_;
  std::vector<std::uint64_t> chain_;
  std::vector<std::uint64_t> pathScratch_;
  std::uint64_t listSteps_ = 0;
  std::uint64_t extensionReads_ = 0;
};

}  // namespace lorvane::timeline

namespace lorvane::timeline {

// The name The Sleuth Kit gives a free record that holds no name.
void AppendOrphanName(std::uint64_t index, std::u16string& out);

}  // namespace lorvane::timeline

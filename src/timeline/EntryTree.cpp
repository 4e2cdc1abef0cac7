/*
 * Build reads the file table once into nodes indexed by record number, with the names in one flat
 * list and their characters in one string. Where a record is listed is settled on first request:
 * PlaceOf climbs the parents and stores each result in its node, and AppendFolderPath joins those
 * results into a path. Both change the nodes and shared scratch lists, so calls on one tree must
 * not overlap.
 */
#include "timeline/EntryTree.h"

#include "ntfs/Attributes.h"
#include "ntfs/MftEnumerator.h"
#include "ntfs/MftRecordStream.h"

namespace lorvane::timeline {
namespace {

constexpr std::uint64_t kProgressEvery = 65536;

}  // namespace

EntryTree EntryTree::Build(const ntfs::Volume& volume,
                           const std::function<void(std::uint64_t, std::uint64_t)>& progress) {
  EntryTree tree;
  const std::uint64_t count = volume.ReachableRecords();
  tree.nodes_.resize(static_cast<std::size_t>(count));
  ntfs::RecordDetailsReader reader(volume, true);
  ntfs::RecordDetails details;
  ntfs::MftRecordStream stream(volume, 0);
  ntfs::MftRecordStream::Record record;
  while (stream.Next(record) && record.index < count) {
    if (progress && record.index % kProgressEvery == 0) {
      progress(record.index, count);
    }
    if (!record.readable || ntfs::CheckSignature(record.bytes) || ntfs::PeekBaseReference(record.bytes) != 0) {
      continue;
    }
    const auto header = ntfs::PrepareRecord(record.bytes);
    // A copy of a record found where it does not belong names nothing here;
    // the paths listing passes it over the same way.
    if (!header || header->IsExtension() || !header->IsAt(record.index)) {
      continue;
    }
    reader.Decode(record.index, record.bytes, *header, details);
    Node& node = tree.nodes_[static_cast<std::size_t>(record.index)];
    node.sequence = header->sequence;
    node.state =
        static_cast<std::uint8_t>(kValid | (header->InUse() ? kInUse : 0) | (header->IsDirectory() ? kDirectory : 0));
    node.firstName = static_cast<std::uint32_t>(tree.names_.size());
    for (const ntfs::FileNameDetails& name : details.names) {
      // DOS names are short aliases, and taking them in could make one the listed name. The limit
      // keeps kNoName from ever being a real index.
      if (name.nameSpace == ntfs::kNamespaceDos || tree.names_.size() >= kNoName - 1) {
        continue;
      }
      tree.names_.push_back({name.parentReference, tree.text_.size(), static_cast<std::uint32_t>(name.name.size())});
      tree.text_.append(name.name);
      ++node.nameCount;
    }
  }
  tree.listSteps_ = reader.ListSteps();
  tree.extensionReads_ = reader.ExtensionReads();
  // Settled in advance, so that climbs stop here and the root never ends up among the orphans.
  if (kRootRecord < tree.nodes_.size()) {
    Node& root = tree.nodes_[kRootRecord];
    root.placed = 2;
    root.placement = {kRoot, kNoName};
  }
  return tree;
}

std::u16string_view EntryTree::NameText(std::uint32_t name) const {
  const Name& n = names_[name];
  return std::u16string_view(text_).substr(static_cast<std::size_t>(n.textOffset), n.textLength);
}

bool EntryTree::IsFolder(std::uint64_t index) const {
  if (index >= nodes_.size()) {
    return false;
  }
  const std::uint8_t state = nodes_[static_cast<std::size_t>(index)].state;
  return (state & kValid) != 0 && (state & kDirectory) != 0;
}

// Gives the folder that a name's parent reference leads to, or nothing if that record is no folder
// or the sequence numbers disagree. The low 48 bits are the record number, the high 16 its
// sequence number.
std::optional<std::uint64_t> EntryTree::FolderOf(std::uint64_t index, bool inUse, std::uint64_t parentReference) const {
  const std::uint64_t parent = parentReference & ntfs::kRecordIndexMask;
  const auto parentSequence = static_cast<std::uint16_t>(parentReference >> 48);
  // [U] A name whose parent is its own record is listed nowhere: the record
  // goes to $OrphanFiles rather than into itself.
  if (index == kRootRecord || parent == index || !IsFolder(parent)) {
    return std::nullopt;
  }
  const Node& folder = nodes_[static_cast<std::size_t>(parent)];
  if ((folder.state & kInUse) != 0) {
    // The folder's index lists its in-use children whatever their names say.
    if (inUse || folder.sequence == parentSequence) {
      return parent;
    }
    return std::nullopt;
  }
  // NTFS raises a record's sequence number when it frees the record, so a deleted folder now at 6
  // was at 5 when its children named it.
  const std::uint16_t before = folder.sequence > 0 ? folder.sequence - 1 : 0;
  if (before == parentSequence) {
    return parent;
  }
  return std::nullopt;
}

std::optional<std::pair<std::uint64_t, std::uint32_t>> EntryTree::FirstListed(std::uint64_t index) const {
  const Node& node = nodes_[static_cast<std::size_t>(index)];
  const bool inUse = (node.state & kInUse) != 0;
  for (std::uint32_t i = 0; i < node.nameCount; ++i) {
    const std::uint32_t name = node.firstName + i;
    if (const auto folder = FolderOf(index, inUse, names_[name].parentReference)) {
      return std::pair{*folder, name};
    }
  }
  return std::nullopt;
}

// placed is 1 while a node is on the current climb and 2 once it is settled. A loop instead of
// recursion keeps deep folders from using up the call stack.
EntryTree::Placement EntryTree::PlaceOf(std::uint64_t index) {
  if (index >= nodes_.size()) {
    return {};
  }
  chain_.clear();
  std::uint64_t current = index;
  for (;;) {
    Node& node = nodes_[static_cast<std::size_t>(current)];
    if (node.placed == 2) {
      break;
    }
    node.placed = 1;
    chain_.push_back(current);
    const auto listed = FirstListed(current);
    if (!listed) {
      // An orphan with names keeps its first one; one without gets kNoName and is later called by
      // its number.
      node.placement = {kOrphans, node.nameCount > 0 ? node.firstName : kNoName};
      break;
    }
    const auto [folder, name] = *listed;
    node.placement = {folder, name};
    const std::uint8_t folderPlaced = nodes_[static_cast<std::size_t>(folder)].placed;
    if (folderPlaced == 2) {
      break;
    }
    // If 10 names 11 and 11 names 10, a climb from 10 makes 11 the orphan with 10 inside it; a
    // climb from 11 does the reverse.
    if (folderPlaced == 1) {
      // [U] A parent chain that comes back to itself: the folder where it
      // closes is listed among the orphans, under the name it would have had.
      node.placement.folder = kOrphans;
      break;
    }
    current = folder;
  }
  for (const std::uint64_t walked : chain_) {
    nodes_[static_cast<std::size_t>(walked)].placed = 2;
  }
  return nodes_[static_cast<std::size_t>(index)].placement;
}

void EntryTree::AppendFolderPath(std::uint64_t folder, std::u16string& out) {
  // PlaceOf may clear chain_ on each call, so this climb needs a list of its own.
  pathScratch_.clear();
  std::uint64_t current = folder;
  bool orphan = current == kOrphans;
  while (current != kRoot && current != kOrphans) {
    // A number out of range, or a climb longer than the node count, ends among the orphans instead
    // of running on.
    if (current >= nodes_.size() || pathScratch_.size() > nodes_.size()) {
      orphan = true;
      break;
    }
    const Placement placement = PlaceOf(current);
    pathScratch_.push_back(current);
    current = placement.folder;
    orphan = current == kOrphans;
  }
  if (orphan) {
    out.append(u"$OrphanFiles");
  }
  bool first = !orphan;
  // The climb collected the deepest folder first, so b, a is written backwards as a/b, or as
  // $OrphanFiles/a/b under the orphans.
  for (std::size_t i = pathScratch_.size(); i-- > 0;) {
    const std::uint64_t node = pathScratch_[i];
    if (!first) {
      out.push_back(u'/');
    }
    first = false;
    const std::uint32_t name = nodes_[static_cast<std::size_t>(node)].placement.name;
    if (name == kNoName) {
      AppendOrphanName(node, out);
    } else {
      out.append(NameText(name));
    }
  }
}

void AppendOrphanName(std::uint64_t index, std::u16string& out) {
  out.append(u"OrphanFile-");
  const std::string digits = std::to_string(index);
  // Decimal digits are ASCII, so each char widens to the same UTF-16 character.
  out.append(digits.begin(), digits.end());
}

}  // namespace lorvane::timeline

/*
 * Finds the runs of the $J stream and presents them as byte ranges with a read function. Run walks
 * the journal's own record first, then the records its attribute list names, and gathers the
 * pieces of both in stream_. It then sorts and checks them. DataOf turns the result into what the
 * scan takes, in offsets from the start of the stream rather than of the volume.
 */
#include "journal/JournalLocator.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "base/LittleEndian.h"
#include "ntfs/Attributes.h"

namespace lorvane::journal {
namespace {

// 16 MiB. The list's size comes from the disk and decides an allocation, so LoadList checks it
// against this limit first.
constexpr std::uint64_t kMaxListBytes = 1U << 24;

bool NamedJ(const ntfs::AttributeView& attribute) {
  if (attribute.type != ntfs::kAttrData || attribute.nameLength != 2) {
    return false;
  }
  // The walker has checked that the name lies inside the attribute.
  const auto offset = LoadLE<std::uint16_t>(attribute.bytes.data() + 0x0A);
  // nameLength counts UTF-16 units, so a name of two takes four bytes.
  const auto name = attribute.bytes.subspan(offset, 4);
  return LoadLE<std::uint16_t>(name.data()) == u'$' && LoadLE<std::uint16_t>(name.data() + 2) == u'J';
}

struct Piece {
  ntfs::NonResidentInfo info;
};

// Serves a single Run: stream_ collects the pieces and is moved out at the end. record_ is one
// buffer for whichever record is being walked, so a ReadRecord replaces the bytes that earlier
// attribute views were taken from.
class Locator {
 public:
  explicit Locator(const ntfs::Volume& volume) : volume_(volume), record_(volume.geometry().bytesPerRecord) {}

  std::variant<JournalStream, std::string> Run(std::uint64_t index) {
    const auto header = volume_.ReadRecord(index, record_);
    if (!header) {
      return std::string("the change journal's record cannot be read");
    }
    // Holds a copy of the list, since FromList reads other records into record_ while it works.
    std::vector<std::byte> list;
    bool hasList = false;
    {
      ntfs::AttributeWalker walker(record_, *header);
      ntfs::AttributeView attribute;
      while (walker.Next(attribute) == ntfs::AttributeWalker::Step::kAttribute) {
        if (NamedJ(attribute)) {
          if (!attribute.nonResident) {
            // A resident stream lies whole in this one record, so there are no further pieces to
            // look for.
            stream_.resident = true;
            stream_.residentValue.assign(attribute.value.begin(), attribute.value.end());
            stream_.dataSize = stream_.initializedSize = attribute.value.size();
            return std::move(stream_);
          }
          if (auto error = AddPiece(attribute.nonResidentInfo)) {
            return *error;
          }
        } else if (attribute.type == ntfs::kAttrAttributeList && !hasList) {
          hasList = true;
          if (auto error = LoadList(attribute, list)) {
            return *error;
          }
        }
      }
    }
    if (hasList) {
      if (auto error = FromList(index, list)) {
        return *error;
      }
    }
    // Only the piece that starts at VCN 0 sets sized_. Later pieces without that first one also
    // end here, because the stream's sizes would be unknown.
    if (!sized_) {
      return std::string("the change journal has no $J stream");
    }
    // The extension records are visited by record number, which says nothing about the order of
    // their pieces in the stream.
    std::sort(stream_.extents.begin(), stream_.extents.end(),
              [](const ntfs::Extent& a, const ntfs::Extent& b) { return a.vcn < b.vcn; });
    for (std::size_t i = 1; i < stream_.extents.size(); ++i) {
      const ntfs::Extent& before = stream_.extents[i - 1];
      // After sorting, comparing neighbours is enough. An extent at VCN 0 with length 16 may be
      // followed by one at 16, but one at 10 is refused.
      if (before.vcn + before.length > stream_.extents[i].vcn) {
        return std::string("the change journal's runs overlap");
      }
    }
    return std::move(stream_);
  }

 private:
  // Adds the runs of one attribute to stream_, or returns the error text. Decoding starts at the
  // piece's lowestVcn, so the extents of all pieces share the stream's own numbering. The sizes
  // are taken from the piece at VCN 0 alone, and the initialized size is held to the data size.
  std::optional<std::string> AddPiece(const ntfs::NonResidentInfo& info) {
    if (info.lowestVcn == 0) {
      sized_ = true;
      stream_.dataSize = info.dataSize;
      stream_.initializedSize = std::min(info.initializedSize, info.dataSize);
    }
    if (const auto error =
            ntfs::DecodeRuns(info.mappingPairs, info.lowestVcn, volume_.geometry().totalClusters, stream_.extents)) {
      return std::string("the change journal's runs are damaged: ") + std::string(ntfs::Describe(*error));
    }
    return std::nullopt;
  }

  std::optional<std::string> LoadList(const ntfs::AttributeView& attribute, std::vector<std::byte>& list) {
    if (!attribute.nonResident) {
      list.assign(attribute.value.begin(), attribute.value.end());
      return std::nullopt;
    }
    const ntfs::NonResidentInfo& info = attribute.nonResidentInfo;
    std::vector<ntfs::Extent> runs;
    // DecodeRuns returns a value when it fails, so a true result here means an error.
    if (!volume_.HoldsVolume() || info.dataSize > kMaxListBytes ||
        ntfs::DecodeRuns(info.mappingPairs, 0, volume_.geometry().totalClusters, runs)) {
      return std::string("the change journal's attribute list cannot be read");
    }
    list.resize(static_cast<std::size_t>(info.dataSize));
    if (!ntfs::ReadThroughRuns(volume_.source(), volume_.geometry().bytesPerCluster, runs, 0, list).ok()) {
      return std::string("the change journal's attribute list cannot be read");
    }
    return std::nullopt;
  }

  // The list's $J entries name the records that hold the stream's pieces.
  std::optional<std::string> FromList(std::uint64_t base, std::span<const std::byte> list) {
    // A set, because the list may name one record several times. Adding its pieces twice would
    // make the runs overlap, and Run would refuse the journal.
    std::set<std::uint64_t> holders;
    for (std::size_t at = 0; at + 0x1A <= list.size();) {
      const auto type = LoadLE<std::uint32_t>(list.data() + at);
      const auto length = LoadLE<std::uint16_t>(list.data() + at + 4);
      const auto nameLength = LoadLE<std::uint8_t>(list.data() + at + 6);
      const auto nameOffset = LoadLE<std::uint8_t>(list.data() + at + 7);
      // The smallest entry is 0x1A bytes. A length of 0 would keep the loop in place forever, and
      // a name must end inside its entry. At a damaged entry the walk stops, and the holders found
      // so far are still used.
      if (length < 0x1A || length > list.size() - at || nameOffset + 2U * nameLength > length) {
        break;
      }
      const auto segment = EntryOf(LoadLE<std::uint64_t>(list.data() + at + 0x10));
      // The base record is left out because Run has already taken its pieces.
      if (type == ntfs::kAttrData && nameLength == 2 && segment != base &&
          LoadLE<std::uint16_t>(list.data() + at + nameOffset) == u'$' &&
          LoadLE<std::uint16_t>(list.data() + at + nameOffset + 2) == u'J') {
        holders.insert(segment);
      }
      at += length;
    }
    for (const std::uint64_t holder : holders) {
      const auto header = volume_.ReadRecord(holder, record_);
      if (!header) {
        return std::string("a record holding part of the change journal's runs cannot be read");
      }
      ntfs::AttributeWalker walker(record_, *header);
      ntfs::AttributeView attribute;
      while (walker.Next(attribute) == ntfs::AttributeWalker::Step::kAttribute) {
        if (NamedJ(attribute) && attribute.nonResident) {
          if (auto error = AddPiece(attribute.nonResidentInfo)) {
            return error;
          }
        }
      }
    }
    return std::nullopt;
  }

  // The low 48 bits are the record number and the high 16 its sequence number: 0x0005000000000027
  // gives 0x27.
  static std::uint64_t EntryOf(std::uint64_t reference) { return reference & 0x0000FFFFFFFFFFFFULL; }

  const ntfs::Volume& volume_;
  std::vector<std::byte> record_;
  JournalStream stream_;
  bool sized_ = false;
};

}  // namespace

std::variant<JournalStream, std::string> LocateJournal(const ntfs::Volume& volume, std::uint64_t journalRecord) {
  return Locator(volume).Run(journalRecord);
}

JournalData DataOf(const ntfs::Volume& volume, const JournalStream& stream) {
  JournalData data;
  if (stream.resident) {
    if (!stream.residentValue.empty()) {
      data.ranges.push_back({0, stream.residentValue.size()});
    }
    data.read = [&stream](std::uint64_t offset, std::span<std::byte> out) {
      // Compares with what remains after offset, since offset + out.size() could wrap around.
      if (offset > stream.residentValue.size() || out.size() > stream.residentValue.size() - offset) {
        return ntfs::ReadStatus::PastEnd();
      }
      std::memcpy(out.data(), stream.residentValue.data() + static_cast<std::size_t>(offset), out.size());
      return ntfs::ReadStatus::Ok();
    };
    return data;
  }
  const std::uint64_t cluster = volume.geometry().bytesPerCluster;
  for (const ntfs::Extent& extent : stream.extents) {
    // The division rules out extents whose end in bytes would not fit in 64 bits.
    if (extent.sparse || extent.vcn + extent.length > UINT64_MAX / cluster) {
      continue;
    }
    const std::uint64_t begin = extent.vcn * cluster;
    // With 4096-byte clusters, an extent at VCN 10 of length 4 covers 40960 to 57344. An
    // initialized size of 50000 ends it there, and one of 40960 or less drops it.
    const std::uint64_t end = std::min((extent.vcn + extent.length) * cluster, stream.initializedSize);
    if (begin >= end) {
      continue;
    }
    if (!data.ranges.empty() && data.ranges.back().end == begin) {
      data.ranges.back().end = end;  // one run after another: one range, read in large pieces
    } else {
      data.ranges.push_back({begin, end});
    }
  }
  ntfs::ByteSource* source = &volume.source();
  const std::uint32_t bytesPerCluster = volume.geometry().bytesPerCluster;
  // Keeps a pointer to the volume's source and a reference to stream, so both must live as long as
  // the result. Offsets are looked up in the extents on each read, which lets a joined range cross
  // from one run to the next.
  data.read = [source, bytesPerCluster, &stream](std::uint64_t offset, std::span<std::byte> out) {
    return ntfs::ReadThroughRuns(*source, bytesPerCluster, stream.extents, offset, out);
  };
  return data;
}

}  // namespace lorvane::journal

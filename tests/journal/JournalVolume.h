/*
 * Builds the NTFS image that the journal tests open. NamedNonResident and NamedListEntry lay out
 * the raw attribute and list entry for a named stream, and JournalVolume places them in file
 * records beside the records of the other files. The journal's own bytes go in last, copied into
 * the finished image at the cluster that the run list names. The constants are shared with the
 * tests, so run lists and expectations change together.
 */
#pragma once
// A small volume in memory with $Extend\$UsnJrnl and its $J stream: the
// stream starts with four sparse clusters, then two clusters of records at
// cluster 100, either in the journal's own record or, as a fragmented
// journal keeps them, in two extension records named by an attribute list.
// Beside it: a folder, a freed file, and a file whose name lies in an
// extension record.
#include <cstdint>
#include <string_view>

#include "support/NtfsBuilder.h"
#include "support/UsnBuilder.h"

namespace lorvane::testing {

inline constexpr std::uint64_t kJournalEntry = 24;
inline constexpr std::uint64_t kJournalCluster = 100;
inline constexpr std::uint64_t kSparseClusters = 4;

// Lays out a header of 0x40 bytes, the name, then the run list on an 8-byte boundary. For $J the
// name ends at 68, the runs start at 72, and the whole attribute is 80 bytes for each run list
// used here.
inline Bytes NamedNonResident(std::uint32_t type, std::u16string_view name, const Bytes& pairs, std::uint64_t lowestVcn,
                              std::uint64_t highestVcn, std::uint64_t size, std::uint16_t instance) {
  const std::size_t pairsAt = (0x40 + 2 * name.size() + 7) & ~std::size_t{7};
  // The extra byte is the zero that ends the run list; it comes from the zero-filled buffer and is
  // not written below.
  Bytes a((pairsAt + pairs.size() + 1 + 7) & ~std::size_t{7});
  Put<std::uint32_t>(a, 0, type);
  Put<std::uint32_t>(a, 4, static_cast<std::uint32_t>(a.size()));
  Put<std::uint8_t>(a, 8, 1);
  Put<std::uint8_t>(a, 9, static_cast<std::uint8_t>(name.size()));
  Put<std::uint16_t>(a, 0x0A, 0x40);
  Put<std::uint16_t>(a, 0x0E, instance);
  Put<std::uint64_t>(a, 0x10, lowestVcn);
  Put<std::uint64_t>(a, 0x18, highestVcn);
  Put<std::uint16_t>(a, 0x20, static_cast<std::uint16_t>(pairsAt));
  // Allocated, data and initialized size are all the same, so the sparse clusters count in each of
  // them.
  Put<std::uint64_t>(a, 0x28, size);
  Put<std::uint64_t>(a, 0x30, size);
  Put<std::uint64_t>(a, 0x38, size);
  PutName(a, 0x40, name);
  std::copy(pairs.begin(), pairs.end(), a.begin() + static_cast<std::ptrdiff_t>(pairsAt));
  return a;
}

// The fixed part is 0x1A bytes, so an entry for $J takes 26 + 4 = 30, rounded up to 32. The
// attribute id at 0x18 stays zero, which matches instance 0 of the $J pieces in records 25 and 26.
inline Bytes NamedListEntry(std::uint32_t type, std::u16string_view name, std::uint64_t segment,
                            std::uint64_t lowestVcn) {
  Bytes e((0x1A + 2 * name.size() + 7) & ~std::size_t{7});
  Put<std::uint32_t>(e, 0, type);
  Put<std::uint16_t>(e, 4, static_cast<std::uint16_t>(e.size()));
  Put<std::uint8_t>(e, 6, static_cast<std::uint8_t>(name.size()));
  Put<std::uint8_t>(e, 7, 0x1A);
  Put<std::uint64_t>(e, 8, lowestVcn);
  Put<std::uint64_t>(e, 0x10, segment);
  PutName(e, 0x1A, name);
  return e;
}

// journal: the bytes of $J's two clusters of data (at most 8 KiB).
inline Bytes JournalVolume(const Bytes& journal, bool withList, bool withJournal = true) {
  VolumeBuilder v(80, 256);
  constexpr std::uint64_t kClusters = kSparseClusters + 2;
  constexpr std::uint64_t kSize = kClusters * VolumeBuilder::kCluster;
  v.Set(5, RecordBuilder()
               .Sequence(5)
               .Flags(3)
               .Resident(0x10, StandardInfo(0))
               .Resident(0x30, FileName(kRootRef, u".", 3), 1)
               .Build());
  v.Set(11, RecordBuilder()
                .Sequence(11)
                .Flags(3)
                .Resident(0x10, StandardInfo(0))
                .Resident(0x30, FileName(kRootRef, u"$Extend", 3), 1)
                .Build());
  // The header byte 0x01 means one length byte and no offset, which marks a sparse run of four
  // clusters.
  const Bytes sparse = {std::byte{0x01}, std::byte{kSparseClusters}};
  // The header byte 0x11 means one length byte and one offset byte: two clusters at cluster 100.
  // The offset is signed, so kJournalCluster must stay below 128. A sparse run does not move the
  // base for the next offset, so these bytes hold both alone and after the sparse run.
  const Bytes data = {std::byte{0x11}, std::byte{2}, std::byte{kJournalCluster}};
  if (withJournal) {
    RecordBuilder jrnl;
    jrnl.Sequence(2).Resident(0x10, StandardInfo(0)).Resident(0x30, FileName(Ref(11, 11), u"$UsnJrnl", 3), 1);
    if (withList) {
      Bytes list = AttributeList({{0x10, Ref(kJournalEntry, 2), 0}, {0x30, Ref(kJournalEntry, 2), 1}});
      // The two $J entries follow each other by lowest VCN, 0 and then 4, and together cover the
      // stream without a gap. Their references carry sequence 1, which records 25 and 26 must
      // have.
      Append(list, NamedListEntry(0x80, u"$J", Ref(25, 1), 0));
      Append(list, NamedListEntry(0x80, u"$J", Ref(26, 1), kSparseClusters));
      jrnl.Resident(0x20, list, 2);
      v.Set(25, RecordBuilder()
                    .Base(Ref(kJournalEntry, 2))
                    .Raw(NamedNonResident(0x80, u"$J", sparse, 0, kSparseClusters - 1, kSize, 0))
                    .Build());
      v.Set(26, RecordBuilder()
                    .Base(Ref(kJournalEntry, 2))
                    .Raw(NamedNonResident(0x80, u"$J", data, kSparseClusters, kClusters - 1, kSize, 0))
                    .Build());
    } else {
      // Here one attribute holds both runs and covers VCN 0 to 5.
      Bytes pairs = sparse;
      Append(pairs, data);
      jrnl.Raw(NamedNonResident(0x80, u"$J", pairs, 0, kClusters - 1, kSize, 3));
    }
    v.Set(kJournalEntry, jrnl.Build());
  }
  v.Set(64, VolumeBuilder::File(kRootRef, u"dir").Sequence(3).Flags(3).Build());
  // Flags 0 marks the record as free. Its sequence is already 4, so journal records for the file
  // still refer to (65, 3).
  v.Set(65, VolumeBuilder::File(Ref(64, 3), u"old.txt").Sequence(4).Flags(0).Build());
  // Record 67 has no name of its own; the base reference (67, 2) in this record is what ties
  // ext.txt to it.
  v.Set(66, RecordBuilder().Base(Ref(67, 2)).Resident(0x30, FileName(Ref(64, 3), u"ext.txt"), 0).Build());
  v.Set(67, RecordBuilder().Sequence(2).Resident(0x10, StandardInfo(0)).Build());
  Bytes image = v.Build();
  // The run list only names the clusters, so the bytes must be put there by hand, at 100 * 4096 =
  // 409600.
  std::copy(journal.begin(), journal.end(),
            image.begin() + static_cast<std::ptrdiff_t>(kJournalCluster * VolumeBuilder::kCluster));
  return image;
}

}  // namespace lorvane::testing

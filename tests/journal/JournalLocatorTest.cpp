/*
 * Runs the path from a volume image to a finished journal listing. ReadMftNames collects the names
 * and the journal's record number, LocateJournal turns that record into a stream of extents,
 * DataOf reduces the stream to its readable ranges, and WriteJournalListing joins the records with
 * the names. The names must be read first, since both the locating step and the listing depend on
 * them.
 */
#include "journal/JournalLocator.h"

#include <gtest/gtest.h>

#include "journal/JournalListing.h"
#include "journal/JournalVolume.h"
#include "journal/MftNames.h"
#include "journal/NameState.h"

namespace lorvane::journal {
namespace {

using testing::Append;
using testing::Bytes;
using testing::kRootRef;
using testing::Ref;

// Gives "-" when no slot has exactly this reference, sequence number included. The name is copied
// unit by unit into chars, which suits the ASCII names used here.
std::string NameAt(NameState& state, std::uint64_t reference) {
  const NameSlot* slot = state.Find(reference);
  return slot == nullptr ? "-" : std::string(state.Name(*slot).begin(), state.Name(*slot).end());
}

TEST(MftNames, KeysInUseRecordsByTheirReferenceAndFreedOnesByTheOneBefore) {
  const Bytes image = testing::JournalVolume({}, false);
  ntfs::MemoryByteSource source(image);
  auto volume = ntfs::Volume::Open(source);
  ASSERT_TRUE(volume);
  MftNames names = ReadMftNames(*volume);
  EXPECT_EQ(names.journalRecord, testing::kJournalEntry);
  EXPECT_EQ(NameAt(names.state, kRootRef), ".");
  EXPECT_EQ(NameAt(names.state, Ref(64, 3)), "dir");
  // Record 65 is free and carries sequence 4, because freeing a record raises its sequence. The
  // file was known as (65, 3), so its name is kept under that reference and (65, 4) finds nothing.
  EXPECT_EQ(NameAt(names.state, Ref(65, 3)), "old.txt");
  EXPECT_EQ(NameAt(names.state, Ref(65, 4)), "-");
  EXPECT_EQ(NameAt(names.state, Ref(67, 2)), "ext.txt");
  EXPECT_EQ(names.state.Find(Ref(65, 3))->parent, Ref(64, 3));

  EXPECT_EQ(SequenceBeforeFree(0), std::nullopt);
  // Sequence numbers skip 0 when they wrap, so the one before 1 is 0xFFFF.
  EXPECT_EQ(SequenceBeforeFree(1), 0xFFFF);
  EXPECT_EQ(SequenceBeforeFree(7), 6);
}

TEST(JournalLocator, FindsJsRunsInTheRecordOrThroughItsAttributeList) {
  Bytes journal;
  const std::int64_t base = testing::kSparseClusters * testing::VolumeBuilder::kCluster;
  Append(journal, testing::UsnV2({Ref(65, 3), Ref(64, 3), u"old.txt", base, 0x80000200}));
  Append(journal, testing::UsnV2({Ref(67, 2), Ref(64, 3), u"ext.txt", base + 88, 0x100}));
  // Both layouts must give the same stream and the same listing, so the expectations below do not
  // depend on withList.
  for (const bool withList : {false, true}) {
    const Bytes image = testing::JournalVolume(journal, withList);
    ntfs::MemoryByteSource source(image);
    auto volume = ntfs::Volume::Open(source);
    ASSERT_TRUE(volume);
    MftNames names = ReadMftNames(*volume);
    ASSERT_TRUE(names.journalRecord);
    auto located = LocateJournal(*volume, *names.journalRecord);
    // The variant holds a string when locating fails. gtest evaluates the streamed message only on
    // failure, so the std::get for the string does not throw on success.
    ASSERT_TRUE(std::holds_alternative<JournalStream>(located)) << std::get<std::string>(located);
    const auto& stream = std::get<JournalStream>(located);
    EXPECT_EQ(stream.dataSize, 6U * 4096U) << withList;
    ASSERT_EQ(stream.extents.size(), 2U) << withList;
    EXPECT_TRUE(stream.extents[0].sparse);
    EXPECT_EQ(stream.extents[1].lcn, testing::kJournalCluster);
    const JournalData data = DataOf(*volume, stream);
    ASSERT_EQ(data.ranges.size(), 1U);
    // The four sparse clusters are left out, so the range starts at 4 * 4096 = 16384, which is
    // also the USN of the first record.
    EXPECT_EQ(data.ranges[0].begin, 4U * 4096U);
    EXPECT_EQ(data.ranges[0].end, 6U * 4096U);

    struct Sink final : ByteSink {
      void Write(std::span<const std::byte> bytes) override {
        text.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());  // NOLINT
      }
      std::string text;
    } sink;
    JournalListingOptions options;
    options.format = JournalFormat::kText;
    const auto counts = WriteJournalListing(names.state, data, options, sink);
    EXPECT_EQ(counts.scan.records, 2U);
    EXPECT_EQ(counts.unresolved, 0U);
    EXPECT_EQ(sink.text,
              "16384 2020-10-28T18:21:32.9284395Z FILE_DELETE|CLOSE D:\\dir\\old.txt\n"
              "16472 2020-10-28T18:21:32.9284395Z FILE_CREATE D:\\dir\\ext.txt\n");
  }
}

}  // namespace
}  // namespace lorvane::journal

/*
 * Checks that reading an MFT record's attributes, and the values inside them, stays within the
 * bytes at hand. For the walk, a well-formed record is built without its update sequence, damaged
 * in one place, guarded, and only then prepared and walked, so that the damage reaches the walker
 * and not the sector check. The later tests give value bytes straight to the parsers for standard
 * information, file names and attribute lists.
 */
#include <gtest/gtest.h>

#include "ntfs/Attributes.h"
#include "support/NtfsBuilder.h"

namespace lorvane::ntfs {
namespace {

using testing::Bytes;
using testing::Put;
using testing::RecordBuilder;

// Holds the types handed out before the walk stopped, and the step that stopped it.
struct Walk {
  std::vector<std::uint32_t> types;
  AttributeWalker::Step last = AttributeWalker::Step::kEnd;
};

Walk WalkAll(Bytes& record) {
  Walk walk;
  const auto header = PrepareRecord(record);
  EXPECT_TRUE(header.ok());
  // EXPECT_TRUE does not leave the function, so this return keeps a failed header from being
  // dereferenced below.
  if (!header) {
    return walk;
  }
  AttributeWalker walker(record, *header);
  AttributeView attr;
  // A walker that does not move on, as a length of zero might cause, fails the test after 100
  // turns instead of hanging it.
  for (int guard = 0; guard < 100; ++guard) {
    walk.last = walker.Next(attr);
    if (walk.last != AttributeWalker::Step::kAttribute) {
      // Asking again gives the same answer.
      EXPECT_EQ(walker.Next(attr), walk.last);
      return walk;
    }
    walk.types.push_back(attr.type);
  }
  ADD_FAILURE() << "the walk does not end";
  return walk;
}

// The record's first attribute starts at 0x38 (after an array of 3 entries).
constexpr std::size_t kFirst = 0x38;

// The first attribute takes 0x60 bytes from 0x38, the second 0x68 bytes from 0x98, so the end
// marker belongs at 0x100. The last walk case sets the bytes in use to just that, which cuts the
// marker off after two good attributes. Build(false) leaves the sector ends as plain data for
// Guard.
Bytes TwoAttributes() {
  return RecordBuilder()
      .Resident(0x10, testing::StandardInfo(5))
      .Resident(0x30, testing::FileName(5, u"name"), 3)
      .Build(false);
}

// Corrupts an unguarded record, then adds the update sequence.
Bytes Guard(Bytes record) {
  const std::uint16_t usn = 1;
  Put<std::uint16_t>(record, 0x30, usn);
  // The last two bytes of each sector move into the array before the sequence number takes their
  // place. In a 1024-byte record bytes 510 and 511 go to 0x32, and 1022 and 1023 to 0x34. The
  // other order would lose the original bytes.
  for (std::size_t b = 1; b <= record.size() / 512; ++b) {
    record[0x30 + 2 * b] = record[b * 512 - 2];
    record[0x30 + 2 * b + 1] = record[b * 512 - 1];
    Put<std::uint16_t>(record, b * 512 - 2, usn);
  }
  return record;
}

// The change is a plain function pointer, so the lambdas in the table cannot capture anything.
struct WalkCase {
  const char* what;
  void (*change)(Bytes&);
  std::size_t attributesBefore;
  AttributeWalker::Step last;
};

class AttributeWalkTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(AttributeWalkTest, StopsInsideTheRecord) {
  const WalkCase& c = GetParam();
  Bytes record = TwoAttributes();
  // The change has to come before Guard, which works from the bytes as they stand at the sector
  // ends.
  c.change(record);
  record = Guard(record);
  const Walk walk = WalkAll(record);
  EXPECT_EQ(walk.types.size(), c.attributesBefore) << c.what;
  EXPECT_EQ(walk.last, c.last) << c.what;
}

// Offsets count from the attribute's start: 4 is its length, 8 the non-resident flag, 9 and 0x0A
// the name's length and offset, 0x10 and 0x14 the value's. The value fills the first attribute
// exactly, 0x18 + 0x48 = 0x60, so a length of 0x49 is one byte too many. Damage to the first
// attribute must yield no attribute at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, AttributeWalkTest,
    ::testing::Values(
        WalkCase{"well formed", [](Bytes&) {}, 2, AttributeWalker::Step::kEnd},
        WalkCase{"length zero", [](Bytes& r) { Put<std::uint32_t>(r, kFirst + 4, 0); }, 0,
                 AttributeWalker::Step::kCorrupt},
        WalkCase{"length shorter than a header", [](Bytes& r) { Put<std::uint32_t>(r, kFirst + 4, 0x10); }, 0,
                 AttributeWalker::Step::kCorrupt},
        WalkCase{"length past the bytes in use", [](Bytes& r) { Put<std::uint32_t>(r, kFirst + 4, 0x400); }, 0,
                 AttributeWalker::Step::kCorrupt},
        WalkCase{"length not a multiple of 8", [](Bytes& r) { Put<std::uint32_t>(r, kFirst + 4, 0x61); }, 0,
                 AttributeWalker::Step::kCorrupt},
        WalkCase{"value past the attribute", [](Bytes& r) { Put<std::uint32_t>(r, kFirst + 0x10, 0x49); }, 0,
                 AttributeWalker::Step::kCorrupt},
        WalkCase{"value offset past the attribute", [](Bytes& r) { Put<std::uint16_t>(r, kFirst + 0x14, 0xF000); }, 0,
                 AttributeWalker::Step::kCorrupt},
        WalkCase{"value offset plus length past 32 bits",
                 [](Bytes& r) {
                   // 0x20 + 0xFFFFFFF0 is 0x100000010; cut to 32 bits it would be 0x10 and seem to
                   // lie inside the attribute.
                   Put<std::uint16_t>(r, kFirst + 0x14, 0x20);
                   Put<std::uint32_t>(r, kFirst + 0x10, 0xFFFFFFF0U);
                 },
                 0, AttributeWalker::Step::kCorrupt},
        WalkCase{"name past the attribute",
                 [](Bytes& r) {
                   // The name's length counts 2-byte characters: 0x18 + 80 is 0x68, past the
                   // attribute's 0x60.
                   Put<std::uint8_t>(r, kFirst + 9, 40);
                   Put<std::uint16_t>(r, kFirst + 0x0A, 0x18);
                 },
                 0, AttributeWalker::Step::kCorrupt},
        WalkCase{"non-resident without a place for its runs", [](Bytes& r) { Put<std::uint8_t>(r, kFirst + 8, 1); }, 0,
                 AttributeWalker::Step::kCorrupt},
        WalkCase{"no end marker before the bytes in use end",
                 [](Bytes& r) { Put<std::uint32_t>(r, 0x18, kFirst + 0x60 + 0x68); }, 2,
                 AttributeWalker::Step::kCorrupt}));

// The short form ends before the security id and the USN, so these read as 0 while the flags,
// common to both forms, are still taken. The short form has 48 bytes, and 47 are refused.
TEST(StandardInformation, TakesUsnOnlyFromTheLongForm) {
  const auto longForm = ParseStandardInformation(testing::StandardInfo(0x1234, 0x26, 0x77));
  ASSERT_TRUE(longForm);
  EXPECT_EQ(longForm->usn, 0x1234);
  EXPECT_EQ(longForm->flags, 0x26U);
  EXPECT_EQ(longForm->securityId, 0x77U);
  const auto shortForm = ParseStandardInformation(testing::StandardInfo(0x1234, 0x26, 0x77, false));
  ASSERT_TRUE(shortForm);
  EXPECT_EQ(shortForm->usn, 0);
  EXPECT_EQ(shortForm->securityId, 0U);
  EXPECT_EQ(shortForm->flags, 0x26U);
  EXPECT_FALSE(ParseStandardInformation(Bytes(47)));
}

TEST(FileNameValue, NameMustFitTheValue) {
  const Bytes value = testing::FileName(0x0003000000000040ULL, u"abc", 2);
  const auto name = ParseFileName(value);
  ASSERT_TRUE(name);
  EXPECT_EQ(name->parentReference, 0x0003000000000040ULL);
  EXPECT_EQ(name->nameSpace, 2);
  // The size is in bytes: three characters of 2 bytes.
  EXPECT_EQ(name->name.size(), 6U);
  // One byte less cuts the last character; 0x41 bytes cut the fixed part, which is 0x42 long.
  EXPECT_FALSE(ParseFileName(std::span(value).first(value.size() - 1)));
  EXPECT_FALSE(ParseFileName(std::span(value).first(0x41)));
}

TEST(AttributeListValue, WalksEntriesAndStopsAtBadLengths) {
  Bytes list = testing::AttributeList({{0x10, 40, 0}, {0x30, 41, 3}});
  AttributeListWalker walker(list);
  AttributeListEntry entry;
  ASSERT_EQ(walker.Next(entry), AttributeListWalker::Step::kEntry);
  ASSERT_EQ(walker.Next(entry), AttributeListWalker::Step::kEntry);
  EXPECT_EQ(entry.type, 0x30U);
  EXPECT_EQ(entry.segmentReference, 41U);
  EXPECT_EQ(entry.instance, 3);
  EXPECT_EQ(walker.Next(entry), AttributeListWalker::Step::kEnd);

  for (const int badLength : {0, 0x10, 0x41}) {
    Bytes bad = list;
    // Entries here are 0x20 bytes long, so this is the length field of the second one. 0 would
    // never move on, 0x10 is less than an entry's header, and 0x41 runs past the 0x20 bytes left.
    Put<std::uint16_t>(bad, 0x20 + 4, static_cast<std::uint16_t>(badLength));
    AttributeListWalker badWalker(bad);
    ASSERT_EQ(badWalker.Next(entry), AttributeListWalker::Step::kEntry);
    EXPECT_EQ(badWalker.Next(entry), AttributeListWalker::Step::kCorrupt) << badLength;
    // Asked again, the walker must repeat its answer and not step past the bad entry.
    EXPECT_EQ(badWalker.Next(entry), AttributeListWalker::Step::kCorrupt) << badLength;
  }
  EXPECT_EQ(AttributeListWalker(std::span(list).first(10)).Next(entry), AttributeListWalker::Step::kCorrupt);
}

}  // namespace
}  // namespace lorvane::ntfs

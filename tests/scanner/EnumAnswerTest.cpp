/*
 * Feeds hand-built enumeration answers to the record walk, and then to the whole scan through a
 * fake platform. An answer is an eight-byte head, holding the number the next request starts from,
 * followed by records that each state their own length. The walk cases bend lengths and offsets to
 * fix which records are still reported and where the walk stops. The scan cases show how the head
 * drives the chain of requests and what ends it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/LittleEndian.h"
#include "scanner/EnumAnswer.h"
#include "scanner/uSearchNTFS.h"
#include "support/FakeVolumePlatform.h"

namespace lorvane::scanner {
namespace {

using testing::AnswerBuilder;
using testing::FakeVolumePlatform;

// Holds the name as a string of its own, and the defaulted comparison lets whole vectors be
// checked at once.
struct Seen {
  std::uint64_t fileRef;
  std::uint64_t parentRef;
  std::u16string name;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> Walk(const std::vector<std::byte>& answer) {
  std::vector<Seen> seen;
  WalkEnumAnswer(answer, [&](const UsnRecordView& r) {
    seen.push_back({r.fileReferenceNumber, r.parentFileReferenceNumber, DecodeName(r.name)});
  });
  return seen;
}

TEST(WalkEnumAnswer, DecodingCases) {
  struct Case {
    const char* what;
    std::vector<std::byte> answer;
    std::vector<Seen> expected;
  };
  // A record whose name runs to its very end, followed by another record.
  AnswerBuilder tight(1);
  tight.Record(1, 5, u"abcd");  // 60 + 8 = 68, rounded to 72: name ends 4 bytes early
  // Cuts the four bytes of padding from both the stated length and the answer, so the name ends
  // exactly where the record does and the next record starts at byte 76.
  tight.Put<std::uint32_t>(8, 68);
  tight.Truncate(8 + 68);
  tight.Record(2, 5, u"next");

  AnswerBuilder oddLength(1);
  oddLength.Record(3, 5, u"xyz");
  // Offset 56 of a record holds the name's length in bytes. Five bytes hold two whole UTF-16
  // units, so "xyz" reads as "xy".
  oddLength.Put<std::uint16_t>(8 + 56, 5);

  AnswerBuilder pastEnd(1);
  pastEnd.Record(4, 5, u"ok").Record(5, 5, u"long");
  // The first record takes 60 + 4 = 64 bytes, which puts the second one's length field at 8 + 64.
  // A length of 4096 runs past the answer, so that record is dropped.
  pastEnd.Put<std::uint32_t>(8 + 64, 4096);

  AnswerBuilder namePastEnd(1);
  namePastEnd.Record(6, 5, u"ok").Record(7, 5, u"bad");
  // Offset 58 holds where the name starts within the record; 0xFFF0 points far outside this
  // answer.
  namePastEnd.Put<std::uint16_t>(8 + 64 + 58, 0xFFF0);

  AnswerBuilder strayTail(1);
  strayTail.Record(8, 5, u"a");
  strayTail.Truncate(strayTail.Size() + 55);  // remaining count 63 > 60, but only 55 bytes follow

  // A record of length zero is still reported, but gives no distance to the next one, so the walk
  // ends there and the third record is not seen.
  const std::vector<Case> cases = {
      {"head alone", AnswerBuilder(9).Bytes(), {}},
      {"60 bytes", AnswerBuilder(9).Truncate(60).Bytes(), {}},
      {"one record", AnswerBuilder(9).Record(1, 5, u"a").Bytes(), {{1, 5, u"a"}}},
      {"empty name", AnswerBuilder(9).Record(1, 5, u"").Bytes(), {{1, 5, u""}}},
      {"zero record length keeps its line and ends the answer",
       AnswerBuilder(9).Record(1, 5, u"a").Record(2, 5, u"b", 0).Record(3, 5, u"c").Bytes(),
       {{1, 5, u"a"}, {2, 5, u"b"}}},
      {"name reaching the end of its record", tight.Bytes(), {{1, 5, u"abcd"}, {2, 5, u"next"}}},
      {"odd name length rounds down", oddLength.Bytes(), {{3, 5, u"xy"}}},
      {"record reaching past the answer", pastEnd.Bytes(), {{4, 5, u"ok"}}},
      {"name reaching past the answer", namePastEnd.Bytes(), {{6, 5, u"ok"}}},
      {"stray bytes after the last record", strayTail.Bytes(), {{8, 5, u"a"}}},
      {"surrogates untouched",
       AnswerBuilder(9).Record(1, 5, std::u16string(u"\xD800-\U0001F600-\xDC00")).Bytes(),
       {{1, 5, std::u16string(u"\xD800-\U0001F600-\xDC00")}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Walk(c.answer), c.expected);
  }
}

TEST(WalkEnumAnswer, ShortRecordLengthsStillEnd) {
  // A record length of 8 makes records overlap; the walk must still end
  // inside the answer.
  AnswerBuilder answer(1);
  for (int i = 0; i < 20; ++i) {
    answer.Record(static_cast<std::uint64_t>(i), 5, u"n", 8);
  }
  const auto seen = Walk(answer.Bytes());
  // The first record is whole and must be reported. The bound below allows one visit for every
  // eight bytes, the stated record length.
  EXPECT_FALSE(seen.empty());
  EXPECT_LE(seen.size(), answer.Size() / 8);
}

TEST(GetNtfsFileList, NextRequestStartsFromEveryHeadEvenWithoutRecords) {
  FakeVolumePlatform fake;
  // Three answers lead to four requests: the last one finds no scripted answer, fails and so ends
  // the scan. The first and third answers carry no record, yet their heads must still set the next
  // start.
  fake.enumAnswers = {
      FakeVolumePlatform::Answer(AnswerBuilder(0x10)),
      FakeVolumePlatform::Answer(AnswerBuilder(0x20).Record(40, 7, u"x").Record(41, 7, u"y", 0).Record(42, 7, u"z")),
      FakeVolumePlatform::Answer(AnswerBuilder(0x30).Truncate(60)),
  };
  EntryList list;
  ASSERT_TRUE(GetNtfsFileList(fake, u'D', list));
  std::vector<std::uint64_t> starts;
  for (const auto& io : fake.ioctls) {
    if (io.code == win::FSCTL_ENUM_USN_DATA) {
      // The request begins with the number to start from.
      starts.push_back(*ReadLE<std::uint64_t>(io.in, 0));
    }
  }
  EXPECT_EQ(starts, (std::vector<std::uint64_t>{0, 0x10, 0x20, 0x30}));
  // The record after y is lost, because y has length zero.
  ASSERT_EQ(list.Count(), 2U);
  EXPECT_EQ(list.Text(0), u"D:\\x");
  EXPECT_EQ(list.Text(1), u"D:\\y");
}

TEST(GetNtfsFileList, AnswerShorterThanItsHeadEndsTheEnumeration) {
  FakeVolumePlatform fake;
  fake.enumAnswers = {FakeVolumePlatform::Answer(AnswerBuilder(0x10).Record(40, 7, u"x")),
                      testing::IoAnswer{true, 0, std::vector<std::byte>(4)},
                      FakeVolumePlatform::Answer(AnswerBuilder(0x30).Record(50, 7, u"never"))};
  EntryList list;
  ASSERT_TRUE(GetNtfsFileList(fake, u'D', list));
  ASSERT_EQ(list.Count(), 1U);
  EXPECT_EQ(list.Text(0), u"D:\\x");
}

}  // namespace
}  // namespace lorvane::scanner

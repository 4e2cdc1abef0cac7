/*
 * Builds in memory a present $MFT state and a journal, and compares the path text each record ends
 * up with against the path its file had at that moment. Rewind drives this: it seeds a NameState,
 * passes the steps oldest first through Keep, then lets PathRewind resolve the stored records and
 * write their paths. The tests cover renames, deletions, moves and links, chains that cannot be
 * followed, and the limits on walking and on text. Steps and budget are checked by count, not by
 * time.
 */
#include "journal/PathRewind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/UsnBuilder.h"

namespace lorvane::journal {
namespace {

using testing::Bytes;
using testing::kRootRef;
using testing::Ref;

// Bits of one reason mask, so a record can carry several: kHardLink | kCreate is 0x10100.
constexpr std::uint32_t kCreate = 0x100;
constexpr std::uint32_t kDelete = 0x200;
constexpr std::uint32_t kRenameOld = 0x1000;
constexpr std::uint32_t kRenameNew = 0x2000;
constexpr std::uint32_t kHardLink = 0x10000;
constexpr std::uint32_t kExtend = 0x2;

// NameState and UsnRecord take names as raw bytes, so the literal is written from offset 0 into an
// empty buffer.
Bytes Utf16(std::u16string_view name) {
  Bytes b;
  testing::PutName(b, 0, name);
  return b;
}

// One name as $MFT has it after the whole journal has happened. The name is a view, so it must
// point at text that outlives the call, as the literals here do.
struct Now {
  std::uint64_t reference;
  std::u16string_view name;
  std::uint64_t parent;
};

// One journal record. Version 4 makes it a range record, and Rewind then ignores the name given
// here.
struct Step {
  std::uint64_t file;
  std::uint64_t parent;
  std::u16string_view name;
  std::uint32_t reasons;
  int version = 2;
};

// Paths and flags stand in journal order, one for each record, so index 0 is the oldest.
struct Outcome {
  std::vector<std::string> paths;
  std::vector<bool> resolved;
  std::uint64_t steps = 0;
};

// The state $MFT gives now, and the journal oldest first.
Outcome Rewind(const std::vector<Now>& mft, const std::vector<Step>& journal,
               std::string drive = "D:", std::uint64_t budget = 1 << 20) {
  NameState state;
  // The root is its own parent, which is where a walk upwards has to end. Its name "." does not
  // show in paths; the drive stands in its place, as in "D:\Old".
  state.SetFromMft(kRootRef, Utf16(u"."), kRootRef, true);
  for (const Now& now : mft) {
    state.SetFromMft(now.reference, Utf16(now.name), now.parent, true);
  }
  std::vector<StoredRecord> records;
  for (const Step& step : journal) {
    UsnRecord r;
    const Bytes name = Utf16(step.name);
    r.majorVersion = static_cast<std::uint16_t>(step.version);
    r.file = step.file;
    r.parent = step.parent;
    r.reasons = step.reasons;
    // A range record carries no name, so its path must come wholly from the state. For the others
    // the span points into this iteration's buffer, which is gone once the loop turns, so nothing
    // may still look at it after Keep returns.
    r.name = step.version == 4 ? std::span<const std::byte>() : std::span<const std::byte>(name);
    Keep(r, state, records);
  }
  PathRewind rewind(state, std::move(drive), budget);
  // Resolve has to come before the loop below, which reads the records as const and expects their
  // resolved flag to be settled.
  rewind.Resolve(records);
  Outcome out;
  for (const StoredRecord& record : records) {
    std::string path;
    rewind.AppendPath(record, path);
    out.paths.push_back(path);
    out.resolved.push_back(record.resolved);
  }
  out.steps = rewind.Steps();
  return out;
}

// The expected paths run parallel to the journal. In the first case $MFT knows only "New", yet the
// first three records must say "D:\Old": the rename-old record still belongs to the old name, and
// the rename-new record is the first to show the new one.
TEST(PathRewind, GivesEachRecordThePathItsFileHadThen) {
  struct Case {
    const char* what;
    std::vector<Now> mft;
    std::vector<Step> journal;
    std::vector<std::string> paths;
  };
  const std::uint64_t a = Ref(64, 1);
  const std::uint64_t b = Ref(65, 1);
  const std::uint64_t f = Ref(66, 1);
  // In the reuse case record 64 now has sequence 2, while the file's parent is 64 with sequence 1,
  // so "Gone" can be learned only from the journal. In the grandparent case the parent "Mid" never
  // changes, but its path does, so a path remembered for it must not outlive the rename above it.
  // The range record has no name and gets "f.txt" in A, the place the later rename-old record
  // tells of.
  const Case cases[] = {
      {"a folder renamed after its files were written",
       {{a, u"New", kRootRef}, {f, u"a.txt", a}},
       {{a, kRootRef, u"Old", kCreate},
        {f, a, u"a.txt", kCreate},
        {a, kRootRef, u"Old", kRenameOld},
        {a, kRootRef, u"New", kRenameNew},
        {f, a, u"a.txt", kExtend}},
       {"D:\\Old", "D:\\Old\\a.txt", "D:\\Old", "D:\\New", "D:\\New\\a.txt"}},
      {"a folder deleted and its record reused",
       {{Ref(64, 2), u"Reused", kRootRef}, {f, u"x.txt", a}},
       {{a, kRootRef, u"Gone", kCreate},
        {f, a, u"x.txt", kCreate},
        {f, a, u"x.txt", kDelete},
        {a, kRootRef, u"Gone", kDelete},
        {Ref(64, 2), kRootRef, u"Reused", kCreate}},
       {"D:\\Gone", "D:\\Gone\\x.txt", "D:\\Gone\\x.txt", "D:\\Gone", "D:\\Reused"}},
      {"a file moved between folders",
       {{a, u"A", kRootRef}, {b, u"B", kRootRef}, {f, u"f.txt", b}},
       {{f, a, u"f.txt", kCreate},
        {f, a, u"f.txt", kExtend},
        {f, a, u"f.txt", kRenameOld},
        {f, b, u"f.txt", kRenameNew},
        {f, b, u"f.txt", kExtend}},
       {"D:\\A\\f.txt", "D:\\A\\f.txt", "D:\\A\\f.txt", "D:\\B\\f.txt", "D:\\B\\f.txt"}},
      {"hard links: each record under the link it names",
       {{a, u"A", kRootRef}, {b, u"B", kRootRef}, {f, u"f.txt", a}},
       {{f, a, u"f.txt", kCreate}, {f, b, u"link.txt", kHardLink | kCreate}, {f, a, u"f.txt", kExtend}},
       {"D:\\A\\f.txt", "D:\\B\\link.txt", "D:\\A\\f.txt"}},
      {"a grandparent renamed: what was remembered through it is dropped",
       {{a, u"Top2", kRootRef}, {b, u"Mid", a}, {f, u"f", b}},
       {{f, b, u"f", kExtend},
        {a, kRootRef, u"Top1", kRenameOld},
        {a, kRootRef, u"Top2", kRenameNew},
        {f, b, u"f", kExtend}},
       {"D:\\Top1\\Mid\\f", "D:\\Top1", "D:\\Top2", "D:\\Top2\\Mid\\f"}},
      {"a range record: its file's path in the state of its moment",
       {{a, u"A", kRootRef}, {f, u"f.txt", a}},
       {{f, a, u"", 0x2, 4}, {f, a, u"f.txt", kRenameOld}, {f, kRootRef, u"g.txt", kRenameNew}},
       {"D:\\A\\f.txt", "D:\\A\\f.txt", "D:\\g.txt"}},
  };
  for (const Case& c : cases) {
    const Outcome out = Rewind(c.mft, c.journal);
    EXPECT_EQ(out.paths, c.paths) << c.what;
    EXPECT_EQ(out.resolved, std::vector<bool>(c.paths.size(), true)) << c.what;
  }
}

// A walk that meets a reference it cannot find puts "<unknown RECORD-SEQUENCE>" there and keeps
// the names below it, so a known "Sub" in unknown folder 901-1 gives "<unknown 901-1>\Sub\n.txt".
// The record is then marked unresolved.
TEST(PathRewind, MarksWhatItCannotResolveAndNeverLoops) {
  const std::uint64_t a = Ref(64, 1);
  const std::uint64_t b = Ref(65, 1);
  struct Case {
    const char* what;
    std::vector<Now> mft;
    Step step;
    std::string path;
  };
  // The sequence number is part of the identity: 900-4 in $MFT must not answer for 900-3. An empty
  // path marks the loop case, where only the start of the text is checked, since the folder at
  // which the walk gives up is not fixed.
  const Case cases[] = {
      {"an unknown parent", {}, {Ref(70, 1), Ref(900, 3), u"n.txt", kCreate}, "<unknown 900-3>\\n.txt"},
      {"a parent known under another sequence number",
       {{Ref(900, 4), u"Other", kRootRef}},
       {Ref(70, 1), Ref(900, 3), u"n.txt", kCreate},
       "<unknown 900-3>\\n.txt"},
      {"a known folder in an unknown one",
       {{a, u"Sub", Ref(901, 1)}},
       {Ref(70, 1), a, u"n.txt", kCreate},
       "<unknown 901-1>\\Sub\\n.txt"},
      {"folders that are each other's parents", {{a, u"A", b}, {b, u"B", a}}, {Ref(70, 1), a, u"n.txt", kCreate}, ""},
      {"a range record of an unknown file", {}, {Ref(70, 1), a, u"", 0x2, 4}, "<unknown 70-1>"},
  };
  for (const Case& c : cases) {
    const Outcome out = Rewind(c.mft, {c.step});
    ASSERT_EQ(out.paths.size(), 1U);
    EXPECT_FALSE(out.resolved[0]) << c.what;
    if (c.path.empty()) {
      EXPECT_EQ(out.paths[0].rfind("<unknown ", 0), 0U) << out.paths[0];
      // A and B lead to each other for ever, so only the depth limit ends this walk, and the count
      // must stay close to it.
      EXPECT_LE(out.steps, kMaxPathDepth + 2) << c.what;
    } else {
      EXPECT_EQ(out.paths[0], c.path) << c.what;
    }
  }
}

TEST(PathRewind, RemembersFolderPathsWhileTheyHold) {
  // A deep folder and many records in it: each walk after the first stops at
  // the remembered path of the folder, whatever the depth.
  std::vector<Now> mft;
  std::uint64_t parent = kRootRef;
  for (std::uint64_t i = 0; i < 200; ++i) {
    // Each folder is the parent of the next, so after the loop parent is the deepest one, 299-1.
    mft.push_back({Ref(100 + i, 1), u"d", parent});
    parent = Ref(100 + i, 1);
  }
  std::vector<Step> journal;
  for (std::uint64_t i = 0; i < 1000; ++i) {
    journal.push_back({Ref(1000 + i, 1), parent, u"f", kCreate});
  }
  const Outcome out = Rewind(mft, journal, "E:");
  std::string deep = "E:";
  for (int i = 0; i < 200; ++i) {
    deep += "\\d";
  }
  EXPECT_EQ(out.paths.front(), deep + "\\f");
  EXPECT_EQ(out.paths.back(), deep + "\\f");
  // 200 folders and the root are walked once, then each of the 1000 records costs one step: 1201
  // at most. Walking the chain anew for each record would take about 200000.
  EXPECT_LE(out.steps, 201U + 1000U);
}

TEST(PathRewind, PastItsTextBudgetMarksPathsInsteadOfGrowing) {
  // Every record renames the top of a deep chain: each walk would make new
  // texts for the whole chain.
  std::vector<Now> mft;
  std::uint64_t parent = kRootRef;
  for (std::uint64_t i = 0; i < 100; ++i) {
    mft.push_back({Ref(100 + i, 1), u"folder-with-a-long-name", parent});
    // The chain runs from 100-1 at the top to 199-1 at the bottom, and parent ends as the bottom
    // one.
    parent = Ref(100 + i, 1);
  }
  std::vector<Step> journal;
  const std::u16string names[] = {u"a", u"b"};
  for (std::size_t i = 0; i < 400; ++i) {
    // The names alternate, so the top folder's name differs from one rename to the next and no
    // path below it can be carried over.
    journal.push_back({Ref(100, 1), kRootRef, names[i % 2], kRenameOld});
    journal.push_back({Ref(1000, 1), parent, u"f", kExtend});
  }
  // The bottom folder's path is about 2.4 KB, 100 names of up to 24 characters with their
  // separators. Some 400 different ones need over 900 KB, far more than these 64 KiB.
  const Outcome out = Rewind(mft, journal, "D:", 64 * 1024);
  // The newest record is resolved and the oldest is not: work goes backwards from the present, so
  // the budget runs out on the old end of the journal.
  EXPECT_TRUE(out.resolved.back());
  EXPECT_FALSE(out.resolved.front());
  // Once the budget is spent, even a direct child of the root gets its parent written as unknown.
  // The record's own name is kept.
  EXPECT_EQ(out.paths.front(), "<unknown 5-5>\\a");
  EXPECT_EQ(out.paths[1], "<unknown 199-1>\\f");
  // At most one pass over the 100 folders for each of the 400 file records.
  EXPECT_LE(out.steps, 100U * 400U);
}

}  // namespace
}  // namespace lorvane::journal

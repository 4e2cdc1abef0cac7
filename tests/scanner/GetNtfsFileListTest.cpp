/*
 * Runs the whole scan of one volume against a fake platform that plays scripted answers and
 * records each call. The scan asks for the file system's name, opens the volume, queries the
 * change journal, creates one if none is active, and enumerates records until a request fails;
 * then it turns the records into full paths. The tests compare the recorded requests, messages and
 * closes with what each script should cause, along with the lines left in the list. A failure
 * before the enumeration gives false, while one during it ends the scan with success.
 */
#include <gtest/gtest.h>

#include <map>
#include <new>
#include <string>
#include <vector>

#include "base/LittleEndian.h"
#include "scanner/uSearchNTFS.h"
#include "support/FakeVolumePlatform.h"

namespace lorvane::scanner {
namespace {

using testing::AnswerBuilder;
using testing::FakeVolumePlatform;

std::vector<std::u16string> Texts(const EntryList& list) {
  std::vector<std::u16string> texts;
  for (std::size_t i = 0; i < list.Count(); ++i) {
    texts.push_back(list.Text(i));
    // Also checks that the scan has detached its records from the lines. EXPECT is used because
    // ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(list.Object(i), nullptr) << "line " << i << " still carries a record";
  }
  return texts;
}

std::vector<std::uint32_t> Codes(const FakeVolumePlatform& fake) {
  std::vector<std::uint32_t> codes;
  for (const auto& io : fake.ioctls) {
    codes.push_back(io.code);
  }
  return codes;
}

constexpr std::uint32_t kQuery = win::FSCTL_QUERY_USN_JOURNAL;
constexpr std::uint32_t kCreate = win::FSCTL_CREATE_USN_JOURNAL;
constexpr std::uint32_t kEnum = win::FSCTL_ENUM_USN_DATA;

TEST(GetNtfsFileList, FailureTable) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture and must work on the
    // fake they are given.
    void (*script)(FakeVolumePlatform&);
    bool result;
    std::vector<std::u16string> messages;
    std::vector<std::uint32_t> codes;
    // Whether the volume was opened, and so must be closed exactly once; otherwise no close may be
    // seen at all.
    bool opened;
  };
  // Three outcomes: an unsuitable or unreadable file system gives false without a message, a
  // refused open, query or create gives false with the system's text for the error, and a failing
  // first enumeration gives true with an empty list. In the case with an empty script the
  // enumeration fails because no answer is set for it.
  const Case cases[] = {
      {"FAT32", [](FakeVolumePlatform& f) { f.fileSystemName = u"FAT32"; }, false, {}, {}, false},
      {"exFAT", [](FakeVolumePlatform& f) { f.fileSystemName = u"exFAT"; }, false, {}, {}, false},
      {"ReFS", [](FakeVolumePlatform& f) { f.fileSystemName = u"ReFS"; }, false, {}, {}, false},
      {"NTFS with more after it", [](FakeVolumePlatform& f) { f.fileSystemName = u"NTFS5"; }, false, {}, {}, false},
      {"empty name", [](FakeVolumePlatform& f) { f.fileSystemName = u""; }, false, {}, {}, false},
      {"no volume behind the letter", [](FakeVolumePlatform& f) { f.fileSystemName.reset(); }, false, {}, {}, false},
      {"no medium",
       [](FakeVolumePlatform& f) {
         f.fileSystemName.reset();
         f.volumeInformationError = win::ERROR_NOT_READY;
       },
       false, {}, {}, false},
      {"open refused", [](FakeVolumePlatform& f) { f.openSucceeds = false; }, false, {u"System text 5"}, {}, false},
      {"query refused",
       [](FakeVolumePlatform& f) { f.queryAnswers = {FakeVolumePlatform::Fail(win::ERROR_NOT_SUPPORTED)}; }, false,
       {u"System text 50"}, {kQuery}, true},
      {"create refused",
       [](FakeVolumePlatform& f) {
         f.queryAnswers = {FakeVolumePlatform::Fail(win::ERROR_JOURNAL_NOT_ACTIVE)};
         f.createAnswers = {FakeVolumePlatform::Fail(win::ERROR_ACCESS_DENIED)};
       },
       false, {u"System text 5"}, {kQuery, kCreate}, true},
      {"query after create refused",
       [](FakeVolumePlatform& f) {
         // Answers are taken in turn: the first query reports no active journal and leads to the
         // create, and the second one, sent after it, is refused with the error that must be
         // shown.
         f.queryAnswers = {FakeVolumePlatform::Fail(win::ERROR_JOURNAL_NOT_ACTIVE),
                           FakeVolumePlatform::Fail(win::ERROR_JOURNAL_DELETE_IN_PROGRESS)};
       },
       false, {u"System text 1178"}, {kQuery, kCreate, kQuery}, true},
      {"first enumeration request fails", [](FakeVolumePlatform&) {}, true, {}, {kQuery, kEnum}, true},
      {"first enumeration request fails otherwise",
       [](FakeVolumePlatform& f) { f.enumAnswers = {FakeVolumePlatform::Fail(win::ERROR_INVALID_PARAMETER)}; }, true,
       {}, {kQuery, kEnum}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeVolumePlatform fake;
    c.script(fake);
    EntryList list;
    EXPECT_EQ(GetNtfsFileList(fake, u'D', list), c.result);
    EXPECT_EQ(list.Count(), 0U);
    EXPECT_EQ(fake.messages, c.messages);
    EXPECT_EQ(Codes(fake), c.codes);
    const std::map<Handle, int> closedOnce = {{FakeVolumePlatform::kVolume, 1}};
    EXPECT_EQ(fake.closes, c.opened ? closedOnce : (std::map<Handle, int>{}));
  }
}

TEST(GetNtfsFileList, NtfsInAnyAsciiCaseQualifies) {
  for (const std::u16string name : {u"NTFS", u"ntfs", u"NtFs"}) {
    FakeVolumePlatform fake;
    fake.fileSystemName = name;
    EntryList list;
    EXPECT_TRUE(GetNtfsFileList(fake, u'D', list));
    // The drive letter goes into the device path without a trailing backslash, unlike the root
    // path used for the file system's name.
    EXPECT_EQ(fake.openedPath, u"\\\\.\\D:");
  }
  // Only a to z fold: a dotless-i look-alike is another name.
  FakeVolumePlatform fake;
  // These are the letters NTFS followed by the combining dot U+0307, five units in all, so folding
  // the case cannot make them equal to NTFS.
  fake.fileSystemName = u"NTF\u0053\u0307";
  EntryList list;
  EXPECT_FALSE(GetNtfsFileList(fake, u'D', list));
}

TEST(GetNtfsFileList, MessageIsTakenRightAfterTheFailingCall) {
  FakeVolumePlatform fake;
  fake.openSucceeds = false;
  EntryList list;
  GetNtfsFileList(fake, u'D', list);
  // GetLastError has to follow the failed open directly, since another system call in between
  // could replace the error code. No close appears, as there is no handle.
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"GetVolumeInformationW", "CreateFileW", "GetLastError",
                                                  "FormatMessageW", "ShowMessage"}));
}

TEST(GetNtfsFileList, SendsTheDocumentedValues) {
  FakeVolumePlatform fake;
  // This journal position must come back as the upper bound of every enumeration request below.
  fake.queryAnswers = {FakeVolumePlatform::JournalData(0x1122334455667788)};
  // The second head has its top bit set, which shows that the next start is passed on as a full
  // 64-bit value.
  fake.enumAnswers = {FakeVolumePlatform::Answer(AnswerBuilder(64).Record(70, 5, u"a")),
                      FakeVolumePlatform::Answer(AnswerBuilder(0xAB00000000000080ULL).Record(71, 5, u"b"))};
  EntryList list;
  ASSERT_TRUE(GetNtfsFileList(fake, u'q', list));

  // The letter is passed on in the case it was given; q does not become Q.
  EXPECT_EQ(fake.rootPath, u"q:\\");
  EXPECT_EQ(fake.fileSystemNameCapacity, 260U);
  EXPECT_TRUE(fake.componentLengthReceiver);
  EXPECT_TRUE(fake.flagsReceiver);
  EXPECT_EQ(fake.openedPath, u"\\\\.\\q:");
  EXPECT_EQ(fake.access, 0xC0000000U);
  EXPECT_EQ(fake.share, 3U);
  EXPECT_EQ(fake.disposition, 3U);
  EXPECT_EQ(fake.flags, 1U);

  // Two answers and a third request that fails and ends the enumeration.
  ASSERT_EQ(Codes(fake), (std::vector<std::uint32_t>{kQuery, kEnum, kEnum, kEnum}));
  const auto& query = fake.ioctls[0];
  EXPECT_TRUE(query.inIsNull);
  EXPECT_TRUE(query.in.empty());
  EXPECT_EQ(query.outSize, 56U);

  const std::uint64_t starts[] = {0, 64, 0xAB00000000000080ULL};
  // Each request is 24 bytes: the start number, then the lower and upper bound of the journal
  // positions. The start is zero at first and afterwards the head of the answer before.
  for (std::size_t i = 1; i < 4; ++i) {
    const auto& e = fake.ioctls[i];
    ASSERT_EQ(e.in.size(), 24U);
    EXPECT_EQ(ReadLE<std::uint64_t>(e.in, 0), starts[i - 1]);
    EXPECT_EQ(ReadLE<std::int64_t>(e.in, 8), 0);
    EXPECT_EQ(ReadLE<std::int64_t>(e.in, 16), 0x1122334455667788);
    EXPECT_EQ(e.outSize, 0x6E000U);
    EXPECT_EQ(e.out, fake.ioctls[1].out) << "the answer buffer is allocated once per scan";
  }
  EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"q:\\a", u"q:\\b"}));
}

TEST(GetNtfsFileList, CreatesAJournalOnlyWhereThereIsNone) {
  {
    // Without a script the query succeeds, so no create may be sent.
    FakeVolumePlatform fake;
    EntryList list;
    ASSERT_TRUE(GetNtfsFileList(fake, u'D', list));
    EXPECT_EQ(Codes(fake), (std::vector<std::uint32_t>{kQuery, kEnum}));
  }
  FakeVolumePlatform fake;
  // The create returns no data, so a second query is needed to learn the new journal's position,
  // here 77.
  fake.queryAnswers = {FakeVolumePlatform::Fail(win::ERROR_JOURNAL_NOT_ACTIVE), FakeVolumePlatform::JournalData(77)};
  EntryList list;
  ASSERT_TRUE(GetNtfsFileList(fake, u'D', list));
  ASSERT_EQ(Codes(fake), (std::vector<std::uint32_t>{kQuery, kCreate, kQuery, kEnum}));
  const auto& create = fake.ioctls[1];
  ASSERT_EQ(create.in.size(), 16U);
  // The request holds the journal's maximum size, 32 MiB, and then the step by which it grows, 8
  // MiB.
  EXPECT_EQ(ReadLE<std::uint64_t>(create.in, 0), 32U * 1024 * 1024);
  EXPECT_EQ(ReadLE<std::uint64_t>(create.in, 8), 8U * 1024 * 1024);
  EXPECT_EQ(create.outSize, 0U);
  EXPECT_EQ(create.out, nullptr);
  // Request 3 is the enumeration, and its upper bound comes from the second query.
  EXPECT_EQ(ReadLE<std::int64_t>(fake.ioctls[3].in, 16), 77);
  EXPECT_TRUE(fake.messages.empty());
}

TEST(GetNtfsFileList, LaterEnumerationFailureKeepsWhatCameBefore) {
  FakeVolumePlatform fake;
  // Ann's parent number 40 is the record of Users, so the paths must be joined even though the
  // next request fails.
  fake.enumAnswers = {FakeVolumePlatform::Answer(AnswerBuilder(100).Record(40, 7, u"Users").Record(41, 40, u"Ann")),
                      FakeVolumePlatform::Fail(win::ERROR_INVALID_PARAMETER)};
  EntryList list;
  EXPECT_TRUE(GetNtfsFileList(fake, u'D', list));
  EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"D:\\Users", u"D:\\Users\\Ann"}));
  EXPECT_TRUE(fake.messages.empty());
  EXPECT_EQ(fake.closes[FakeVolumePlatform::kVolume], 1);
}

TEST(GetNtfsFileList, AnExceptionPassesWithTheVolumeClosedOnceAndTheListEmpty) {
  FakeVolumePlatform fake;
  fake.enumAnswers = {FakeVolumePlatform::Answer(AnswerBuilder(100).Record(40, 7, u"Users"))};
  // The first answer has been received by the time the second request throws, so an empty list
  // shows that no partial result gets out.
  fake.throwOnEnumRequest = 2;
  EntryList list;
  EXPECT_THROW(GetNtfsFileList(fake, u'D', list), std::bad_alloc);
  EXPECT_EQ(list.Count(), 0U);
  EXPECT_EQ(fake.closes[FakeVolumePlatform::kVolume], 1);
}

TEST(GetNtfsFileList, TwoScansInARowAreIndependent) {
  FakeVolumePlatform fake;
  // Sets the answers anew before each scan, so that both see the same volume.
  auto script = [&] {
    fake.enumAnswers = {FakeVolumePlatform::Answer(AnswerBuilder(100).Record(40, 7, u"a"))};
  };
  script();
  EntryList first;
  ASSERT_TRUE(GetNtfsFileList(fake, u'D', first));
  script();
  EntryList second;
  ASSERT_TRUE(GetNtfsFileList(fake, u'D', second));
  EXPECT_EQ(Texts(first), Texts(second));
  // The last two requests belong to the second scan. It starts from zero again, not from the 100
  // where the first one stopped.
  EXPECT_EQ(ReadLE<std::uint64_t>(fake.ioctls.back().in, 0), 100U);
  EXPECT_EQ(ReadLE<std::uint64_t>(fake.ioctls[fake.ioctls.size() - 2].in, 0), 0U);
  EXPECT_EQ(fake.closes[FakeVolumePlatform::kVolume], 2);
}

}  // namespace
}  // namespace lorvane::scanner

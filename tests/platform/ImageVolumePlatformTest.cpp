/*
 * Checks that a platform built on an NTFS image answers the Windows volume calls as a real volume
 * would: opening, volume information, the journal requests and the enumeration of file records.
 * Most tests build a small image in memory, map it to a drive letter, open the device path and
 * send control requests through the handle; others run the scanner's whole listing over the
 * platform. Each handle keeps its own place in the walk, and a journal query must not disturb it.
 * Where reads have to be counted or made to fail, a source opener replaces the file on disk.
 */
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <set>

#include "base/LittleEndian.h"
#include "platform/image/ImageVolumePlatform.h"
#include "platform/image/SystemMessages.h"
#include "platform/image/UsnRecordWriter.h"
#include "scanner/EnumAnswer.h"
#include "scanner/SystemErrorText.h"
#include "scanner/UsnStructures.h"
#include "scanner/WindowsConstants.h"
#include "scanner/uSearchNTFS.h"
#include "support/FailingByteSource.h"
#include "support/NtfsBuilder.h"
#include "support/TempFile.h"

namespace lorvane::platform::image {
namespace {

using testing::Bytes;
using testing::FileName;
using testing::RecordBuilder;
using testing::StandardInfo;
using testing::TempFile;
using testing::VolumeBuilder;

// Reference of the root folder: sequence number 5 in the top 16 bits, record index 5 in the lower
// 48.
constexpr std::uint64_t kRoot = 0x0005000000000005ULL;

// POSIX cannot tell a missing folder from a missing file.
#ifdef _WIN32
constexpr std::uint32_t kMissingFolder = win::ERROR_PATH_NOT_FOUND;
#else
constexpr std::uint32_t kMissingFolder = win::ERROR_FILE_NOT_FOUND;
#endif

// Gives the form Windows uses for a raw volume, for 'D' the text \\.\D: without a closing
// backslash.
std::u16string DevicePath(char16_t letter) { return u"\\\\.\\" + std::u16string(1, letter) + u":"; }

// Records 16 to 23: names of growing length, USN 100 * index, sequence 2;
// record 16 a folder, the others its files.
Bytes SmallVolume() {
  VolumeBuilder v;
  // Record 16 is named "name-x", 6 units long, and record 23 ends in eight x, 13 units long. The
  // growing length makes the USN records differ in size and padding, which the buffer tests below
  // rely on.
  for (std::uint64_t i = 16; i < 24; ++i) {
    RecordBuilder r;
    r.Sequence(2)
        .Flags(i == 16 ? 0x3 : 0x1)
        .Resident(0x10, StandardInfo(static_cast<std::int64_t>(100 * i), 0x10000020U, 0x300))
        .Resident(0x30,
                  FileName(i == 16 ? kRoot : (0x0002000000000000ULL | 16), u"name-" + std::u16string(i - 15, u'x')), 1);
    v.Set(i, r.Build());
  }
  return v.Build();
}

// One reply to an enumeration request. After a failure just ok and error are set, and the rest
// stays empty or zero; after a success bytes holds the raw answer, with next and indexes read out
// of it.
struct Answer {
  bool ok = false;
  std::uint32_t error = 0;
  std::uint64_t next = 0;
  std::vector<std::uint64_t> indexes;
  std::vector<std::byte> bytes;
};

// Gives each test its own image file, mapped as D, and an open handle. image_ has to be declared
// before file_, since members are built in the order of declaration and file_ is written from it.
class Enumeration : public ::testing::Test {
 protected:
  Enumeration() : image_(SmallVolume()), file_(image_) {
    platform_.MapDrive(u'D', file_.Path());
    handle_ = platform_.CreateFileW(DevicePath(u'D'), win::GENERIC_READ | win::GENERIC_WRITE, 3, win::OPEN_EXISTING, 1);
  }
  ~Enumeration() override { platform_.CloseHandle(handle_); }

  // Sends one enumeration request through handle_, so a test that wants another handle has to put
  // it into that member first. The default range takes in every USN from 0 up.
  Answer Enum(std::uint64_t start, std::size_t bufferSize, std::int64_t low = 0, std::int64_t high = INT64_MAX) {
    std::array<std::byte, usn::kEnumDataSize> request{};
    WriteLE<std::uint64_t>(request, usn::kEnumStartFileReferenceNumber, start);
    WriteLE<std::int64_t>(request, usn::kEnumLowUsn, low);
    WriteLE<std::int64_t>(request, usn::kEnumHighUsn, high);
    // Filled with 0xCC so that bytes the platform fails to write show up: the padding check below
    // would miss them in a zeroed buffer.
    std::vector<std::byte> out(bufferSize, std::byte{0xCC});
    std::uint32_t returned = 0;
    Answer answer;
    answer.ok = platform_.DeviceIoControl(handle_, win::FSCTL_ENUM_USN_DATA, request, out, returned);
    if (!answer.ok) {
      // Fetched right after the failed call, before another call can replace it.
      answer.error = platform_.GetLastError();
      return answer;
    }
    answer.bytes.assign(out.begin(), out.begin() + returned);
    // An answer opens with the 64-bit reference at which the next request should start; the
    // records follow it.
    answer.next = LoadLE<std::uint64_t>(answer.bytes.data());
    scanner::WalkEnumAnswer(answer.bytes, [&](const scanner::UsnRecordView& r) {
      // Drops the sequence number, so the tests can compare plain record indexes.
      answer.indexes.push_back(r.fileReferenceNumber & 0xFFFFFFFFFFFFULL);
    });
    return answer;
  }

  Bytes image_;
  TempFile file_;
  ImageVolumePlatform platform_;
  scanner::Handle handle_ = scanner::kInvalidHandleValue;
};

TEST_F(Enumeration, AnswersWithWholeUsnRecordsAsWindowsLaysThemOut) {
  ASSERT_NE(handle_, scanner::kInvalidHandleValue);
  const Answer answer = Enum(0, 0x10000);
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(answer.indexes, (std::vector<std::uint64_t>{16, 17, 18, 19, 20, 21, 22, 23}));
  EXPECT_EQ(answer.next, 64U) << "the index after the last record examined";
  std::size_t at = usn::kAnswerHeadSize;
  for (std::uint64_t i = 16; i < 24; ++i) {
    const std::span<const std::byte> r = std::span(answer.bytes).subspan(at);
    // The five units of "name-" and the x's after them: record 16 has 5 + 1 = 6.
    const std::size_t nameUnits = 5 + (i - 15);
    const auto length = LoadLE<std::uint32_t>(r.data());
    // The name starts at byte 60 and the whole is rounded up to a multiple of 8. Record 16 needs
    // 60 + 12 = 72 and stays at 72; record 17 needs 74 and becomes 80, leaving 6 bytes of padding.
    EXPECT_EQ(length, (60 + 2 * nameUnits + 7) & ~std::size_t{7});
    EXPECT_EQ(LoadLE<std::uint16_t>(r.data() + usn::kRecordMajorVersion), 2);
    EXPECT_EQ(LoadLE<std::uint16_t>(r.data() + usn::kRecordMinorVersion), 0);
    EXPECT_EQ(LoadLE<std::uint64_t>(r.data() + usn::kRecordFileReferenceNumber), 0x0002000000000000ULL | i);
    EXPECT_EQ(LoadLE<std::int64_t>(r.data() + usn::kRecordUsn), static_cast<std::int64_t>(100 * i));
    EXPECT_EQ(LoadLE<std::uint64_t>(r.data() + usn::kRecordTimeStamp), 0U);
    EXPECT_EQ(LoadLE<std::uint32_t>(r.data() + usn::kRecordReason), 0U);
    EXPECT_EQ(LoadLE<std::uint32_t>(r.data() + usn::kRecordSecurityId), 0x300U);
    // The stored flags are 0x10000020. The answer keeps the archive bit 0x20, drops the high bit,
    // and adds the directory bit 0x10 for the folder, which gives 0x30.
    EXPECT_EQ(LoadLE<std::uint32_t>(r.data() + usn::kRecordFileAttributes), i == 16 ? 0x30U : 0x20U);
    EXPECT_EQ(LoadLE<std::uint16_t>(r.data() + usn::kRecordFileNameLength), 2 * nameUnits);
    EXPECT_EQ(LoadLE<std::uint16_t>(r.data() + usn::kRecordFileNameOffset), 60);
    for (std::size_t pad = 60 + 2 * nameUnits; pad < length; ++pad) {
      EXPECT_EQ(r[pad], std::byte{0}) << "padding of record " << i;
    }
    at += length;
  }
  // The lengths have to lead exactly to the end of the answer, with no stray bytes after the last
  // record.
  EXPECT_EQ(at, answer.bytes.size());
}

TEST_F(Enumeration, NeverSplitsARecordAndGoesOnWhereTheAnswerEnded) {
  const std::size_t first = UsnRecordLength(6);
  const std::size_t second = UsnRecordLength(7);
  // One byte short of holding the third record as well. The answer must then stop after record 17
  // and name 18 as the next start, so that the record which did not fit opens the next answer.
  Answer answer = Enum(0, usn::kAnswerHeadSize + first + second + UsnRecordLength(8) - 1);
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(answer.indexes, (std::vector<std::uint64_t>{16, 17}));
  EXPECT_EQ(answer.next, 18U);
  answer = Enum(answer.next, 0x10000);
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(answer.indexes, (std::vector<std::uint64_t>{18, 19, 20, 21, 22, 23}));
  // The previous answer reached the end of $MFT. Going on from there is an error, not an empty
  // success, and this is how a caller learns that the walk is over.
  answer = Enum(answer.next, 0x10000);
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.error, win::ERROR_HANDLE_EOF);
}

TEST_F(Enumeration, BufferTooSmallForOneRecordFailsAndLosesNothing) {
  // One byte too few for record 16, the smallest of them. An empty success would leave the caller
  // asking for the same place for ever.
  Answer answer = Enum(0, usn::kAnswerHeadSize + UsnRecordLength(6) - 1);
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.error, win::ERROR_INSUFFICIENT_BUFFER);
  // Too small even for the 64-bit start reference at the head of an answer.
  answer = Enum(0, 4);
  EXPECT_EQ(answer.error, win::ERROR_INSUFFICIENT_BUFFER);
  // The exact size is enough, and record 16 still comes first: the two failed requests have not
  // used it up.
  answer = Enum(0, usn::kAnswerHeadSize + UsnRecordLength(6));
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(answer.indexes, (std::vector<std::uint64_t>{16}));
}

TEST_F(Enumeration, StartsAtTheRecordIndexOfTheStartReference) {
  // Sequence number 2 above record index 0x14, which is 20. Only the index decides where the walk
  // starts.
  const Answer answer = Enum(0x0002000000000014ULL, 0x10000);
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(answer.indexes, (std::vector<std::uint64_t>{20, 21, 22, 23}));
  const Answer again = Enum(17, 0x10000);
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(again.indexes.front(), 17U) << "a start elsewhere begins a new walk";
  // The volume has 64 records, 0 to 63, so 64 is the first index past the end. The far larger
  // index after it must end in the same way, without a read beyond $MFT.
  const Answer past = Enum(64, 0x10000);
  EXPECT_EQ(past.error, win::ERROR_HANDLE_EOF);
  EXPECT_EQ(Enum(1ULL << 40, 0x10000).error, win::ERROR_HANDLE_EOF);
}

TEST_F(Enumeration, KeepsOnlyRecordsWhoseUsnLiesInTheRange) {
  // Both ends belong to the range: record 18 has USN 1800 and record 21 has 2100.
  Answer answer = Enum(0, 0x10000, 1800, 2100);
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(answer.indexes, (std::vector<std::uint64_t>{18, 19, 20, 21}));
  // No record lies in this range, so the walk runs to the end of $MFT and reports that instead of
  // an answer without records.
  answer = Enum(0, 0x10000, 5000, 6000);
  EXPECT_EQ(answer.error, win::ERROR_HANDLE_EOF);
}

TEST_F(Enumeration, QueryGivesOneMoreThanTheLargestUsn) {
  std::array<std::byte, usn::kJournalDataSize> data{};
  std::uint32_t returned = 0;
  ASSERT_TRUE(platform_.DeviceIoControl(handle_, win::FSCTL_QUERY_USN_JOURNAL, {}, data, returned));
  EXPECT_EQ(returned, usn::kJournalDataSize);
  // The largest USN is that of record 23, 100 * 23 = 2300, and the journal's next one is 2301.
  EXPECT_EQ(LoadLE<std::int64_t>(data.data() + usn::kJournalNextUsn), 2301);
  std::array<std::byte, usn::kCreateJournalDataSize> create{};
  // Creating a journal returns no data, so an empty output buffer is accepted.
  EXPECT_TRUE(platform_.DeviceIoControl(handle_, win::FSCTL_CREATE_USN_JOURNAL, create, {}, returned));
  std::array<std::byte, 16> small{};
  EXPECT_FALSE(platform_.DeviceIoControl(handle_, win::FSCTL_QUERY_USN_JOURNAL, {}, small, returned));
  EXPECT_EQ(platform_.GetLastError(), win::ERROR_INSUFFICIENT_BUFFER);
}

// The query walks $MFT on its own; the answers after it must be those of an
// enumeration that walks by itself.
TEST_F(Enumeration, AfterAQueryAnswersAsWithout) {
  const auto query = [&] {
    std::array<std::byte, usn::kJournalDataSize> data{};
    std::uint32_t returned = 0;
    EXPECT_TRUE(platform_.DeviceIoControl(handle_, win::FSCTL_QUERY_USN_JOURNAL, {}, data, returned));
    return LoadLE<std::int64_t>(data.data() + usn::kJournalNextUsn);
  };
  // Collects the raw answers until a request fails, and expects that failure to be the end of the
  // file. Whole answers are kept, so the comparison covers where they were cut as well as what
  // they hold.
  const auto all = [&](std::vector<std::vector<std::byte>>& answers) {
    // 0xA0 is 160 bytes: the 8-byte head and records 16 and 17 with 72 and 80. After those, two
    // records no longer fit together, so each later answer carries one.
    Answer a = Enum(0, 0xA0);
    for (; a.ok; a = Enum(a.next, 0xA0)) {
      answers.push_back(a.bytes);
    }
    EXPECT_EQ(a.error, win::ERROR_HANDLE_EOF);
  };
  // Each handle walks by itself.
  const scanner::Handle first = handle_;
  // Enum and query work on handle_, so the new handle takes its place while first keeps the
  // fixture's.
  handle_ = platform_.CreateFileW(DevicePath(u'D'), win::GENERIC_READ, 3, win::OPEN_EXISTING, 1);
  std::vector<std::vector<std::byte>> alone;
  all(alone);
  ASSERT_GT(alone.size(), 2U) << "small answers, so that records wait between them";
  platform_.CloseHandle(handle_);

  handle_ = platform_.CreateFileW(DevicePath(u'D'), win::GENERIC_READ, 3, win::OPEN_EXISTING, 1);
  EXPECT_EQ(query(), 2301);
  // A range given after a query must still be applied: entries the query has already gone through
  // are not to be returned unfiltered.
  const Answer ranged = Enum(0, 0x10000, 1800, 2100);
  EXPECT_EQ(ranged.indexes, (std::vector<std::uint64_t>{18, 19, 20, 21}));
  platform_.CloseHandle(handle_);

  // Puts the fixture's own handle back. It has stayed open throughout, and the destructor closes
  // whatever handle_ holds.
  handle_ = first;
  EXPECT_EQ(query(), 2301);
  std::vector<std::vector<std::byte>> queried;
  all(queried);
  EXPECT_EQ(queried, alone);
}

TEST_F(Enumeration, QueryDuringAWalkKeepsItsPlace) {
  Answer answer = Enum(0, usn::kAnswerHeadSize + UsnRecordLength(6) + UsnRecordLength(7));
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(answer.indexes, (std::vector<std::uint64_t>{16, 17}));
  std::array<std::byte, usn::kJournalDataSize> data{};
  std::uint32_t returned = 0;
  // Sent while the walk stands at record 18. The query has to look at the records up to 23 to
  // answer 2301, yet the next request must go on at 18 and lose none of them.
  ASSERT_TRUE(platform_.DeviceIoControl(handle_, win::FSCTL_QUERY_USN_JOURNAL, {}, data, returned));
  EXPECT_EQ(LoadLE<std::int64_t>(data.data() + usn::kJournalNextUsn), 2301);
  answer = Enum(answer.next, 0x10000);
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(answer.indexes, (std::vector<std::uint64_t>{18, 19, 20, 21, 22, 23}));
}

TEST_F(Enumeration, NothingIsWrittenToTheImage) {
  std::array<std::byte, usn::kCreateJournalDataSize> create{};
  std::uint32_t returned = 0;
  // This request would change a real volume. Here it reports success, and the file has to stay the
  // same byte for byte.
  ASSERT_TRUE(platform_.DeviceIoControl(handle_, win::FSCTL_CREATE_USN_JOURNAL, create, {}, returned));
  ASSERT_TRUE(Enum(0, 0x10000).ok);
  const Bytes after = [&] {
    std::ifstream in(file_.Path(), std::ios::binary);
    std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Bytes out(chars.size());
    // Streams read char, while Bytes holds std::byte, to which char does not convert by itself.
    std::transform(chars.begin(), chars.end(), out.begin(), [](char c) { return static_cast<std::byte>(c); });
    return out;
  }();
  EXPECT_EQ(after, image_);
}

// After a query, whatever the requests, the answers are those of an
// enumeration that walks by itself: the query's kept entries are taken in the
// walk's order, and a start elsewhere begins a walk there.
TEST_F(Enumeration, AfterAQueryEveryWayOfAskingAnswersAsWithout) {
  struct Step {
    std::uint64_t start;  // kFollow: the head of the answer before
    std::size_t buffer;
    std::int64_t low = 0;
    std::int64_t high = INT64_MAX;
  };
  // Stands for a start no step asks for directly; run replaces it with the place where the last
  // successful answer ended.
  constexpr std::uint64_t kFollow = UINT64_MAX;
  // Holds exactly records 16 and 17, which leaves the others waiting between requests.
  const std::size_t tight = usn::kAnswerHeadSize + UsnRecordLength(6) + UsnRecordLength(7);
  const std::size_t tooSmall = usn::kAnswerHeadSize + UsnRecordLength(6) - 1;
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"small answers to the end and past it",
       {{0, tight}, {kFollow, tight}, {kFollow, tight}, {kFollow, tight}, {kFollow, tight}, {kFollow, tight}}},
      {"a buffer too small, then one that fits", {{0, tooSmall}, {0, 0x10000}, {kFollow, 0x10000}}},
      {"a start elsewhere, then the first again", {{0, tight}, {20, 0x10000}, {0, tight}, {kFollow, 0x10000}}},
      {"a range of change numbers", {{0, tight, 1800, 2100}, {kFollow, tight, 1800, 2100}, {kFollow, tight}}},
      {"the start reference's sequence bits", {{0x0002000000000000ULL, tight}, {kFollow, 0x10000}}},
      {"again from the first after the end", {{0, 0x10000}, {kFollow, 0x10000}, {0, 0x10000}}},
  };
  // Plays the steps on a handle of its own and returns the error and bytes of each. A fresh handle
  // per run matters, as a place kept from an earlier run would change the answers.
  const auto run = [&](const std::vector<Step>& steps, bool query) {
    scanner::Handle handle = platform_.CreateFileW(DevicePath(u'D'), win::GENERIC_READ, 3, win::OPEN_EXISTING, 1);
    // From here handle_ is the new handle and the local one holds the fixture's, which is put back
    // after the new one is closed.
    std::swap(handle, handle_);
    if (query) {
      std::array<std::byte, usn::kJournalDataSize> data{};
      std::uint32_t returned = 0;
      EXPECT_TRUE(platform_.DeviceIoControl(handle_, win::FSCTL_QUERY_USN_JOURNAL, {}, data, returned));
    }
    std::vector<std::pair<std::uint32_t, std::vector<std::byte>>> answers;
    std::uint64_t next = 0;
    for (const Step& step : steps) {
      const Answer a = Enum(step.start == kFollow ? next : step.start, step.buffer, step.low, step.high);
      answers.emplace_back(a.ok ? 0U : a.error, a.bytes);
      // A failed request gives no place to go on from, so a following step asks again at the last
      // known one.
      next = a.ok ? a.next : next;
    }
    platform_.CloseHandle(handle_);
    handle_ = handle;
    return answers;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Compares errors and bytes step by step, so a query may change neither the contents, nor the
    // cuts, nor the step at which a request fails.
    EXPECT_EQ(run(c.steps, true), run(c.steps, false));
  }
}

// A byte source that counts, in the test's own table, how often each record
// of $MFT is read: the scan closes the source before the test looks.
class CountingSource final : public ntfs::ByteSource {
 public:
  CountingSource(const Bytes& image, std::uint64_t mftStart, std::vector<int>& reads)
      : memory_(image), mftStart_(mftStart), reads_(reads) {}

  ntfs::ReadStatus ReadAt(std::uint64_t offset, std::span<std::byte> out) override {
    // Adds one to each record the request touches, even in part, so one large read counts once for
    // every record it spans. Both ranges are half-open: a read that ends where a record begins
    // does not count for it. This expects $MFT to lie in one piece from mftStart_.
    for (std::size_t i = 0; i < reads_.size(); ++i) {
      const std::uint64_t at = mftStart_ + i * VolumeBuilder::kRecord;
      if (offset < at + VolumeBuilder::kRecord && at < offset + out.size()) {
        ++reads_[i];
      }
    }
    return memory_.ReadAt(offset, out);
  }

 private:
  ntfs::MemoryByteSource memory_;
  std::uint64_t mftStart_;
  // A reference to the test's table, which therefore has to outlive the source.
  std::vector<int>& reads_;
};

// The journal query and the enumeration after it read $MFT once between
// them: every record past the metafiles is read exactly once by a scan.
TEST(ImageVolumePlatform, AScanReadsEachRecordOnce) {
  constexpr std::size_t kRecords = 96;
  VolumeBuilder v(kRecords);
  for (std::size_t i = 16; i < kRecords; ++i) {
    std::u16string name(3, u'r');
    // Two letters keep the names apart, as there are more records than letters: record 16 is "rQa"
    // and record 42 is "rQb".
    name[1] = static_cast<char16_t>(u'A' + i % 26);
    name[2] = static_cast<char16_t>(u'a' + i / 26);
    RecordBuilder r;
    r.Sequence(1)
        .Flags(0x1)
        .Resident(0x10, StandardInfo(static_cast<std::int64_t>(i)))
        .Resident(0x30, FileName(kRoot, name), 1);
    v.Set(i, r.Build());
  }
  const Bytes image = v.Build();
  const std::uint64_t mft = VolumeBuilder::kMftCluster * VolumeBuilder::kCluster;
  // A small and a large chunk, so that reading once does not depend on how many records one read
  // takes in.
  for (const std::size_t chunk : {std::size_t{4096}, std::size_t{512} * 1024}) {
    SCOPED_TRACE(chunk);
    ImageVolumePlatform platform;
    ntfs::EnumerationOptions options;
    options.chunkBytes = chunk;
    platform.SetEnumerationOptions(options);
    platform.MapDrive(u'D', "counted.img");
    std::vector<int> reads(kRecords, 0);
    // Takes the place of opening the mapped path, so "counted.img" need not exist. It can run more
    // than once for a platform, and each run starts the counts afresh.
    platform.SetSourceOpener([&](const std::filesystem::path&, ntfs::OsError&) {
      std::fill(reads.begin(), reads.end(), 0);  // only the scan's own opening counts
      return std::unique_ptr<ntfs::ByteSource>(std::make_unique<CountingSource>(image, mft, reads));
    });
    scanner::EntryList list;
    ASSERT_TRUE(scanner::GetNtfsFileList(platform, u'D', list));
    // Records 0 to 15 belong to the metafiles and are not listed, which leaves 96 - 16 = 80 lines.
    EXPECT_EQ(list.Count(), kRecords - 16);
    for (std::size_t i = 16; i < kRecords; ++i) {
      EXPECT_EQ(reads[i], 1) << "record " << i;
    }
  }
}

// One way of opening a drive, with separate errors for the volume information and for the device,
// because the two calls can end differently for the same image.
struct OpenCase {
  const char* what;
  bool map;
  int file;                       // 0 none, 1 NTFS image, 2 not NTFS, 3 a folder
  std::uint32_t volumeInfoError;  // 0: succeeds
  std::uint32_t openError;        // 0: succeeds
};

class OpeningVolumes : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpeningVolumes, FailLikeWindows) {
  const OpenCase& c = GetParam();
  const TempFile image(SmallVolume());
  const TempFile other(Bytes(4096, std::byte{0x41}));
  ImageVolumePlatform platform;
  const std::filesystem::path path = c.file == 0   ? std::filesystem::path("/nonexistent/lorvane.img")
                                     : c.file == 1 ? image.Path()
                                     : c.file == 2 ? other.Path()
                                                   : std::filesystem::temp_directory_path();
  if (c.map) {
    platform.MapDrive(u'E', path);
  }
  std::array<char16_t, 260> name{};
  std::uint32_t length = 0;
  std::uint32_t flags = 0;
  const bool info = platform.GetVolumeInformationW(u"E:\\", &length, &flags, name);
  EXPECT_EQ(info, c.volumeInfoError == 0) << c.what;
  if (info) {
    EXPECT_EQ(std::u16string(name.data()), u"NTFS") << c.what;
  } else {
    EXPECT_EQ(platform.GetLastError(), c.volumeInfoError) << c.what;
  }
  // The drive was mapped as E and is opened as e: the case of the letter must not matter. The
  // numbers are read and write access, sharing for both, and opening what exists.
  const scanner::Handle handle = platform.CreateFileW(DevicePath(u'e'), 0xC0000000U, 3, 3, 1);
  if (c.openError == 0) {
    EXPECT_NE(handle, scanner::kInvalidHandleValue) << c.what;
    EXPECT_TRUE(platform.CloseHandle(handle));
    // A handle can be closed once; the second attempt must fail as it does on Windows.
    EXPECT_FALSE(platform.CloseHandle(handle));
    EXPECT_EQ(platform.GetLastError(), win::ERROR_INVALID_HANDLE);
  } else {
    EXPECT_EQ(handle, scanner::kInvalidHandleValue) << c.what;
    EXPECT_EQ(platform.GetLastError(), c.openError) << c.what;
  }
  // An unmapped letter involves no file, so no failure is asked for there. With the file that is
  // not NTFS the open above succeeds, and the failure kept from the volume information has to
  // survive it.
  if (c.map && c.file != 1) {
    ASSERT_TRUE(platform.LastFailure().has_value()) << c.what;
    EXPECT_EQ(platform.LastFailure()->path, path);
    EXPECT_FALSE(platform.LastFailure()->cause.empty());
  }
}

// A file that is not NTFS still opens as a device, as a raw volume does on Windows; just the
// volume information fails, since that needs a known file system.
INSTANTIATE_TEST_SUITE_P(Cases, OpeningVolumes,
                         ::testing::Values(OpenCase{"an NTFS image", true, 1, 0, 0},
                                           OpenCase{"no drive with that letter", false, 0, win::ERROR_PATH_NOT_FOUND,
                                                    win::ERROR_FILE_NOT_FOUND},
                                           OpenCase{"the image is missing", true, 0, kMissingFolder, kMissingFolder},
                                           OpenCase{"not NTFS", true, 2, win::ERROR_UNRECOGNIZED_VOLUME, 0},
                                           OpenCase{"a folder", true, 3, win::ERROR_ACCESS_DENIED,
                                                    win::ERROR_ACCESS_DENIED}));

TEST(ImageVolumePlatform, CorruptMftRefusesTheJournalRequestsWithTheSystemText) {
  Bytes image = SmallVolume();
  // Overwrites the first four bytes of $MFT's own record, where the signature FILE stands. Without
  // that record the rest of the table cannot be found.
  WriteLE<std::uint32_t>(image, VolumeBuilder::kMftCluster * VolumeBuilder::kCluster, 0x12345678);
  const TempFile file(image);
  ImageVolumePlatform platform;
  platform.MapDrive(u'D', file.Path());
  std::vector<std::u16string> shown;
  platform.SetMessageHandler([&](std::u16string_view text) { shown.emplace_back(text); });
  scanner::EntryList list;
  EXPECT_FALSE(scanner::GetNtfsFileList(platform, u'D', list));
  EXPECT_EQ(list.Count(), 0U);
  ASSERT_EQ(shown.size(), 1U);
  // The system's text without its closing full stop and line break, shown once even though the
  // scan sends several requests.
  EXPECT_EQ(shown[0], u"The disk structure is corrupted and unreadable");
  ASSERT_TRUE(platform.LastFailure());
  EXPECT_NE(platform.LastFailure()->cause.find("master file table"), std::string::npos);
}

// A disk that fails or an image cut short under the scan: what can be read is
// listed, the rest counted as unreadable; where not even $MFT's start can be
// read, the scan shows the system's text and lists nothing.
TEST(ImageVolumePlatform, ReadsThatFailListWhatCanBeRead) {
  VolumeBuilder v;
  for (std::size_t i = 16; i < 64; ++i) {
    // Built a character at a time: GCC 12 at -O3 warns falsely on a concatenation here.
    std::u16string name(2, u'f');
    // Record 39 gives 39 % 26 = 13, so "fN", the name looked for below. Names repeat after 26
    // records, which does no harm here, as entries are told apart by record.
    name[1] = static_cast<char16_t>(u'A' + i % 26);
    v.Set(i, VolumeBuilder::File(kRoot, name).Build());
  }
  const Bytes image = v.Build();
  const std::uint64_t mft = VolumeBuilder::kMftCluster * VolumeBuilder::kCluster;
  struct Case {
    const char* what;
    std::uint64_t failFrom;
    ntfs::ReadStatus::Kind kind;
    bool listed;
    std::size_t lines;
    std::uint32_t shownCode;  // when nothing is listed
  };
  const std::vector<Case> cases = {
      {"a bad spot in record 40", mft + 40 * VolumeBuilder::kRecord + 600, ntfs::ReadStatus::Kind::kError, true, 24, 0},
      {"cut short in record 40", mft + 40 * VolumeBuilder::kRecord + 600, ntfs::ReadStatus::Kind::kPastEnd, true, 24,
       0},
      {"a bad spot at $MFT's start", mft, ntfs::ReadStatus::Kind::kError, false, 0, kErrorReadFault},
      {"cut short before $MFT", mft, ntfs::ReadStatus::Kind::kPastEnd, false, 0, win::ERROR_DISK_CORRUPT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImageVolumePlatform platform;
    platform.MapDrive(u'D', "failing.img");
    // Each opening gets a new source that fails from the same offset, so every call of the scan
    // sees the same damage.
    platform.SetSourceOpener([&](const std::filesystem::path&, ntfs::OsError&) {
      auto source = std::make_unique<testing::FailingByteSource>(image);
      source->FailFrom(c.failFrom, c.kind);
      return std::unique_ptr<ntfs::ByteSource>(std::move(source));
    });
    std::vector<std::u16string> shown;
    platform.SetMessageHandler([&](std::u16string_view text) { shown.emplace_back(text); });
    scanner::EntryList list;
    EXPECT_EQ(scanner::GetNtfsFileList(platform, u'D', list), c.listed);
    EXPECT_EQ(list.Count(), c.lines);
    if (c.listed) {
      // A partial listing shows no message; the loss can be seen only in the skip count.
      EXPECT_TRUE(shown.empty());
      EXPECT_EQ(list.Text(c.lines - 1), u"D:\\fN") << "record 39 is the last one read";
      // Records 40 to 63 count as unreadable, the ones after the bad spot included.
      EXPECT_EQ(platform.Skipped().Count(ntfs::SkipReason::kReadFailed), 64U - 40U);
    } else {
      ASSERT_EQ(shown.size(), 1U);
      EXPECT_EQ(shown[0], scanner::TrimSystemMessage(SystemMessage(c.shownCode)));
      ASSERT_TRUE(platform.LastFailure());
      EXPECT_NE(platform.LastFailure()->cause.find("master file table"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace lorvane::platform::image

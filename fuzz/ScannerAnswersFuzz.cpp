// Feeds GetNtfsFileList arbitrary journal and enumeration answers through
// the scripted platform, and checks what a scan must leave behind whatever
// the volume says: a closed handle, no record on any line, every line a path
// on the drive, and exactly the records that lie whole inside the answers.
//
// Input: one byte of setup, one byte naming the enumeration request that runs
// out of memory, 8 bytes of NextUsn, then up to 16 answers, each a kind byte
// (odd: the request fails), a 16-bit length and that many bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "base/LittleEndian.h"
#include "scanner/UsnStructures.h"
#include "scanner/uSearchNTFS.h"
#include "support/FakeVolumePlatform.h"

namespace {

using lorvane::fuzz::FuzzInput;
using lorvane::testing::FakeVolumePlatform;
using lorvane::testing::IoAnswer;
namespace win = lorvane::win;
namespace usn = lorvane::usn;

constexpr std::size_t kMaxAnswers = 16;
constexpr char16_t kLetters[] = u"CDEFKXYZcdkz0_\\:";
constexpr std::uint32_t kErrors[] = {win::ERROR_HANDLE_EOF, win::ERROR_INVALID_PARAMETER, win::ERROR_ACCESS_DENIED,
                                     win::ERROR_INSUFFICIENT_BUFFER};

struct Expected {
  std::uint64_t fileRef;
  std::u16string name;
};

// The walk of one answer, read straight from the documented algorithm: the
// remaining count starts at the whole answer and the walk goes on while it is
// above 60; a record that would reach past the bytes returned ends it.
void ReferenceWalk(const std::vector<std::byte>& answer, std::vector<Expected>& out) {
  const std::uint64_t size = answer.size();
  std::uint64_t remaining = size;
  std::uint64_t cursor = 8;
  while (remaining > 60) {
    if (cursor + 60 > size) {
      return;
    }
    const auto field = [&](std::uint64_t offset, auto zero) {
      return lorvane::LoadLE<decltype(zero)>(answer.data() + cursor + offset);
    };
    const std::uint32_t recordLength = field(0, std::uint32_t{});
    const std::uint16_t nameLength = field(56, std::uint16_t{});
    const std::uint16_t nameOffset = field(58, std::uint16_t{});
    const std::uint64_t units = nameLength / 2U;
    if (cursor + recordLength > size || cursor + nameOffset + 2 * units > size) {
      return;
    }
    Expected e{field(8, std::uint64_t{}), {}};
    for (std::uint64_t u = 0; u < units; ++u) {
      e.name.push_back(static_cast<char16_t>(field(nameOffset + 2 * u, std::uint16_t{})));
    }
    out.push_back(std::move(e));
    if (recordLength == 0) {
      return;
    }
    remaining -= recordLength;
    cursor += recordLength;
  }
}

bool EndsWith(const std::u16string& text, const std::u16string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const auto setup = in.Take<std::uint8_t>();
  const auto journalMode = setup & 3U;
  const bool openFails = (setup & 4U) != 0;
  const bool notNtfs = (setup & 8U) != 0;
  const char16_t letter = kLetters[setup >> 4U];
  const int throwAt = in.Take<std::uint8_t>() & 7;
  const auto nextUsn = in.Take<std::int64_t>();

  FakeVolumePlatform fake;
  fake.fileSystemName = notNtfs ? u"NTFS " : ((setup & 0x10U) != 0 ? u"ntfs" : u"NTFS");
  fake.openSucceeds = !openFails;
  fake.throwOnEnumRequest = throwAt;
  switch (journalMode) {
    case 0:
      fake.queryAnswers = {FakeVolumePlatform::JournalData(nextUsn)};
      break;
    case 1:
      fake.queryAnswers = {FakeVolumePlatform::Fail(win::ERROR_JOURNAL_NOT_ACTIVE),
                           FakeVolumePlatform::JournalData(nextUsn)};
      break;
    case 2:
      fake.queryAnswers = {FakeVolumePlatform::Fail(win::ERROR_NOT_SUPPORTED)};
      break;
    default:
      fake.queryAnswers = {FakeVolumePlatform::Fail(win::ERROR_JOURNAL_NOT_ACTIVE)};
      fake.createAnswers = {FakeVolumePlatform::Fail(win::ERROR_ACCESS_DENIED)};
      break;
  }
  while (!in.Empty() && fake.enumAnswers.size() < kMaxAnswers) {
    const auto kind = in.Take<std::uint8_t>();
    const auto length = in.Take<std::uint16_t>();
    std::vector<std::byte> bytes = in.TakeBytes(length);
    if ((kind & 1U) != 0) {
      fake.enumAnswers.push_back(FakeVolumePlatform::Fail(kErrors[(kind >> 1U) % std::size(kErrors)]));
    } else {
      fake.enumAnswers.push_back(IoAnswer{true, 0, std::move(bytes)});
    }
  }
  const std::vector<IoAnswer> script(fake.enumAnswers.begin(), fake.enumAnswers.end());

  // What the scan should deliver: the answers up to the first failure, or up
  // to the first one too short to name where the next request starts.
  std::vector<Expected> expected;
  std::vector<std::uint64_t> starts{0};
  for (const IoAnswer& answer : script) {
    if (!answer.ok || answer.bytes.size() < usn::kAnswerHeadSize) {
      break;
    }
    ReferenceWalk(answer.bytes, expected);
    starts.push_back(lorvane::LoadLE<std::uint64_t>(answer.bytes.data()));
  }
  const std::size_t requests = std::min(starts.size(), script.size() + 1);

  lorvane::scanner::EntryList list;
  bool result = false;
  bool threw = false;
  try {
    result = lorvane::scanner::GetNtfsFileList(fake, letter, list);
  } catch (const std::bad_alloc&) {
    threw = true;
  }

  const bool opened = !notNtfs && !openFails;
  const bool journalRefused = journalMode >= 2;
  const std::map<lorvane::scanner::Handle, int> closedOnce = {{FakeVolumePlatform::kVolume, 1}};
  FUZZ_CHECK(fake.closes == (opened ? closedOnce : std::map<lorvane::scanner::Handle, int>{}));
  for (std::size_t i = 0; i < list.Count(); ++i) {
    FUZZ_CHECK(list.Object(i) == nullptr);
  }

  std::vector<const FakeVolumePlatform::Ioctl*> enumRequests;
  for (const auto& io : fake.ioctls) {
    if (io.code == win::FSCTL_ENUM_USN_DATA) {
      enumRequests.push_back(&io);
    }
  }
  if (!opened || journalRefused) {
    FUZZ_CHECK(!result && !threw);
    FUZZ_CHECK(list.Count() == 0);
    FUZZ_CHECK(enumRequests.empty());
    FUZZ_CHECK(fake.messages.size() == (notNtfs ? 0U : 1U));
    return 0;
  }
  FUZZ_CHECK(fake.messages.empty());
  if (throwAt != 0 && static_cast<std::size_t>(throwAt) <= requests) {
    FUZZ_CHECK(threw);
    FUZZ_CHECK(list.Count() == 0);
    return 0;
  }
  FUZZ_CHECK(result && !threw);

  // Every request starts where the answer before it said, with the journal's
  // position as its upper bound.
  FUZZ_CHECK(enumRequests.size() == requests);
  for (std::size_t r = 0; r < enumRequests.size(); ++r) {
    const auto& request = enumRequests[r]->in;
    FUZZ_CHECK(request.size() == usn::kEnumDataSize);
    FUZZ_CHECK(lorvane::LoadLE<std::uint64_t>(request.data() + usn::kEnumStartFileReferenceNumber) == starts[r]);
    FUZZ_CHECK(lorvane::LoadLE<std::int64_t>(request.data() + usn::kEnumLowUsn) == 0);
    FUZZ_CHECK(lorvane::LoadLE<std::int64_t>(request.data() + usn::kEnumHighUsn) == nextUsn);
  }

  // One line per record, in ascending order of reference number; a line ends
  // with the bare name of a record carrying its number.
  FUZZ_CHECK(list.Count() == expected.size());
  std::stable_sort(expected.begin(), expected.end(),
                   [](const Expected& a, const Expected& b) { return a.fileRef < b.fileRef; });
  const std::u16string prefix = std::u16string(1, letter) + u":\\";
  for (std::size_t i = 0; i < list.Count(); ++i) {
    const std::u16string& text = list.Text(i);
    FUZZ_CHECK(text.compare(0, prefix.size(), prefix) == 0);
    bool named = false;
    for (std::size_t k = i; k-- > 0 && expected[k].fileRef == expected[i].fileRef;) {
      named = named || EndsWith(text, expected[k].name);
    }
    for (std::size_t k = i; k < expected.size() && expected[k].fileRef == expected[i].fileRef; ++k) {
      named = named || EndsWith(text, expected[k].name);
    }
    FUZZ_CHECK(named);
  }
  return 0;
}

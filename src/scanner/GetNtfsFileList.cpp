#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "base/LittleEndian.h"
#include "scanner/EnumAnswer.h"
#include "scanner/SystemErrorText.h"
#include "scanner/UsnStructures.h"
#include "scanner/WindowsConstants.h"
#include "scanner/uSearchNTFS.h"

namespace lorvane::scanner {
namespace {

constexpr std::size_t kFileSystemNameChars = 260;

bool IsNtfsName(std::u16string_view name) {
  constexpr std::u16string_view kNtfs = u"NTFS";
  if (name.size() != kNtfs.size()) {
    return false;
  }
  for (std::size_t i = 0; i < name.size(); ++i) {
    char16_t c = name[i];
    if (c >= u'a' && c <= u'z') {
      c = static_cast<char16_t>(c - u'a' + u'A');
    }
    if (c != kNtfs[i]) {
      return false;
    }
  }
  return true;
}

bool DriveIsNtfs(VolumePlatform& platform, const std::u16string& rootPath) {
  std::array<char16_t, kFileSystemNameChars> name{};
  std::uint32_t maximumComponentLength = 0;
  std::uint32_t fileSystemFlags = 0;
  if (!platform.GetVolumeInformationW(rootPath, &maximumComponentLength, &fileSystemFlags, name)) {
    return false;
  }
  std::size_t length = 0;
  while (length < name.size() && name[length] != u'\0') {
    ++length;
  }
  return IsNtfsName(std::u16string_view(name.data(), length));
}

// Takes the error of the call that has just failed and shows its text.
void ShowLastError(VolumePlatform& platform) {
  const std::uint32_t code = platform.GetLastError();
  platform.ShowMessage(TrimSystemMessage(platform.FormatMessageW(code)));
}

// Closes the volume exactly once, on every way out of the scan.
class VolumeHandle {
 public:
  VolumeHandle(VolumePlatform& platform, Handle handle) : platform_(platform), handle_(handle) {}
  VolumeHandle(const VolumeHandle&) = delete;
  VolumeHandle& operator=(const VolumeHandle&) = delete;
  ~VolumeHandle() { platform_.CloseHandle(handle_); }
  [[nodiscard]] Handle Get() const noexcept { return handle_; }

 private:
  VolumePlatform& platform_;
  Handle handle_;
};

// The records the scan creates. Lines only point at them; whatever way the
// scan ends, no line is left pointing at a released record.
class Records {
 public:
  explicit Records(EntryList& list) : list_(list) {}
  Records(const Records&) = delete;
  Records& operator=(const Records&) = delete;
  ~Records() { Release(); }

  // Appends a line for the entry and the record it carries. name: the
  // little-endian UTF-16 bytes of an answer's record. The record's Name
  // borrows the line's stored text: the list keeps the one copy of each name
  // for longer than any record lives.
  void Add(std::span<const std::byte> name, std::uint64_t fileRef, std::uint64_t parentRef) {
    scratch_.resize(name.size() / 2);
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(scratch_.data(), name.data(), 2 * scratch_.size());
    } else {
      for (std::size_t i = 0; i < scratch_.size(); ++i) {
        scratch_[i] = static_cast<char16_t>(LoadLE<std::uint16_t>(name.data() + 2 * i));
      }
    }
    TUsnFileEntry& entry = records_.emplace_back(TUsnFileEntry{BareName(), fileRef, parentRef});
    try {
      entry.Name = BareName::Borrowed(list_.StoredText(list_.AddObject(scratch_, &entry)));
    } catch (...) {
      records_.pop_back();
      throw;
    }
  }

  void Release() noexcept {
    list_.ClearObjects();
    records_.clear();
  }

 private:
  EntryList& list_;
  std::deque<TUsnFileEntry> records_;
  std::u16string scratch_;
};

bool QueryJournal(VolumePlatform& platform, Handle volume, std::int64_t& nextUsn) {
  std::array<std::byte, usn::kJournalDataSize> data{};
  std::uint32_t bytesReturned = 0;
  if (!platform.DeviceIoControl(volume, win::FSCTL_QUERY_USN_JOURNAL, {}, data, bytesReturned)) {
    return false;
  }
  nextUsn = LoadLE<std::int64_t>(data.data() + usn::kJournalNextUsn);
  return true;
}

bool CreateJournal(VolumePlatform& platform, Handle volume) {
  std::array<std::byte, usn::kCreateJournalDataSize> data{};
  WriteLE<std::uint64_t>(data, usn::kCreateMaximumSize, kJournalMaximumSize);
  WriteLE<std::uint64_t>(data, usn::kCreateAllocationDelta, kJournalAllocationDelta);
  std::uint32_t bytesReturned = 0;
  return platform.DeviceIoControl(volume, win::FSCTL_CREATE_USN_JOURNAL, data, {}, bytesReturned);
}

// Reads the journal's position, creating a journal only where the volume has
// none: a create request on an existing journal would resize it and trim the
// history that other software keeps reading.
bool ReadJournalPosition(VolumePlatform& platform, Handle volume, std::int64_t& nextUsn) {
  if (QueryJournal(platform, volume, nextUsn)) {
    return true;
  }
  const std::uint32_t queryError = platform.GetLastError();
  if (queryError != win::ERROR_JOURNAL_NOT_ACTIVE) {
    platform.ShowMessage(TrimSystemMessage(platform.FormatMessageW(queryError)));
    return false;
  }
  if (!CreateJournal(platform, volume) || !QueryJournal(platform, volume, nextUsn)) {
    ShowLastError(platform);
    return false;
  }
  return true;
}

void Enumerate(VolumePlatform& platform, Handle volume, std::int64_t highUsn, Records& records) {
  std::array<std::byte, usn::kEnumDataSize> request{};
  WriteLE<std::uint64_t>(request, usn::kEnumStartFileReferenceNumber, 0);
  WriteLE<std::int64_t>(request, usn::kEnumLowUsn, 0);
  WriteLE<std::int64_t>(request, usn::kEnumHighUsn, highUsn);

  const auto buffer = std::make_unique<std::byte[]>(kEnumBufferSize);
  const std::span<std::byte> output(buffer.get(), kEnumBufferSize);
  for (;;) {
    std::uint32_t bytesReturned = 0;
    if (!platform.DeviceIoControl(volume, win::FSCTL_ENUM_USN_DATA, request, output, bytesReturned)) {
      return;
    }
    // An answer without a whole head gives no place to go on from; asking
    // again from the same place could go on for ever.
    if (bytesReturned < usn::kAnswerHeadSize || bytesReturned > kEnumBufferSize) {
      return;
    }
    const std::span<const std::byte> answer = output.first(bytesReturned);
    WalkEnumAnswer(answer, [&](const UsnRecordView& record) {
      records.Add(record.name, record.fileReferenceNumber, record.parentFileReferenceNumber);
    });
    std::copy_n(answer.begin(), usn::kAnswerHeadSize, request.begin());
  }
}

}  // namespace

bool GetNtfsFileList(VolumePlatform& platform, char16_t driveLetter, EntryList& list, ScanPhases* phases) {
  const std::u16string rootPath = std::u16string(1, driveLetter) + u":\\";
  const std::u16string devicePath = u"\\\\.\\" + std::u16string(1, driveLetter) + u":";

  if (!DriveIsNtfs(platform, rootPath)) {
    return false;
  }
  const Handle opened = platform.CreateFileW(devicePath, win::GENERIC_READ | win::GENERIC_WRITE,
                                             win::FILE_SHARE_READ | win::FILE_SHARE_WRITE, win::OPEN_EXISTING,
                                             win::FILE_ATTRIBUTE_READONLY);
  if (opened == kInvalidHandleValue) {
    ShowLastError(platform);
    return false;
  }
  const VolumeHandle volume(platform, opened);

  std::int64_t nextUsn = 0;
  if (!ReadJournalPosition(platform, volume.Get(), nextUsn)) {
    return false;
  }

  Records records(list);
  try {
    Enumerate(platform, volume.Get(), nextUsn, records);
    if (phases != nullptr) {
      phases->Finished("enumeration");
    }
    BuildFullPaths(driveLetter, list, phases);
  } catch (...) {
    // The list came empty; a scan that cannot finish leaves it empty again
    // rather than holding lines whose records are gone.
    records.Release();
    list.Clear();
    throw;
  }
  records.Release();
  return true;
}

}  // namespace lorvane::scanner

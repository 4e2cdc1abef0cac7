/*
 * Answers the scanner's Windows-style volume calls from image files mapped to drive letters.
 * CreateFileW resolves a device path to its image and puts the opened byte source behind a new
 * handle; DeviceIoControl then sends each request for that handle to the journal or enumeration
 * code, which locates the $MFT on first use. The first journal query normally walks the whole
 * table and keeps the entries, so that the enumeration after it is served from memory. An
 * enumeration spans many requests, tied together by the index each answer ends with. Failures go
 * through Refuse, which stores the code GetLastError returns.
 */
#include "platform/image/ImageVolumePlatform.h"

#include <array>

#include "base/LittleEndian.h"
#include "ntfs/BootSector.h"
#include "ntfs/FileByteSource.h"
#include "ntfs/RangeByteSource.h"
#include "platform/image/KeptEntries.h"
#include "platform/image/SystemMessages.h"
#include "platform/image/UsnRecordQueue.h"
#include "platform/image/UsnRecordWriter.h"
#include "scanner/UsnStructures.h"
#include "scanner/WindowsConstants.h"

namespace lorvane::platform::image {
namespace {

// FILE_CASE_SENSITIVE_SEARCH, FILE_CASE_PRESERVED_NAMES, FILE_UNICODE_ON_DISK,
// FILE_PERSISTENT_ACLS, FILE_NAMED_STREAMS, FILE_READ_ONLY_VOLUME,
// FILE_SUPPORTS_USN_JOURNAL.
constexpr std::uint32_t kNtfsFlags = 0x1U | 0x2U | 0x4U | 0x8U | 0x40000U | 0x80000U | 0x2000000U;
constexpr std::uint32_t kMaximumComponentLength = 255;
constexpr std::u16string_view kFileSystemName = u"NTFS";

// Reported alike for all images and on each query; it does not come from the volume.
constexpr std::uint64_t kJournalId = 0x4A524E4C494D4147ULL;
constexpr std::int64_t kJournalMaxUsn = INT64_MAX;
// This size and the next are only reported, 32 MiB and 8 MiB: no journal space is set aside for
// them.
constexpr std::uint64_t kJournalMaximumSize = 32ULL * 1024 * 1024;
constexpr std::uint64_t kJournalAllocationDelta = 8ULL * 1024 * 1024;
// Records between progress reports while the journal query walks $MFT.
constexpr std::uint64_t kProgressEvery = 65536;

// Changes a to z only and ignores the locale. The keys of drives_ pass through here, so a lookup
// needs its letter folded the same way.
char16_t UpperLetter(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// "X:\" -> X
std::optional<char16_t> RootLetter(std::u16string_view path) {
  // The length is exact: "C:" without its backslash and "C:\dir" are both turned away.
  if (path.size() == 3 && IsLetter(path[0]) && path[1] == u':' && path[2] == u'\\') {
    return UpperLetter(path[0]);
  }
  return std::nullopt;
}

// "\\.\X:" -> X
std::optional<char16_t> DeviceLetter(std::u16string_view path) {
  // Four units of prefix, the letter and the colon make six. With a backslash at the end the path
  // has seven units and no longer names the volume device.
  if (path.size() == 6 && path.substr(0, 4) == u"\\\\.\\" && IsLetter(path[4]) && path[5] == u':') {
    return UpperLetter(path[4]);
  }
  return std::nullopt;
}

std::string ReadFailureText(const ntfs::ReadStatus& status) {
  return status.kind == ntfs::ReadStatus::Kind::kPastEnd ? "the image ends too early"
                                                         : ntfs::NativeErrorText(status.nativeError);
}

}  // namespace

// All that one handle carries from request to request. The volume is opened on *source and the
// walk on *volume, so the order of these members matters: they are destroyed in reverse, the walk
// before the volume and the volume before its source.
struct ImageVolumePlatform::OpenVolume {
  std::filesystem::path path;
  bool mftFile = false;
  std::unique_ptr<ntfs::ByteSource> source;
  std::optional<ntfs::Volume> volume;
  // Worked out by the first query and then reused, so later queries on the handle cost no walk and
  // report the same number.
  std::optional<std::int64_t> nextUsn;
  // Empty until an enumeration has to read records for itself; while the kept entries serve the
  // requests it stays empty.
  std::optional<ntfs::MftEnumerator> walk;
  // The entry the walk has read that did not fit into the last answer.
  UsnRecordQueue queued;
  // Where the walk decodes each entry, its name's room kept from one to the next.
  ntfs::FileEntry entry;
  // The start the next request must name to go on with this walk.
  std::uint64_t resumeAt = 0;
  // What the journal query's walk found, while the enumeration takes it.
  struct Kept {
    KeptEntries entries;
    std::uint64_t end = 0;  // the index after the last record examined
    ntfs::SkipCounters skipped;
  };
  // Stays set even when its last entry is taken, so that a request starting at its end is told
  // there is no more instead of starting a walk. A request that starts anywhere but at resumeAt
  // drops it.
  std::optional<Kept> kept;
};

ImageVolumePlatform::ImageVolumePlatform() = default;
ImageVolumePlatform::~ImageVolumePlatform() = default;

void ImageVolumePlatform::MapDrive(char16_t letter, std::filesystem::path image, ImageRange range) {
  // Mapping a letter again replaces its image for later calls. Handles already open hold their own
  // source and path and go on with the old one.
  drives_[UpperLetter(letter)] = MappedImage{std::move(image), range};
}

void ImageVolumePlatform::MapMftFile(char16_t letter, std::filesystem::path mftFile) {
  drives_[UpperLetter(letter)] = MappedImage{std::move(mftFile), {}, true};
}

// Expects a letter already in upper case, as RootLetter and DeviceLetter return it. The pointer
// leads into drives_; nullptr means the letter stands for nothing.
const ImageVolumePlatform::MappedImage* ImageVolumePlatform::ImageFor(char16_t letter) const {
  const auto it = drives_.find(letter);
  return it == drives_.end() ? nullptr : &it->second;
}

std::unique_ptr<ntfs::ByteSource> ImageVolumePlatform::OpenImage(const MappedImage& image, ntfs::OsError& error) const {
  auto source = openSource_(image.path, error);
  // Two cases share this return: a failed open, whose null source is passed on with error as the
  // opener left it, and a mapping of the whole image, which needs no range around it. An offset of
  // 1048576 without a length does get one, running from there to the image's end.
  if (!source || (image.range.offset == 0 && !image.range.length)) {
    return source;
  }
  return std::make_unique<ntfs::RangeByteSource>(std::move(source), image.range.offset, image.range.length);
}

// Returns false so that a caller can refuse and leave in one statement. This overload does not
// touch lastFailure_, and successful calls do not reset lastError_.
bool ImageVolumePlatform::Refuse(std::uint32_t code) {
  lastError_ = code;
  return false;
}

bool ImageVolumePlatform::Refuse(std::uint32_t code, const std::filesystem::path& path, std::string cause) {
  lastFailure_ = Failure{path, std::move(cause)};
  return Refuse(code);
}

bool ImageVolumePlatform::GetVolumeInformationW(const std::u16string& rootPath, std::uint32_t* maximumComponentLength,
                                                std::uint32_t* fileSystemFlags, std::span<char16_t> fileSystemName) {
  const auto letter = RootLetter(rootPath);
  // The image is opened afresh for this call and closed at its end; no handle is needed or made.
  const MappedImage* mapped = letter ? ImageFor(*letter) : nullptr;
  if (mapped == nullptr) {
    return Refuse(win::ERROR_PATH_NOT_FOUND);
  }
  const std::filesystem::path* image = &mapped->path;
  ntfs::OsError openError;
  const auto source = OpenImage(*mapped, openError);
  if (!source) {
    return Refuse(WindowsErrorFor(openError.kind), *image, openError.text);
  }
  if (mapped->mftFile) {
    // No boot sector: the file is recognised by its first record.
    const auto volume = ntfs::Volume::OpenMftFile(*source);
    if (!volume) {
      return Refuse(win::ERROR_UNRECOGNIZED_VOLUME, *image, ntfs::Describe(volume.error()));
    }
  } else {
    std::array<std::byte, ntfs::kBootSectorBytes> boot{};
    const ntfs::ReadStatus status = source->ReadAt(0, boot);
    if (!status.ok()) {
      // Too short to hold a boot sector, or unreadable: no file system Windows
      // would recognise.
      return Refuse(win::ERROR_UNRECOGNIZED_VOLUME, *image, "cannot read the boot sector: " + ReadFailureText(status));
    }
    const auto geometry = ntfs::ParseBootSector(boot);
    if (!geometry) {
      return Refuse(win::ERROR_UNRECOGNIZED_VOLUME, *image,
                    "not an NTFS volume: " + std::string(ntfs::Describe(geometry.error())));
    }
  }
  // The name's four letters need a fifth place for the terminator, so a buffer of 4 is refused and
  // one of 5 will do. Nothing is written to the caller's buffers before this point, so a refused
  // call leaves them as they were.
  if (fileSystemName.size() <= kFileSystemName.size()) {
    return Refuse(win::ERROR_BAD_LENGTH);
  }
  std::copy(kFileSystemName.begin(), kFileSystemName.end(), fileSystemName.begin());
  fileSystemName[kFileSystemName.size()] = u'\0';
  if (maximumComponentLength != nullptr) {
    *maximumComponentLength = kMaximumComponentLength;
  }
  if (fileSystemFlags != nullptr) {
    *fileSystemFlags = kNtfsFlags;
  }
  return true;
}

scanner::Handle ImageVolumePlatform::CreateFileW(const std::u16string& fileName, std::uint32_t /*desiredAccess*/,
                                                 std::uint32_t /*shareMode*/, std::uint32_t creationDisposition,
                                                 std::uint32_t /*flagsAndAttributes*/) {
  // [U] The write access the scan asks for is not needed and not taken: the
  // image is opened for reading only.
  const auto letter = DeviceLetter(fileName);
  const MappedImage* mapped = letter ? ImageFor(*letter) : nullptr;
  if (mapped == nullptr) {
    Refuse(win::ERROR_FILE_NOT_FOUND);
    return scanner::kInvalidHandleValue;
  }
  const std::filesystem::path* image = &mapped->path;
  // Any disposition that could create or truncate is refused before the image is opened.
  if (creationDisposition != win::OPEN_EXISTING) {
    Refuse(win::ERROR_ACCESS_DENIED, *image, "a volume can only be opened as it is");
    return scanner::kInvalidHandleValue;
  }
  ntfs::OsError openError;
  auto source = OpenImage(*mapped, openError);
  if (!source) {
    Refuse(WindowsErrorFor(openError.kind), *image, openError.text);
    return scanner::kInvalidHandleValue;
  }
  auto open = std::make_unique<OpenVolume>();
  open->path = *image;
  open->mftFile = mapped->mftFile;
  open->source = std::move(source);
  // Numbers only go up, 0x100 first and 0x104 next, so a closed handle's number is not handed to a
  // later volume and a late request on it is refused.
  const scanner::Handle handle = nextHandle_;
  nextHandle_ += 4;
  handles_.emplace(handle, std::move(open));
  return handle;
}

bool ImageVolumePlatform::CloseHandle(scanner::Handle object) {
  const auto it = handles_.find(object);
  if (it == handles_.end()) {
    return Refuse(win::ERROR_INVALID_HANDLE);
  }
  // Frees the source, the walk and any kept entries with the handle. The skip counters live in the
  // platform object and can still be read afterwards.
  handles_.erase(it);
  return true;
}

std::u16string ImageVolumePlatform::FormatMessageW(std::uint32_t messageId) { return SystemMessage(messageId); }

// Without a handler the text is dropped.
void ImageVolumePlatform::ShowMessage(std::u16string_view text) {
  if (onMessage_) {
    onMessage_(text);
  }
}

// Each request calls this before it uses open.volume. Success is remembered; after a failure the
// volume stays empty, so the next request on the handle tries again.
bool ImageVolumePlatform::EnsureVolume(OpenVolume& open) {
  if (open.volume) {
    return true;
  }
  auto volume = open.mftFile ? ntfs::Volume::OpenMftFile(*open.source) : ntfs::Volume::Open(*open.source);
  if (!volume) {
    const ntfs::VolumeError& error = volume.error();
    // Only a read that the system failed counts as a read fault. An image that ends too early
    // reports the same volume codes but another read status, and is called corrupt.
    const bool unreadable = (error.code == ntfs::VolumeError::Code::kBootSectorUnreadable ||
                             error.code == ntfs::VolumeError::Code::kMftUnreadable) &&
                            error.readStatus.kind == ntfs::ReadStatus::Kind::kError;
    return Refuse(unreadable ? kErrorReadFault : win::ERROR_DISK_CORRUPT, open.path, ntfs::Describe(error));
  }
  open.volume.emplace(std::move(volume).value());
  return true;
}

// The handle is looked up before the code is considered, so a bad handle wins over an unknown
// code. A refused request leaves bytesReturned unchanged.
bool ImageVolumePlatform::DeviceIoControl(scanner::Handle device, std::uint32_t ioControlCode,
                                          std::span<const std::byte> inBuffer, std::span<std::byte> outBuffer,
                                          std::uint32_t& bytesReturned) {
  const auto it = handles_.find(device);
  if (it == handles_.end()) {
    return Refuse(win::ERROR_INVALID_HANDLE);
  }
  OpenVolume& open = *it->second;
  switch (ioControlCode) {
    case win::FSCTL_CREATE_USN_JOURNAL:
      return CreateJournal(open, inBuffer, bytesReturned);
    case win::FSCTL_QUERY_USN_JOURNAL:
      return QueryJournal(open, outBuffer, bytesReturned);
    case win::FSCTL_ENUM_USN_DATA:
      return Enumerate(open, inBuffer, outBuffer, bytesReturned);
    default:
      return Refuse(win::ERROR_INVALID_PARAMETER);
  }
}

bool ImageVolumePlatform::CreateJournal(OpenVolume& open, std::span<const std::byte> in, std::uint32_t& bytesReturned) {
  // Only the size of the input is checked; the journal sizes asked for in it are not read.
  if (in.size() < usn::kCreateJournalDataSize) {
    return Refuse(win::ERROR_INVALID_PARAMETER);
  }
  if (!EnsureVolume(open)) {
    return false;
  }
  bytesReturned = 0;
  return true;
}

bool ImageVolumePlatform::QueryJournal(OpenVolume& open, std::span<std::byte> out, std::uint32_t& bytesReturned) {
  if (out.size() < usn::kJournalDataSize) {
    return Refuse(win::ERROR_INSUFFICIENT_BUFFER);
  }
  if (!EnsureVolume(open)) {
    return false;
  }
  if (!open.nextUsn) {
    const std::int64_t highest = HighestUsn(open);
    // A highest number of 5000 gives 5001. Zero stays 0, meaning that no record carries a number,
    // and INT64_MAX stays as it is because adding one would overflow.
    open.nextUsn = highest > 0 && highest < INT64_MAX ? highest + 1 : highest;
  }
  const std::span<std::byte> data = out.first(usn::kJournalDataSize);
  // Cleared first, so that no byte of the caller's old buffer contents is left between or after
  // the fields written below.
  std::fill(data.begin(), data.end(), std::byte{0});
  WriteLE<std::uint64_t>(data, 0, kJournalId);  // UsnJournalID
  WriteLE<std::int64_t>(data, 8, 0);            // FirstUsn
  WriteLE<std::int64_t>(data, usn::kJournalNextUsn, *open.nextUsn);
  WriteLE<std::int64_t>(data, 24, 0);                         // LowestValidUsn
  WriteLE<std::int64_t>(data, 32, kJournalMaxUsn);            // MaxUsn
  WriteLE<std::uint64_t>(data, 40, kJournalMaximumSize);      // MaximumSize
  WriteLE<std::uint64_t>(data, 48, kJournalAllocationDelta);  // AllocationDelta
  bytesReturned = static_cast<std::uint32_t>(usn::kJournalDataSize);
  return true;
}

// The largest change number needs a look at every record, and so does the
// enumeration that follows the query: the query makes the enumeration's walk
// from the first record and keeps its entries, so $MFT is read once. A walk
// some enumeration is already going through keeps its place: the query then
// looks at the records' headers in a walk of its own.
std::int64_t ImageVolumePlatform::HighestUsn(OpenVolume& open) {
  const auto progress = [this](std::uint64_t examined, std::uint64_t records) {
    if (onProgress_) {
      onProgress_(examined, records);
    }
  };
  if (open.walk) {
    return ntfs::ScanMaxUsn(*open.volume, options_.chunkBytes, progress);
  }
  // This walk is local and open.walk stays empty: the enumeration that follows must find kept
  // entries, not a walk already at its end.
  ntfs::MftEnumerator walk(*open.volume, options_, 0);
  OpenVolume::Kept kept;
  ntfs::FileEntry& entry = open.entry;
  std::uint64_t reported = 0;
  while (walk.Next(entry)) {
    kept.entries.Push(entry);
    // Compares the distance since the last report, not a multiple of the interval, because one
    // step of the walk can pass several records and jump over an exact multiple.
    if (walk.NextIndex() - reported >= kProgressEvery) {
      reported = walk.NextIndex();
      progress(reported, walk.RecordCount());
    }
  }
  kept.end = walk.NextIndex();
  kept.skipped = walk.Skipped();
  open.kept.emplace(std::move(kept));
  // Lets an enumeration that starts at record 0 match the kept entries.
  open.resumeAt = 0;
  return walk.HighestUsn();
}

// The answer from the entries the query kept, record for record what the
// walk itself would have answered.
bool ImageVolumePlatform::AnswerFromKept(OpenVolume& open, std::int64_t lowUsn, std::int64_t highUsn,
                                         std::span<std::byte> out, std::uint32_t& bytesReturned) {
  OpenVolume::Kept& kept = *open.kept;
  KeptEntries& entries = kept.entries;
  // Records go in behind the head, which is filled in last, when the next start is known.
  std::size_t used = usn::kAnswerHeadSize;
  bool anyRecord = false;
  while (!entries.Empty()) {
    const std::int64_t usn = entries.FrontUsn();
    // An entry outside the bounds is gone for good, just as a walk would have passed it; a later
    // request with wider bounds that goes on from here does not see it.
    if (usn < lowUsn || usn > highUsn) {
      entries.Pop();
      continue;
    }
    // The subtraction below cannot wrap: Enumerate has refused buffers smaller than the head, and
    // used grows only by lengths that fitted. With 100 bytes and 8 used, a record of 80 fits and
    // brings used to 88; the next one of 80 finds 12 left and waits.
    const std::size_t length = entries.FrontRecordLength();
    if (length > out.size() - used) {
      // Never split a record: it starts the next answer instead.
      break;
    }
    entries.WriteFront(out.subspan(used, length));
    used += length;
    anyRecord = true;
    entries.Pop();
  }
  const std::uint64_t nextStart = entries.Empty() ? kept.end : entries.FrontRecordIndex();
  // The walk behind the kept entries has already finished, so even the first answer carries the
  // counters of the whole table.
  skipped_ = kept.skipped;
  if (onProgress_) {
    onProgress_(nextStart, open.volume->RecordCount());
  }
  // Set before the refusal below, so that a request repeated at this index with a larger buffer
  // finds its entry still waiting.
  open.resumeAt = nextStart;
  if (!anyRecord) {
    // No record written means one of two things: the entries have run out, or the first one in
    // bounds is larger than the buffer.
    return Refuse(entries.Empty() ? win::ERROR_HANDLE_EOF : win::ERROR_INSUFFICIENT_BUFFER);
  }
  WriteLE<std::uint64_t>(out, 0, nextStart);
  bytesReturned = static_cast<std::uint32_t>(used);
  return true;
}

bool ImageVolumePlatform::Enumerate(OpenVolume& open, std::span<const std::byte> in, std::span<std::byte> out,
                                    std::uint32_t& bytesReturned) {
  if (in.size() < usn::kEnumDataSize) {
    return Refuse(win::ERROR_INVALID_PARAMETER);
  }
  if (!EnsureVolume(open)) {
    return false;
  }
  const std::uint64_t start =
      LoadLE<std::uint64_t>(in.data() + usn::kEnumStartFileReferenceNumber) & ntfs::kRecordIndexMask;
  const auto lowUsn = LoadLE<std::int64_t>(in.data() + usn::kEnumLowUsn);
  const auto highUsn = LoadLE<std::int64_t>(in.data() + usn::kEnumHighUsn);
  if (out.size() < usn::kAnswerHeadSize) {
    return Refuse(win::ERROR_INSUFFICIENT_BUFFER);
  }
  if (open.kept) {
    if (start == open.resumeAt) {
      return AnswerFromKept(open, lowUsn, highUsn, out, bytesReturned);
    }
    // Asked for elsewhere: the walk from there reads for itself.
    open.kept.reset();
  }
  // Going on needs both a walk and the start the last answer named. Otherwise the queued record
  // belongs to the old place and must be cleared, or it would turn up in the new walk's first
  // answer.
  if (!open.walk || start != open.resumeAt) {
    open.walk.emplace(*open.volume, options_, start);
    open.queued.Clear();
  }
  ntfs::MftEnumerator& walk = *open.walk;

  std::size_t used = usn::kAnswerHeadSize;
  std::uint64_t nextStart = walk.NextIndex();
  bool anyRecord = false;
  ntfs::FileEntry& entry = open.entry;
  for (;;) {
    // The queued record was read before anything the walk returns next, so it goes first to keep
    // the answers in table order.
    if (!open.queued.Empty()) {
      const std::span<const std::byte> record = open.queued.Front();
      const auto usn = LoadLE<std::int64_t>(record.data() + usn::kRecordUsn);
      // Checked again although it passed when it was queued: this request may bring other bounds.
      if (usn < lowUsn || usn > highUsn) {
        open.queued.Pop();
        continue;
      }
      if (record.size() > out.size() - used) {
        nextStart = LoadLE<std::uint64_t>(record.data() + usn::kRecordFileReferenceNumber) & ntfs::kRecordIndexMask;
        break;
      }
      std::copy(record.begin(), record.end(), out.begin() + static_cast<std::ptrdiff_t>(used));
      used += record.size();
      anyRecord = true;
      open.queued.Pop();
      continue;
    }
    if (!walk.Next(entry)) {
      nextStart = walk.NextIndex();
      break;
    }
    // Dropped without being queued, since the walk has moved past it and no later answer on this
    // walk includes it.
    if (entry.usn < lowUsn || entry.usn > highUsn) {
      continue;
    }
    const std::size_t length = UsnRecordLength(entry.name.size());
    if (length > out.size() - used) {
      // Never split a record: it starts the next answer instead.
      open.queued.Push(entry);
      // The walk is already past this record, but the answer names it as the next start. If record
      // 40 did not fit, the head says 40, the request for 40 matches resumeAt, and the queue
      // supplies it without a second read.
      nextStart = entry.recordIndex;
      break;
    }
    WriteUsnRecord(entry, out.subspan(used, length));
    used += length;
    anyRecord = true;
  }
  skipped_ = walk.Skipped();
  if (onProgress_) {
    onProgress_(walk.NextIndex(), walk.RecordCount());
  }
  if (!anyRecord) {
    open.resumeAt = nextStart;
    // An empty queue here means the walk reached the end of the table; a queued record means the
    // buffer cannot hold even one.
    return Refuse(open.queued.Empty() ? win::ERROR_HANDLE_EOF : win::ERROR_INSUFFICIENT_BUFFER);
  }
  WriteLE<std::uint64_t>(out, 0, nextStart);
  open.resumeAt = nextStart;
  bytesReturned = static_cast<std::uint32_t>(used);
  return true;
}

}  // namespace lorvane::platform::image

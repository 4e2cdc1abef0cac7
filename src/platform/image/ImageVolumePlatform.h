#pragma once
// The scanner's platform seam over the raw NTFS reader: drive letters stand
// for image files or block devices, and the volume requests are answered the
// way Windows answers them, from the volume's master file table.
//
// [U] choices, where Windows' own behaviour cannot be observed here:
// - The journal is always taken as active: the create request succeeds and
//   writes nothing (the reader never writes), the query never reports
//   ERROR_JOURNAL_NOT_ACTIVE.
// - NextUsn is one more than the largest change number of any in-use base
//   record, found by a walk of $MFT when the journal is first queried; 0
//   when no record carries one (volumes that never had a journal). That walk
//   keeps its entries for the enumeration from the first record after it.
// - StartFileReferenceNumber is taken as a record index (its low 48 bits).
//   An answer's head is the index after the last record examined; a request
//   that starts where the previous answer ended goes on with the same walk of
//   $MFT, any other start begins a new walk there.
// - The volume's $MFT is located on the first request after CreateFileW; a
//   volume whose $MFT cannot be located or read fails that request with
//   ERROR_DISK_CORRUPT or ERROR_READ_FAULT.
// - A drive letter matches in either case, like Windows drive letters.
// - A drive may stand for a $MFT file copied off a volume instead: it is
//   answered as the volume it came from would be, as far as the copy holds
//   what that needs.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ntfs/FileByteSource.h"
#include "ntfs/MftEnumerator.h"
#include "ntfs/Volume.h"
#include "scanner/VolumePlatform.h"

namespace lorvane::platform::image {

// Where a drive's volume lies in its image: the whole image, or a partition
// of a whole-disk image, or the bytes from an offset the user named on.
struct ImageRange {
  std::uint64_t offset = 0;
  std::optional<std::uint64_t> length;  // to the end of the image without it
};

class ImageVolumePlatform final : public scanner::VolumePlatform {
 public:
  // What went wrong last, for a caller that reports more than the scanner's
  // silent False: the file and the cause in words.
  struct Failure {
    std::filesystem::path path;
    std::string cause;
  };

  ImageVolumePlatform();
  ~ImageVolumePlatform() override;

  void MapDrive(char16_t letter, std::filesystem::path image, ImageRange range = {});
  // The drive stands for a $MFT file copied off a volume ($MFT's data, record
  // 0 first), with no volume around it.
  void MapMftFile(char16_t letter, std::filesystem::path mftFile);
  void SetMessageHandler(std::function<void(std::u16string_view)> handler) { onMessage_ = std::move(handler); }
  // Called after every enumeration answer with the records examined so far
  // and the records of $MFT.
  void SetProgressHandler(std::function<void(std::uint64_t, std::uint64_t)> handler) {
    onProgress_ = std::move(handler);
  }
  void SetEnumerationOptions(const ntfs::EnumerationOptions& options) { options_ = options; }
  // How a mapped image is opened: from the file system unless replaced, as
  // the fuzz target does to feed volumes from memory down the same path.
  using SourceOpener = std::function<std::unique_ptr<ntfs::ByteSource>(const std::filesystem::path&, ntfs::OsError&)>;
  void SetSourceOpener(SourceOpener opener) { openSource_ = std::move(opener); }

  [[nodiscard]] const std::optional<Failure>& LastFailure() const noexcept { return lastFailure_; }
  // The records passed over as corrupt by the last enumeration that ran.
  [[nodiscard]] const ntfs::SkipCounters& Skipped() const noexcept { return skipped_; }

  bool GetVolumeInformationW(const std::u16string& rootPath, std::uint32_t* maximumComponentLength,
                             std::uint32_t* fileSystemFlags, std::span<char16_t> fileSystemName) override;
  scanner::Handle CreateFileW(const std::u16string& fileName, std::uint32_t desiredAccess, std::uint32_t shareMode,
                              std::uint32_t creationDisposition, std::uint32_t flagsAndAttributes) override;
  bool DeviceIoControl(scanner::Handle device, std::uint32_t ioControlCode, std::span<const std::byte> inBuffer,
                       std::span<std::byte> outBuffer, std::uint32_t& bytesReturned) override;
  bool CloseHandle(scanner::Handle object) override;
  std::uint32_t GetLastError() override { return lastError_; }
  std::u16string FormatMessageW(std::uint32_t messageId) override;
  void ShowMessage(std::u16string_view text) override;

 private:
  struct OpenVolume;
  struct MappedImage {
    std::filesystem::path path;
    ImageRange range;
    bool mftFile = false;  // a $MFT file, not a volume
  };

  bool Refuse(std::uint32_t code);
  bool Refuse(std::uint32_t code, const std::filesystem::path& path, std::string cause);
  const MappedImage* ImageFor(char16_t letter) const;
  std::unique_ptr<ntfs::ByteSource> OpenImage(const MappedImage& image, ntfs::OsError& error) const;
  bool EnsureVolume(OpenVolume& open);
  bool CreateJournal(OpenVolume& open, std::span<const std::byte> in, std::uint32_t& bytesReturned);
  bool QueryJournal(OpenVolume& open, std::span<std::byte> out, std::uint32_t& bytesReturned);
  std::int64_t HighestUsn(OpenVolume& open);
  bool Enumerate(OpenVolume& open, std::span<const std::byte> in, std::span<std::byte> out,
                 std::uint32_t& bytesReturned);
  bool AnswerFromKept(OpenVolume& open, std::int64_t lowUsn, std::int64_t highUsn, std::span<std::byte> out,
                      std::uint32_t& bytesReturned);

  std::map<char16_t, MappedImage> drives_;
  std::map<scanner::Handle, std::unique_ptr<OpenVolume>> handles_;
  scanner::Handle nextHandle_ = 0x100;
  std::uint32_t lastError_ = 0;
  std::optional<Failure> lastFailure_;
  ntfs::SkipCounters skipped_;
  ntfs::EnumerationOptions options_;
  std::function<void(std::u16string_view)> onMessage_;
  std::function<void(std::uint64_t, std::uint64_t)> onProgress_;
  SourceOpener openSource_ = ntfs::OpenFileByteSource;
};

}  // namespace lorvane::platform::image

// oracle-list [--mft] IMAGE: the scan's listing of an NTFS image (with
// --mft, of a $MFT file copied off one) with each line's record number, for
// the comparisons with The Sleuth Kit and between the two. Prints, per line
// and in listing order, "RECORD<TAB>FLAG<TAB>PATH<NUL>": FLAG is "S" when the
// path holds an unpaired surrogate (its UTF-8 form then carries U+FFFD),
// "-" otherwise.
//
// The scan keeps no record numbers in its listing, so the enumeration answers
// are watched on their way to it: the listing is in ascending order of
// reference number, and line k belongs to the k-th smallest reference seen.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/Utf.h"
#include "platform/image/ImageVolumePlatform.h"
#include "scanner/EnumAnswer.h"
#include "scanner/WindowsConstants.h"
#include "scanner/uSearchNTFS.h"

namespace {

using lorvane::platform::image::ImageVolumePlatform;
using lorvane::scanner::Handle;

struct Seen {
  std::uint64_t reference = 0;
  std::u16string name;
};

// Passes every call through and keeps what the enumeration answered.
class WatchingPlatform final : public lorvane::scanner::VolumePlatform {
 public:
  explicit WatchingPlatform(ImageVolumePlatform& inner) : inner_(inner) {}

  std::vector<Seen> seen;

  bool GetVolumeInformationW(const std::u16string& rootPath, std::uint32_t* maximumComponentLength,
                             std::uint32_t* fileSystemFlags, std::span<char16_t> fileSystemName) override {
    return inner_.GetVolumeInformationW(rootPath, maximumComponentLength, fileSystemFlags, fileSystemName);
  }
  Handle CreateFileW(const std::u16string& fileName, std::uint32_t desiredAccess, std::uint32_t shareMode,
                     std::uint32_t creationDisposition, std::uint32_t flagsAndAttributes) override {
    return inner_.CreateFileW(fileName, desiredAccess, shareMode, creationDisposition, flagsAndAttributes);
  }
  bool DeviceIoControl(Handle device, std::uint32_t ioControlCode, std::span<const std::byte> inBuffer,
                       std::span<std::byte> outBuffer, std::uint32_t& bytesReturned) override {
    const bool ok = inner_.DeviceIoControl(device, ioControlCode, inBuffer, outBuffer, bytesReturned);
    if (ok && ioControlCode == lorvane::win::FSCTL_ENUM_USN_DATA) {
      lorvane::scanner::WalkEnumAnswer(
          outBuffer.first(bytesReturned), [this](const lorvane::scanner::UsnRecordView& record) {
            seen.push_back({record.fileReferenceNumber, lorvane::scanner::DecodeName(record.name)});
          });
    }
    return ok;
  }
  bool CloseHandle(Handle object) override { return inner_.CloseHandle(object); }
  std::uint32_t GetLastError() override { return inner_.GetLastError(); }
  std::u16string FormatMessageW(std::uint32_t messageId) override { return inner_.FormatMessageW(messageId); }
  void ShowMessage(std::u16string_view text) override { inner_.ShowMessage(text); }

 private:
  ImageVolumePlatform& inner_;
};

bool HasLoneSurrogate(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

int Fail(const std::string& text) {
  std::fprintf(stderr, "oracle-list: %s\n", text.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool mftFile = argc == 3 && std::string(argv[1]) == "--mft";
  if (argc != 2 && !mftFile) {
    return Fail("usage: oracle-list [--mft] IMAGE");
  }
  const std::string file = argv[argc - 1];
  ImageVolumePlatform image;
  if (mftFile) {
    image.MapMftFile(u'D', file);
  } else {
    image.MapDrive(u'D', file);
  }
  image.SetMessageHandler([](std::u16string_view text) { Fail("message: " + lorvane::ToUtf8(text)); });
  WatchingPlatform platform(image);
  lorvane::scanner::EntryList list;
  if (!lorvane::scanner::GetNtfsFileList(platform, u'D', list)) {
    return Fail(file + ": the scan failed");
  }
  if (image.Skipped().Corrupt() != 0) {
    return Fail(std::to_string(image.Skipped().Corrupt()) + " records skipped as damaged");
  }
  std::vector<Seen>& seen = platform.seen;
  std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.reference < b.reference; });
  if (seen.size() != list.Count()) {
    return Fail(std::to_string(seen.size()) + " entries enumerated, " + std::to_string(list.Count()) + " lines");
  }
  std::string out;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    const std::u16string path = list.Text(i);
    const std::u16string& name = seen[i].name;
    if (path.size() <= name.size() || path.compare(path.size() - name.size(), name.size(), name) != 0 ||
        path[path.size() - name.size() - 1] != u'\\') {
      return Fail("line " + std::to_string(i + 1) + " does not end in its entry's name: " + lorvane::ToUtf8(path));
    }
    out.append(std::to_string(seen[i].reference & 0x0000FFFFFFFFFFFFULL));
    out.append(HasLoneSurrogate(path) ? "\tS\t" : "\t-\t");
    lorvane::AppendUtf8(path, out);
    out.push_back('\0');
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

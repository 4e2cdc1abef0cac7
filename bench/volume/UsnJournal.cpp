/*
 * Lays out change journal records in memory and stores them on an NTFS image. UsnPages::Add
 * appends records to a byte buffer, and AddUsnJournal mounts the image, creates the journal file
 * and writes that buffer behind the hole. Each record carries its own stream offset, so the start
 * given to UsnPages must equal the sparseBytes given to AddUsnJournal. AddUsnJournal and
 * SequenceOf mount the image for themselves, so call them only while nothing else has it mounted.
 */
#include "UsnJournal.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>

// clang-format off
extern "C" {
#include <ntfs-3g/types.h>
#include <ntfs-3g/volume.h>
#include <ntfs-3g/inode.h>
#include <ntfs-3g/attrib.h>
#include <ntfs-3g/dir.h>
}
// clang-format on

namespace lorvane::bench {
namespace {

constexpr std::size_t kPage = 4096;

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

// Stores the value little-endian, byte by byte, so neither host byte order nor alignment matters:
// a 32-bit 0x100 becomes 00 01 00 00. It overwrites and does not grow the buffer; the caller must
// have made room.
template <typename T>
void Put(std::vector<std::byte>& bytes, std::size_t at, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    bytes[at + i] = static_cast<std::byte>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
  }
}

ntfschar* Chars(std::u16string& name) {
  return reinterpret_cast<ntfschar*>(name.data());  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
}

// Owns one mount. If an exception leaves the scope early, the destructor forces the unmount and
// drops its result; the normal path ends in Finish, which reports failure.
class Mounted {
 public:
  explicit Mounted(const std::string& image) : volume_(ntfs_mount(image.c_str(), NTFS_MNT_NONE)) {
    if (volume_ == nullptr) {
      Fail("cannot mount " + image);
    }
  }
  Mounted(const Mounted&) = delete;
  Mounted& operator=(const Mounted&) = delete;
  ~Mounted() {
    if (volume_ != nullptr) {
      ntfs_umount(volume_, TRUE);
    }
  }
  ntfs_volume* get() { return volume_; }
  void Finish() {
    ntfs_volume* volume = volume_;
    // Cleared first, so the destructor leaves the volume alone even when the unmount fails and
    // throws.
    volume_ = nullptr;
    if (ntfs_umount(volume, FALSE) != 0) {
      Fail("cannot unmount");
    }
  }

 private:
  ntfs_volume* volume_;
};

}  // namespace

void UsnPages::Add(std::uint64_t file, std::uint64_t parent, std::u16string_view name, std::uint32_t reasons,
                   std::uint32_t attributes, std::uint64_t time) {
  // A 60-byte header plus two bytes per unit, rounded up to a multiple of 8: a 5-unit name needs
  // 70 bytes and takes 72. The longest NTFS name, 255 units, takes 576, so a record fits in a
  // page.
  const std::size_t length = (60 + 2 * name.size() + 7) & ~std::size_t{7};
  const std::size_t inPage = bytes_.size() % kPage;
  // At 4040 bytes into a page, a 72-byte record would end at 4112, so 56 zero bytes are added and
  // it starts the next page. At 4024 it ends exactly at 4096 and stays.
  if (inPage + length > kPage) {
    bytes_.resize(bytes_.size() + kPage - inPage);  // the page's tail stays zero
  }
  const std::size_t at = bytes_.size();
  // New bytes are zero, which the fields not set below rely on: the minor version at 6, the source
  // info at 44 and the padding after the name.
  bytes_.resize(at + length);
  Put<std::uint32_t>(bytes_, at, static_cast<std::uint32_t>(length));
  Put<std::uint16_t>(bytes_, at + 4, 2);
  Put<std::uint64_t>(bytes_, at + 8, file);
  Put<std::uint64_t>(bytes_, at + 16, parent);
  // With a start of 32 MiB, the record at buffer offset 72 gets USN 33554432 + 72 = 33554504.
  Put<std::uint64_t>(bytes_, at + 24, start_ + at);
  Put<std::uint64_t>(bytes_, at + 32, time);
  Put<std::uint32_t>(bytes_, at + 40, reasons);
  // The security id cycles through seven values, 0x100 to 0x106, as records are added.
  Put<std::uint32_t>(bytes_, at + 48, 0x100 + static_cast<std::uint32_t>(count_ % 7));
  Put<std::uint32_t>(bytes_, at + 52, attributes);
  // In bytes, not units: 10 for a 5-unit name.
  Put<std::uint16_t>(bytes_, at + 56, static_cast<std::uint16_t>(2 * name.size()));
  Put<std::uint16_t>(bytes_, at + 58, 60);
  for (std::size_t i = 0; i < name.size(); ++i) {
    Put<std::uint16_t>(bytes_, at + 60 + 2 * i, name[i]);
  }
  ++count_;
}

void AddUsnJournal(const std::string& image, std::uint64_t sparseBytes, const std::vector<std::byte>& pages) {
  Mounted volume(image);
  ntfs_inode* extend = ntfs_inode_open(volume.get(), FILE_Extend);
  if (extend == nullptr) {
    Fail("cannot open $Extend");
  }
  std::u16string name = u"$UsnJrnl";
  ntfs_inode* journal = ntfs_create(extend, 0, Chars(name), static_cast<u8>(name.size()), S_IFREG);
  if (journal == nullptr) {
    Fail("cannot create $UsnJrnl");
  }
  // Windows' journal file has no unnamed stream: readers that take a file's
  // first $DATA must find $J.
  if (ntfs_attr_remove(journal, AT_DATA, AT_UNNAMED, 0) != 0) {
    Fail("cannot remove $UsnJrnl's unnamed stream");
  }
  // $Max: the journal's size limits, its identifier and lowest valid USN.
  std::array<std::byte, 32> max{};
  std::vector<std::byte> maxBytes(max.begin(), max.end());
  Put<std::uint64_t>(maxBytes, 0, 32ULL << 20);
  Put<std::uint64_t>(maxBytes, 8, 8ULL << 20);
  Put<std::uint64_t>(maxBytes, 16, 0x01D7000000000000ULL);
  // The lowest valid USN is the end of the hole, as no record lies before it.
  Put<std::uint64_t>(maxBytes, 24, sparseBytes);
  std::u16string maxName = u"$Max";
  std::u16string jName = u"$J";
  // $J is added empty and filled below through its own handle. The 2 and 4 are name lengths in
  // UTF-16 units, and must change with the names.
  if (ntfs_attr_add(journal, AT_DATA, Chars(jName), 2, nullptr, 0) != 0 ||
      ntfs_attr_add(journal, AT_DATA, Chars(maxName), 4, reinterpret_cast<const u8*>(maxBytes.data()),  // NOLINT
                    static_cast<s64>(maxBytes.size())) != 0) {
    Fail("cannot add the journal's streams");
  }
  ntfs_attr* j = ntfs_attr_open(journal, AT_DATA, Chars(jName), 2);
  if (j == nullptr) {
    Fail("cannot open $J");
  }
  // Written from the end of the hole on: the library leaves the hole sparse.
  const s64 size = static_cast<s64>(pages.size());
  // A short write counts as failure too. With no pages the write is skipped.
  if (size != 0 && ntfs_attr_pwrite(j, static_cast<s64>(sparseBytes), size, pages.data()) != size) {
    Fail("cannot write $J");
  }
  // Closing runs inwards to outwards: the stream before its inode, the journal before $Extend, and
  // both before the unmount.
  ntfs_attr_close(j);
  if (ntfs_inode_close_in_dir(journal, extend) != 0 || ntfs_inode_close(extend) != 0) {
    Fail("cannot write $UsnJrnl");
  }
  volume.Finish();
}

// Gives the upper 16 bits that Reference needs: record 40 with sequence 3 makes
// 0x0003000000000028. Each call mounts and unmounts the image.
std::uint16_t SequenceOf(const std::string& image, std::uint64_t record) {
  Mounted volume(image);
  ntfs_inode* inode = ntfs_inode_open(volume.get(), record);
  if (inode == nullptr) {
    Fail("cannot open record " + std::to_string(record));
  }
  // Stored little-endian on disk, and copied out here because closing the inode frees the record
  // it points into.
  const auto sequence = static_cast<std::uint16_t>(le16_to_cpu(inode->mrec->sequence_number));
  ntfs_inode_close(inode);
  volume.Finish();
  return sequence;
}

}  // namespace lorvane::bench

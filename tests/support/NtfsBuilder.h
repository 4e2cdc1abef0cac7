/*
 * Free functions make boot sectors and attribute values, RecordBuilder wraps the values in
 * attribute headers and lays them out as a file record, and VolumeBuilder copies such records into
 * an image behind a boot sector. Nearly all fields go through Put, which writes little-endian at a
 * given offset. Fields that are not written stay zero. The builders only gather their parts until
 * Build is called, and Build leaves them unchanged, so it can be called again.
 */
#pragma once
// Builds NTFS structures byte by byte for tests: boot sectors, file records
// with their attributes and update sequence, and whole small volumes held in
// memory, so that each test shows exactly the bytes it is about.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/LittleEndian.h"

namespace lorvane::testing {

using Bytes = std::vector<std::byte>;

// A write past the end grows the buffer with zeros, so a wrong offset makes the structure longer
// instead of failing.
template <typename T>
void Put(Bytes& bytes, std::size_t offset, T value) {
  if (bytes.size() < offset + sizeof(T)) {
    bytes.resize(offset + sizeof(T));
  }
  WriteLE<T>(bytes, offset, value);
}

inline void PutName(Bytes& bytes, std::size_t offset, std::u16string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    Put<std::uint16_t>(bytes, offset + 2 * i, name[i]);
  }
}

struct BootFields {
  std::uint16_t bytesPerSector = 512;
  std::uint8_t sectorsPerCluster = 8;
  std::uint64_t totalSectors = 2048;
  std::uint64_t mftCluster = 4;
  // A negative value is a power of two in bytes instead of a cluster count: -10 means 2^10, or
  // 1024 bytes.
  std::int8_t clustersPerRecord = -10;
  std::string oem = "NTFS    ";
};

inline Bytes BootSector(const BootFields& f = {}) {
  Bytes b(512);
  // The field has eight bytes: a longer text is cut and a shorter one leaves zeros behind it.
  for (std::size_t i = 0; i < f.oem.size() && i < 8; ++i) {
    b[3 + i] = static_cast<std::byte>(f.oem[i]);
  }
  Put<std::uint16_t>(b, 0x0B, f.bytesPerSector);
  Put<std::uint8_t>(b, 0x0D, f.sectorsPerCluster);
  Put<std::uint64_t>(b, 0x28, f.totalSectors);
  Put<std::uint64_t>(b, 0x30, f.mftCluster);
  Put<std::uint8_t>(b, 0x40, static_cast<std::uint8_t>(f.clustersPerRecord));
  Put<std::uint16_t>(b, 0x1FE, 0xAA55);
  return b;
}

// $STANDARD_INFORMATION: the 72-byte form with a USN, or the 48-byte one.
inline Bytes StandardInfo(std::int64_t usn, std::uint32_t flags = 0x20, std::uint32_t securityId = 0x100,
                          bool longForm = true) {
  Bytes v(longForm ? 72 : 48);
  Put<std::uint32_t>(v, 0x20, flags);
  // The short form ends at 48, before both fields. Writing them there would make Put grow the
  // value to 0x40 + 8 = 72 bytes, the long form again.
  if (longForm) {
    Put<std::uint32_t>(v, 0x34, securityId);
    Put<std::int64_t>(v, 0x40, usn);
  }
  return v;
}

inline Bytes FileName(std::uint64_t parent, std::u16string_view name, std::uint8_t nameSpace = 1) {
  Bytes v(0x42 + 2 * name.size());
  Put<std::uint64_t>(v, 0, parent);
  // The length is in characters and has one byte, so a name can have at most 255. "$MFT" stores 4
  // and makes a value of 0x42 + 8 = 74 bytes.
  Put<std::uint8_t>(v, 0x40, static_cast<std::uint8_t>(name.size()));
  Put<std::uint8_t>(v, 0x41, nameSpace);
  PutName(v, 0x42, name);
  return v;
}

struct ListEntry {
  std::uint32_t type;
  std::uint64_t segment;
  std::uint16_t instance;
  std::uint64_t lowestVcn = 0;
};

// Entries are written in the order given, without sorting, so the caller decides whether the list
// is in order.
inline Bytes AttributeList(const std::vector<ListEntry>& entries) {
  Bytes v;
  for (const ListEntry& e : entries) {
    const std::size_t at = v.size();
    v.resize(at + 0x20);
    Put<std::uint32_t>(v, at, e.type);
    Put<std::uint16_t>(v, at + 4, 0x20);
    // The name would start at 0x1A, but its length at offset 6 stays zero, so the entries are
    // unnamed. The 0x1A bytes are padded to 0x20 to keep the next entry on a multiple of 8.
    Put<std::uint8_t>(v, at + 7, 0x1A);
    Put<std::uint64_t>(v, at + 8, e.lowestVcn);
    Put<std::uint64_t>(v, at + 0x10, e.segment);
    Put<std::uint16_t>(v, at + 0x18, e.instance);
  }
  return v;
}

// One file record; Bytes() lays out the header, the attributes in the order
// added, the end marker and the update sequence.
class RecordBuilder {
 public:
  // The size should be a multiple of 512, since Build protects whole 512-byte blocks only.
  explicit RecordBuilder(std::size_t size = 1024) : size_(size) {}

  RecordBuilder& Sequence(std::uint16_t s) {
    sequence_ = s;
    return *this;
  }
  RecordBuilder& Flags(std::uint16_t f) {
    flags_ = f;
    return *this;
  }
  RecordBuilder& Base(std::uint64_t reference) {
    base_ = reference;
    return *this;
  }

  RecordBuilder& Resident(std::uint32_t type, const Bytes& value, std::uint16_t instance = 0) {
    // A 0x18-byte header, then the value padded to a multiple of 8: a 74-byte value takes 80 bytes
    // and the attribute 104. The value length stored below stays 74, so a reader can tell the
    // padding from the value.
    Bytes a(0x18 + ((value.size() + 7) & ~std::size_t{7}));
    Put<std::uint32_t>(a, 0, type);
    Put<std::uint32_t>(a, 4, static_cast<std::uint32_t>(a.size()));
    Put<std::uint16_t>(a, 0x0E, instance);
    Put<std::uint32_t>(a, 0x10, static_cast<std::uint32_t>(value.size()));
    Put<std::uint16_t>(a, 0x14, 0x18);
    std::copy(value.begin(), value.end(), a.begin() + 0x18);
    return Raw(a);
  }

  RecordBuilder& NonResident(std::uint32_t type, const Bytes& pairs, std::uint64_t lowestVcn, std::uint64_t highestVcn,
                             std::uint64_t allocated, std::uint64_t dataSize, std::uint64_t initialized,
                             std::uint16_t instance = 0) {
    // The extra 1 keeps room for the zero byte that ends the run list. Three bytes of pairs take
    // 8, and eight bytes take 16, not 8, which would leave no end mark.
    Bytes a(0x40 + ((pairs.size() + 1 + 7) & ~std::size_t{7}));
    Put<std::uint32_t>(a, 0, type);
    Put<std::uint32_t>(a, 4, static_cast<std::uint32_t>(a.size()));
    Put<std::uint8_t>(a, 8, 1);
    Put<std::uint16_t>(a, 0x0E, instance);
    Put<std::uint64_t>(a, 0x10, lowestVcn);
    Put<std::uint64_t>(a, 0x18, highestVcn);
    Put<std::uint16_t>(a, 0x20, 0x40);
    Put<std::uint64_t>(a, 0x28, allocated);
    Put<std::uint64_t>(a, 0x30, dataSize);
    Put<std::uint64_t>(a, 0x38, initialized);
    std::copy(pairs.begin(), pairs.end(), a.begin() + 0x40);
    return Raw(a);
  }

  // Appends the bytes unchecked, so a test can add a malformed attribute. Its size should be a
  // multiple of 8, or the attributes after it lose their alignment.
  RecordBuilder& Raw(const Bytes& attribute) {
    attributes_.insert(attributes_.end(), attribute.begin(), attribute.end());
    return *this;
  }

  // withFixups false leaves the update sequence out, for tests of it.
  [[nodiscard]] Bytes Build(bool withFixups = true) const {
    Bytes r(size_);
    const std::size_t blocks = size_ / 512;
    const std::size_t usaOffset = 0x30;
    // The attributes start behind the update sequence, which has one number and one saved pair of
    // bytes per block, rounded up to 8. For 1024 bytes that is 48 + 6 = 54, so 56.
    const std::size_t first = (usaOffset + 2 * (blocks + 1) + 7) & ~std::size_t{7};
    Put<std::uint32_t>(r, 0, 0x454C4946);
    Put<std::uint16_t>(r, 4, static_cast<std::uint16_t>(usaOffset));
    Put<std::uint16_t>(r, 6, static_cast<std::uint16_t>(blocks + 1));
    Put<std::uint16_t>(r, 0x10, sequence_);
    Put<std::uint16_t>(r, 0x14, static_cast<std::uint16_t>(first));
    Put<std::uint16_t>(r, 0x16, flags_);
    Put<std::uint32_t>(r, 0x1C, static_cast<std::uint32_t>(size_));
    Put<std::uint64_t>(r, 0x20, base_);
    // The attributes and the end marker must fit into the record, because this copy does not grow
    // it.
    std::copy(attributes_.begin(), attributes_.end(), r.begin() + static_cast<std::ptrdiff_t>(first));
    const std::size_t end = first + attributes_.size();
    Put<std::uint32_t>(r, end, 0xFFFFFFFF);
    // The used size counts the end marker and the four bytes after it: a record with no attributes
    // has its marker at 56 and a used size of 64.
    Put<std::uint32_t>(r, 0x18, static_cast<std::uint32_t>(end + 8));
    // Has to come last: it saves the final two bytes of each block and puts the update number in
    // their place. In a 1024-byte record the bytes at 510 and 1022 go to 0x32 and 0x34. A later
    // write to those places would destroy the number a reader checks.
    if (withFixups) {
      const std::uint16_t usn = 0x0007;
      Put<std::uint16_t>(r, usaOffset, usn);
      for (std::size_t b = 0; b < blocks; ++b) {
        const std::size_t tail = (b + 1) * 512 - 2;
        r[usaOffset + 2 * (b + 1)] = r[tail];
        r[usaOffset + 2 * (b + 1) + 1] = r[tail + 1];
        Put<std::uint16_t>(r, tail, usn);
      }
    }
    return r;
  }

 private:
  std::size_t size_;
  std::uint16_t sequence_ = 1;
  std::uint16_t flags_ = 0x1;
  std::uint64_t base_ = 0;
  Bytes attributes_;
};

// A small volume in memory: 512-byte sectors, 4 KiB clusters, 1 KiB records,
// $MFT contiguous at cluster 4 with room for records 0 to recordCount - 1.
class VolumeBuilder {
 public:
  static constexpr std::size_t kCluster = 4096;
  static constexpr std::size_t kRecord = 1024;
  static constexpr std::uint64_t kMftCluster = 4;

  explicit VolumeBuilder(std::size_t recordCount = 64, std::size_t totalClusters = 256)
      : recordCount_(recordCount), totalClusters_(totalClusters), records_(recordCount) {}

  // An index beyond the record count throws. A slot left empty stays zero in the image, except
  // slot 0, for which Build makes a record.
  Bytes& Record(std::size_t index) { return records_.at(index); }
  void Set(std::size_t index, const Bytes& record) { records_.at(index) = record; }

  // A user file or folder: $SI, then one $FILE_NAME per name given.
  static RecordBuilder File(std::uint64_t parent, std::u16string_view name, std::int64_t usn = 0) {
    // The builder itself is returned, so a test can still add attributes or change flags before
    // Build. Instances 0 and 1 are taken.
    RecordBuilder r;
    r.Resident(0x10, StandardInfo(usn)).Resident(0x30, FileName(parent, name), 1);
    return r;
  }

  [[nodiscard]] Bytes Build() const {
    Bytes image(totalClusters_ * kCluster);
    const Bytes boot = BootSector({512, 8, totalClusters_ * 8, kMftCluster, -10, "NTFS    "});
    std::copy(boot.begin(), boot.end(), image.begin());
    // Rounded up to whole clusters: 64 records fill 16, and 5 records need 2.
    const std::uint64_t mftClusters = (recordCount_ * kRecord + kCluster - 1) / kCluster;
    // One run with a one-byte length and a one-byte start, as 0x11 says, so the cluster count must
    // fit in a byte. With 64 records the bytes are 0x11, 0x10, 0x04; the ending zero comes from
    // NonResident.
    Bytes pairs = {std::byte{0x11}, static_cast<std::byte>(mftClusters), static_cast<std::byte>(kMftCluster)};
    const std::uint64_t mftBytes = recordCount_ * kRecord;
    RecordBuilder mft;
    mft.Resident(0x10, StandardInfo(0))
        .Resident(0x30, FileName(5, u"$MFT", 3), 1)
        .NonResident(0x80, pairs, 0, mftClusters - 1, mftClusters * kCluster, mftBytes, mftBytes, 2);
    // A record 0 set by the test takes precedence over the generated one.
    const Bytes record0 = records_[0].empty() ? mft.Build() : records_[0];
    for (std::size_t i = 0; i < recordCount_; ++i) {
      Bytes r = i == 0 ? record0 : records_[i];
      // Records laid out as NTFS 3.1 lays them (update sequence at 0x30)
      // carry their own number, as every volume Windows writes does.
      if (r.size() >= 0x30 && LoadLE<std::uint16_t>(r.data() + 4) >= 0x30) {
        // Written after the update sequence was applied, which is fine because 0x2C lies before
        // the first protected pair at 510.
        Put<std::uint32_t>(r, 0x2C, static_cast<std::uint32_t>(i));
      }
      // Record 5 lands at 4 * 4096 + 5 * 1024 = 21504. A record should not exceed 1024 bytes, or
      // it runs into the next slot, and totalClusters must leave room for the whole table.
      std::copy(r.begin(), r.end(), image.begin() + static_cast<std::ptrdiff_t>(kMftCluster * kCluster + i * kRecord));
    }
    return image;
  }

 private:
  std::size_t recordCount_;
  std::size_t totalClusters_;
  std::vector<Bytes> records_;
};

}  // namespace lorvane::testing

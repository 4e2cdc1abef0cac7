// Damaged partition tables, one class of damage per row, each made by
// patching a whole-disk image from tests/support/make-disk-images.sh. The
// lister runs on each as it runs on any image: no crash and no hang (each row
// runs against a deadline), never a read outside the image (the sanitizers
// watch), and a clear error, or the listing where the damage leaves a
// readable table.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "cli/Lister.h"
#include "corrupt/BaseVolume.h"
#include "support/DiskImages.h"
#include "support/ListerRun.h"

namespace lorvane::testing {
namespace {

// Holds for each ListImage call, so a row that also lists the plain volume for comparison can take
// twice as long.
constexpr auto kDeadline = std::chrono::seconds(60);
constexpr std::size_t kSector = 512;
constexpr std::size_t kMbrEntries = 446;
constexpr std::size_t kMbrEntry = 16;
// Where make-disk-images.sh put the extended partition's first EBR.
constexpr std::size_t kFirstEbr = 4096 * kSector;

using Bytes = std::vector<std::uint8_t>;

// Writes the low width bytes of value in little-endian order, as MBR and GPT fields are stored:
// 0xAA55 with width 2 becomes 55 AA. A patch that would leave the image throws, so a wrong offset
// fails the row instead of damaging memory.
void Put(Bytes& b, std::size_t at, std::size_t width, std::uint64_t value) {
  if (at + width > b.size()) {
    throw std::runtime_error("patch outside the image");
  }
  for (std::size_t i = 0; i < width; ++i) {
    b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

std::uint64_t Get(const Bytes& b, std::size_t at, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    value |= std::uint64_t{b.at(at + i)} << (8 * i);
  }
  return value;
}

// Slot i (0-3) of the MBR or EBR at table: type, start and size in sectors
// (an EBR's starts are relative, as on disk).
void Slot(Bytes& b, std::size_t table, int i, std::uint8_t type, std::uint32_t start, std::uint32_t size) {
  // Slot 1 of the MBR at 0 begins at 446 + 16 = 462, which puts its type at 466, its start at 470
  // and its size at 474. The slot's other bytes keep what they held.
  const std::size_t at = table + kMbrEntries + kMbrEntry * static_cast<std::size_t>(i);
  Put(b, at + 4, 1, type);
  Put(b, at + 8, 4, start);
  Put(b, at + 12, 4, size);
}

void Ebr(Bytes& b, std::size_t at) {
  // Clearing the whole sector leaves all four slots empty until Slot fills them. The fill has no
  // bounds check: the caller must pass a sector that lies wholly inside the image.
  std::fill(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + kSector), 0);
  Put(b, at + 510, 2, 0xAA55);
}

std::uint32_t Crc(const Bytes& b, std::size_t at, std::size_t size) {
  return static_cast<std::uint32_t>(crc32(0, b.data() + at, static_cast<uInt>(size)));
}

// Edits both GPT headers (LBA 1 and the last) of a 512-byte-sector image and
// its entry arrays through edit(image, header offset), then sets the
// checksums right again where the entries can be summed, so that only the
// edited field is wrong.
void Gpt(Bytes& b, const std::function<void(Bytes&, std::size_t)>& edit) {
  for (const std::size_t header : {kSector, b.size() - kSector}) {
    // The edit comes first, so the offsets and counts read below are the edited ones and the
    // checksums cover what the header now claims.
    edit(b, header);
    const std::uint64_t entries = Get(b, header + 72, 8) * kSector;
    const std::uint64_t bytes = Get(b, header + 80, 4) * Get(b, header + 84, 4);
    // Testing entries first keeps the subtraction from wrapping. A claim of 4294967295 entries of
    // 128 bytes is far larger than the image, so the array's checksum is left as it was and only
    // the header's is renewed.
    if (entries < b.size() && bytes <= b.size() - entries) {
      Put(b, header + 88, 4, Crc(b, entries, bytes));
    }
    // The header's checksum is defined with its own field as zero, so the field is cleared before
    // summing.
    Put(b, header + 16, 4, 0);
    // The length summed is the header's own size field, used without a check. An edit passed to
    // Gpt must therefore leave that field alone; the row that damages it patches the image
    // directly.
    Put(b, header + 16, 4, Crc(b, header, Get(b, header + 12, 4)));
  }
}

// Entry n (0-based) of the array a GPT header points at.
std::size_t GptEntry(const Bytes& b, std::size_t header, int n) {
  // Offset 40 in an entry is its last sector, inclusive: writing 5000 there for a partition that
  // starts at 2048 gives 5000 - 2048 + 1 = 2953 sectors, the 1511936 bytes the overlap row
  // expects.
  return Get(b, header + 72, 8) * kSector + static_cast<std::size_t>(n) * Get(b, header + 84, 4);
}

// One kind of damage and its expected result. The last two fields go together: kExitOk with an
// empty errorHas, or kExitFailure with a piece of the error text.
struct Row {
  const char* what;
  const char* image;
  std::function<void(Bytes&)> patch;
  int status;
  const char* errorHas;  // "" when the row lists the volume
};

using Outcome = testing::ListerOutcome;

// Runs the lister on an image; a row that does not finish in time ends the
// whole test program, as a hung walk cannot be stopped from outside.
Outcome ListImage(const std::filesystem::path& image) {
  // The async policy forces a separate thread; a deferred task would not start until get(), and
  // the deadline could not be watched.
  auto work = std::async(std::launch::async, [&] { return testing::RunListerCaught({image.string()}); });
  if (work.wait_for(kDeadline) != std::future_status::ready) {
    std::fprintf(stderr, "listing %s did not end within %lld s\n", image.c_str(),
                 static_cast<long long>(kDeadline.count()));
    std::fflush(stderr);
    // Returning or throwing here would block, as the future's destructor waits for the thread.
    // _Exit runs no destructors and need not flush streams, hence the fflush before it.
    std::_Exit(1);
  }
  return work.get();
}

Bytes Load(const std::filesystem::path& path) {
  Bytes bytes(std::filesystem::file_size(path));
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// The numbers in the messages follow from the patches. A logical partition's start counts from its
// own EBR, so 30000 in the EBR at sector 4096 gives sector 34096, and times 512 that is offset
// 17457152.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"an MBR entry reaching past the image", "two-ntfs.img",
       [](Bytes& b) { Slot(b, 0, 1, 0x07, 10240, 0xFFFFFF00U); }, cli::kExitFailure,
       "partition 2 (sector 10240, offset 5242880, 2199023124480 bytes (2.0 TiB)) reaches past the end of the image"},
      {"an MBR entry whose start and size are the largest", "two-ntfs.img",
       [](Bytes& b) { Slot(b, 0, 1, 0x07, 0xFFFFFFFFU, 0xFFFFFFFFU); }, cli::kExitFailure,
       "reaches past the end of the image"},
      {"MBR entries overlapping", "two-ntfs.img", [](Bytes& b) { Slot(b, 0, 1, 0x07, 8192, 8192); }, cli::kExitFailure,
       "partition 1 (sector 2048, offset 1048576, 4194304 bytes (4.0 MiB)) overlaps partition 2"},
      {"an extended chain whose link points at its own EBR", "mbr-logical.img",
       [](Bytes& b) { Slot(b, kFirstEbr, 1, 0x05, 0, 24576); }, cli::kExitOk, ""},
      {"an extended chain looping over two EBRs", "mbr-logical.img",
       [](Bytes& b) {
         // Links count from the start of the extended partition, not from the current EBR: 20000
         // leads to sector 4096 + 20000 = 24096, where the second EBR is written.
         Slot(b, kFirstEbr, 1, 0x05, 20000, 8);
         Ebr(b, kFirstEbr + 20000 * kSector);
         Slot(b, kFirstEbr + 20000 * kSector, 0, 0x83, 2, 4);
         // Link 0 leads back to the first EBR at sector 4096, which closes the loop.
         Slot(b, kFirstEbr + 20000 * kSector, 1, 0x05, 0, 8);
       },
       cli::kExitOk, ""},
      {"a logical partition past its extended one and the image", "mbr-logical.img",
       [](Bytes& b) { Slot(b, kFirstEbr, 0, 0x07, 30000, 8192); }, cli::kExitFailure,
       "partition 5 (sector 34096, offset 17457152, 4194304 bytes (4.0 MiB); lies past the end of its extended "
       "partition 2 (sectors 4096 to 28671)) reaches past the end of the image"},
      {"a logical partition reaching past its extended one: listed as fdisk lists it", "mbr-logical.img",
       [](Bytes& b) { Slot(b, 0, 1, 0x05, 4096, 4096); }, cli::kExitOk, ""},
      {"a logical partition past its extended one, overlapping a primary", "mbr-logical.img",
       [](Bytes& b) {
         // Shrinks the extended partition to sectors 4096 to 6143, so the logical one at 6144
         // starts just past it. That one runs for 8192 sectors, to 14335, and so covers the start
         // of the primary placed at 12288 below.
         Slot(b, 0, 1, 0x05, 4096, 2048);
         Slot(b, 0, 2, 0x83, 12288, 4096);
       },
       cli::kExitFailure,
       "partition 3 (sector 12288, offset 6291456, 2097152 bytes (2.0 MiB)) overlaps partition 5 (sector 6144, offset "
       "3145728, 4194304 bytes (4.0 MiB); lies past the end of its extended partition 2 (sectors 4096 to 6143))"},
      {"an extended chain of 1100 logical partitions", "mbr-logical.img",
       [](Bytes& b) {
         constexpr std::uint32_t kCount = 1100;
         for (std::uint32_t k = 0; k < kCount; ++k) {
           // Each EBR has four sectors to itself: the EBR, a gap, and a two-sector partition at
           // +2. Nothing overlaps, so the chain's length is the only thing to refuse.
           const std::size_t ebr = kFirstEbr + std::size_t{k} * 4 * kSector;
           Ebr(b, ebr);
           Slot(b, ebr, 0, 0x83, 2, 2);
           // The last EBR gets no link, so the chain is finite and free of loops. Logical
           // partitions count from 5, which makes number 60 the 56th of the 1100.
           if (k + 1 < kCount) {
             Slot(b, ebr, 1, 0x05, (k + 1) * 4, 4);
           }
         }
       },
       cli::kExitFailure, "the extended partition's chain goes on past partition 60, the last fdisk reads"},
      {"a GPT claiming 2^32-1 entries", "gpt512.img",
       [](Bytes& b) { Gpt(b, [](Bytes& g, std::size_t h) { Put(g, h + 80, 4, 0xFFFFFFFFU); }); }, cli::kExitFailure,
       "the GPT header at sector 1 claims 4294967295 entries of 128 bytes, more than the image's 16777216 bytes"},
      {"a GPT whose backup header claims 2^32-1 entries, the primary broken", "gpt512.img",
       [](Bytes& b) {
         Gpt(b, [](Bytes& g, std::size_t h) { Put(g, h + 80, 4, 0xFFFFFFFFU); });
         // Flipping one checksum bit after Gpt has set it right spoils the primary header alone,
         // so the claim has to be met in the backup, at sector 32767.
         Put(b, kSector + 16, 4, Get(b, kSector + 16, 4) ^ 1U);
       },
       cli::kExitFailure, "the GPT header at sector 32767 claims 4294967295 entries"},
      {"a GPT header giving its own size as 4 GiB", "gpt512.img",
       [](Bytes& b) { Put(b, kSector + 12, 4, 0xFFFFFFFFU); }, cli::kExitFailure,
       "the GPT header at sector 1 gives its own size as 4294967295 bytes"},
      {"a GPT whose entries lie far past the image", "gpt512.img",
       [](Bytes& b) { Gpt(b, [](Bytes& g, std::size_t h) { Put(g, h + 72, 8, std::uint64_t{1} << 40); }); },
       cli::kExitFailure, "protective MBR but neither of its GPT headers"},
      {"a GPT with both headers gone", "gpt512.img",
       [](Bytes& b) {
         // Only the two header sectors are cleared. The protective MBR in sector 0 stays, so the
         // image still presents itself as GPT.
         std::fill_n(b.begin() + kSector, kSector, 0);
         std::fill_n(b.end() - kSector, kSector, 0);
       },
       cli::kExitFailure, "protective MBR but neither of its GPT headers"},
      {"a GPT whose primary header is broken: the backup serves", "gpt512.img",
       [](Bytes& b) { Put(b, kSector + 16, 4, Get(b, kSector + 16, 4) ^ 1U); }, cli::kExitOk, ""},
      {"a GPT entry reaching past the image", "gpt512.img",
       [](Bytes& b) { Gpt(b, [](Bytes& g, std::size_t h) { Put(g, GptEntry(g, h, 1) + 40, 8, 1000000000); }); },
       cli::kExitFailure,
       "partition 2 (sector 4096, offset 2097152, 511997903360 bytes (476.8 GiB)) reaches past the end of the image"},
      {"GPT entries overlapping", "gpt512.img",
       [](Bytes& b) { Gpt(b, [](Bytes& g, std::size_t h) { Put(g, GptEntry(g, h, 0) + 40, 8, 5000); }); },
       cli::kExitFailure,
       "partition 1 (sector 2048, offset 1048576, 1511936 bytes (1.4 MiB)) overlaps partition 2 (sector 4096"},
  };
  return rows;
}

class CorruptTableTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(CorruptTableTest, FailsClearlyOrListsTheVolume) {
  const auto& images = GetDiskImages();
  if (images.dir.empty()) {
    GTEST_SKIP() << images.whyNot;
  }
  const Row& row = Rows()[GetParam()];
  Bytes bytes = Load(images.dir / row.image);
  ASSERT_FALSE(bytes.empty());
  row.patch(bytes);
  const std::filesystem::path folder = ScratchFolder("table-" + std::to_string(GetParam()));
  const std::filesystem::path image = folder / row.image;
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the lister opens it.
  std::ofstream(image, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const Outcome run = ListImage(image);
  EXPECT_EQ(run.status, row.status) << row.what << ": " << run.err;
  // A row that should still list must give exactly the output of volume-a.img listed by itself, so
  // the damage may neither add nor drop a line.
  if (*row.errorHas == '\0') {
    const Outcome alone = ListImage(images.dir / "volume-a.img");
    EXPECT_EQ(run.out, alone.out) << row.what;
  } else {
    // A refused table must not leave a partial listing behind.
    EXPECT_EQ(run.out, "") << row.what;
    EXPECT_NE(run.err.find(row.errorHas), std::string::npos) << row.what << ": " << run.err;
    EXPECT_EQ(run.err.find(image.string() + ": "), 14U) << row.what << ": names the image first";
  }
  std::filesystem::remove_all(folder);
}

// The end of Range is exclusive: indexes 0 to 16 match the 17 rows. A new row runs only once this
// number is raised, and a number above the row count would index past the vector.
INSTANTIATE_TEST_SUITE_P(Rows, CorruptTableTest, ::testing::Range<std::size_t>(0, 17));

}  // namespace
}  // namespace lorvane::testing

// lorvane-scan, the real program, on volumes that are not plain files at
// rest: an image another process cuts short while it is being listed, and a
// block device.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "corrupt/BaseVolume.h"
#include "corrupt/ProgramRun.h"

namespace lorvane::testing {
namespace {

namespace fs = std::filesystem;

// Where $MFT starts, from the boot sector's fields.
std::uint64_t MftOffset(const fs::path& image) {
  std::ifstream in(image, std::ios::binary);
  std::array<unsigned char, 512> boot{};
  in.read(reinterpret_cast<char*>(boot.data()), boot.size());
  const std::uint64_t sector = boot[0x0B] | (std::uint64_t{boot[0x0C]} << 8U);
  const std::uint64_t cluster = sector * boot[0x0D];
  std::uint64_t lcn = 0;
  for (int i = 7; i >= 0; --i) {
    lcn = (lcn << 8U) | boot[0x30 + static_cast<std::size_t>(i)];
  }
  return lcn * cluster;
}

// The image shrinks under the lister, at a different moment and a different
// place each round: before $MFT, inside it, past it. Whatever it meets, the
// lister must end by itself, never by a signal: with a listing of what it
// could read, or with one line naming the file and the cause.
TEST(ListerChangingInput, AnImageCutShortWhileListedNeverKillsTheLister) {
  const BaseVolume& base = GetBaseVolume();
  if (base.path.empty()) {
    GTEST_SKIP() << base.whyNot;
  }
  const fs::path folder = ScratchFolder("lister-cut-short");
  const fs::path image = folder / "shrinking.img";
  const std::uint64_t mft = MftOffset(base.path);
  const std::uint64_t size = fs::file_size(base.path);
  const std::vector<std::uint64_t> cuts = {4096, mft + 1024, mft + 64 * 1024 + 300, mft + 200 * 1024, size / 2};
  const std::vector<int> delaysMs = {0, 1, 3, 10, 30};
  for (const std::uint64_t cut : cuts) {
    for (const int delay : delaysMs) {
      SCOPED_TRACE("cut at " + std::to_string(cut) + " after " + std::to_string(delay) + " ms");
      fs::copy_file(base.path, image, fs::copy_options::overwrite_existing);
      const pid_t lister =
          StartProgram({LORVANE_SCAN, "--listing-file", (folder / "listing.txt").string(), image.string()}, folder);
      ASSERT_GT(lister, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      fs::resize_file(image, cut);
      const ProgramRun run = FinishProgram(lister, folder);
      EXPECT_FALSE(run.signaled) << "killed by signal " << run.status - 128 << ": " << run.err;
      EXPECT_TRUE(run.status == 0 || run.status == 1) << run.status << ": " << run.err;
      if (run.status == 1) {
        EXPECT_EQ(run.err.rfind("lorvane-scan: " + image.string() + ": ", 0), 0U) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
      }
    }
  }
}

// Runs a shell command and gives back what it printed, or nullopt when it
// failed.
std::optional<std::string> Output(const std::string& command) {
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) {
    return std::nullopt;
  }
  std::string text;
  std::array<char, 256> chunk{};
  while (fgets(chunk.data(), static_cast<int>(chunk.size()), pipe) != nullptr) {
    text += chunk.data();
  }
  if (pclose(pipe) != 0) {
    return std::nullopt;
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

// A loop device, read-only, over an image: detached on every way out.
class LoopDevice {
 public:
  explicit LoopDevice(const fs::path& image) {
    if (auto device = Output("losetup --read-only --find --show '" + image.string() + "'")) {
      device_ = *device;
    }
  }
  LoopDevice(const LoopDevice&) = delete;
  LoopDevice& operator=(const LoopDevice&) = delete;
  ~LoopDevice() {
    if (!device_.empty()) {
      Output("losetup --detach '" + device_ + "'");
    }
  }
  [[nodiscard]] const std::string& Path() const noexcept { return device_; }

 private:
  std::string device_;
};

TEST(ListerChangingInput, ABlockDeviceListsAsItsImageFile) {
  const BaseVolume& base = GetBaseVolume();
  if (base.path.empty()) {
    GTEST_SKIP() << base.whyNot;
  }
  if (geteuid() != 0) {
    GTEST_SKIP() << "making a loop device takes root";
  }
  const LoopDevice device(base.path);
  if (device.Path().empty()) {
    GTEST_SKIP() << "losetup cannot attach a loop device here (no loop driver, or no free device)";
  }
  const fs::path folder = ScratchFolder("lister-block-device");
  const ProgramRun fromFile =
      Spawn({LORVANE_SCAN, "--listing-file", (folder / "file.txt").string(), base.path.string()}, folder);
  const ProgramRun fromDevice =
      Spawn({LORVANE_SCAN, "--listing-file", (folder / "device.txt").string(), device.Path()}, folder);
  ASSERT_EQ(fromFile.status, 0) << fromFile.err;
  ASSERT_EQ(fromDevice.status, 0) << fromDevice.err;
  const std::string listing = ReadAll(folder / "file.txt");
  EXPECT_GT(listing.size(), 1000U);
  EXPECT_EQ(ReadAll(folder / "device.txt"), listing);
}

}  // namespace
}  // namespace lorvane::testing

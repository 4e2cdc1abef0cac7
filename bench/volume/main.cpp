// lorvane-make-volume: makes an NTFS image shaped like a Windows system drive
// with a given number of entries, the same entries for the same seed.
//
//   lorvane-make-volume --entries N [--seed S] --out IMAGE
//   lorvane-make-volume --entries N [--seed S] --dry-run     (shape statistics only)
//   lorvane-make-volume --version                            (changes whenever the shape does)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "NtfsWriter.h"
#include "VolumeShape.h"

extern char** environ;

namespace lorvane::bench {
namespace {

// Bump whenever the entries made for a seed change: cached images are keyed by it.
constexpr int kGeneratorVersion = 1;

// Counts only: for tuning the shape without writing a volume.
class DrySink final : public EntrySink {
 public:
  [[nodiscard]] RecordNumber Root() const override { return 5; }
  RecordNumber MakeFolder(RecordNumber, std::u16string_view) override { return next_++; }
  RecordNumber MakeFile(RecordNumber, std::u16string_view) override { return next_++; }
  void CloseFolder(RecordNumber) override {}
  bool Link(RecordNumber, RecordNumber, std::u16string_view) override { return true; }
  void Delete(RecordNumber, RecordNumber, std::u16string_view) override {}

 private:
  RecordNumber next_ = 64;
};

void Format(const std::string& image, std::uint64_t entries) {
  // Room for a 1 KiB record per entry, the folders' index blocks and slack;
  // the file is sparse, so unused room costs nothing.
  const auto bytes = static_cast<off_t>((64ULL << 20) + entries * 3072ULL);
  const int fd = ::open(image.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  if (fd < 0 || ::ftruncate(fd, bytes) != 0 || ::close(fd) != 0) {
    throw std::runtime_error("cannot create " + image);
  }
  std::vector<std::string> args = {"mkntfs", "-F", "-f", "-q", "-s", "512", "-p", "0", "-H", "1", "-S", "1", "-L", "LorvaneBench", image};
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "mkntfs", nullptr, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cannot run mkntfs");
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("mkntfs failed on " + image);
  }
}

std::uint64_t Percentile(const std::vector<std::uint64_t>& histogram, double fraction) {
  std::uint64_t total = 0;
  for (const std::uint64_t n : histogram) {
    total += n;
  }
  const auto wanted = static_cast<std::uint64_t>(static_cast<double>(total) * fraction);
  std::uint64_t seen = 0;
  for (std::size_t i = 0; i < histogram.size(); ++i) {
    seen += histogram[i];
    if (seen > wanted) {
      return i;
    }
  }
  return histogram.size() - 1;
}

void Report(const ShapeStats& stats, double seconds) {
  const std::uint64_t entries = stats.folders + stats.files;
  const std::vector<std::uint64_t> depths(stats.depths.begin(), stats.depths.end());
  const std::vector<std::uint64_t> lengths(stats.nameLengths.begin(), stats.nameLengths.end());
  std::uint64_t deep = 0;
  std::uint64_t shallow = 0;
  for (std::size_t d = 0; d < depths.size(); ++d) {
    deep += d > 20 ? depths[d] : 0;
    shallow += d >= 3 && d <= 10 ? depths[d] : 0;
  }
  std::vector<std::uint32_t> sizes = stats.folderSizes;
  std::sort(sizes.begin(), sizes.end());
  const auto sizeAt = [&](double f) {
    return sizes.empty()
               ? 0U
               : sizes[std::min(sizes.size() - 1, static_cast<std::size_t>(static_cast<double>(sizes.size()) * f))];
  };
  const auto share = [&](std::uint64_t n) {
    return 100.0 * static_cast<double>(n) / static_cast<double>(std::max<std::uint64_t>(entries, 1));
  };
  std::fprintf(stderr,
               "entries %llu (folders %llu, files %llu), hard links %llu, deleted %llu, %.1f s\n"
               "depth p10/p50/p90/p99/max %llu/%llu/%llu/%llu/%llu, 3..10: %.1f%%, past 20: %.2f%%\n"
               "folder entries p50/p90/p99/max %u/%u/%u/%u\n"
               "name length median %llu; accented %.2f%%, Chinese %.2f%%, emoji %.2f%%\n",
               static_cast<unsigned long long>(entries), static_cast<unsigned long long>(stats.folders),
               static_cast<unsigned long long>(stats.files), static_cast<unsigned long long>(stats.links),
               static_cast<unsigned long long>(stats.deleted), seconds,
               static_cast<unsigned long long>(Percentile(depths, 0.1)),
               static_cast<unsigned long long>(Percentile(depths, 0.5)),
               static_cast<unsigned long long>(Percentile(depths, 0.9)),
               static_cast<unsigned long long>(Percentile(depths, 0.99)),
               static_cast<unsigned long long>(Percentile(depths, 0.999999)), share(shallow), share(deep), sizeAt(0.5),
               sizeAt(0.9), sizeAt(0.99), sizes.empty() ? 0U : sizes.back(),
               static_cast<unsigned long long>(Percentile(lengths, 0.5)), share(stats.accented), share(stats.chinese),
               share(stats.emoji));
}

int Run(const std::vector<std::string>& args) {
  std::uint64_t entries = 0;
  std::uint64_t seed = 1;
  std::string out;
  bool dryRun = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--version") {
      std::cout << kGeneratorVersion << '\n';
      return 0;
    }
    if (arg == "--dry-run") {
      dryRun = true;
    } else if (arg == "--entries" && i + 1 < args.size()) {
      entries = std::stoull(args[++i]);
    } else if (arg == "--seed" && i + 1 < args.size()) {
      seed = std::stoull(args[++i]);
    } else if (arg == "--out" && i + 1 < args.size()) {
      out = args[++i];
    } else {
      std::cerr << "usage: lorvane-make-volume --entries N [--seed S] (--out IMAGE | --dry-run) | --version\n";
      return 2;
    }
  }
  if (entries == 0 || (out.empty() && !dryRun)) {
    std::cerr << "usage: lorvane-make-volume --entries N [--seed S] (--out IMAGE | --dry-run) | --version\n";
    return 2;
  }
  // The sequence depends on the size too, so each size is its own volume.
  const std::uint64_t mixed = seed * 0x9E3779B97F4A7C15ULL ^ entries;
  const auto start = std::chrono::steady_clock::now();
  const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  if (dryRun) {
    DrySink sink;
    VolumeShape shape(mixed, sink);
    shape.Make(entries);
    Report(shape.Stats(), elapsed());
    return 0;
  }
  // Made under a temporary name and renamed when whole, so that an
  // interrupted run never leaves an image that looks finished.
  const std::string temporary = out + ".partial";
  Format(temporary, entries);
  {
    NtfsWriter writer(temporary);
    VolumeShape shape(mixed, writer);
    shape.Make(entries);
    writer.Finish();
    Report(shape.Stats(), elapsed());
  }
  std::filesystem::rename(temporary, out);
  return 0;
}

}  // namespace
}  // namespace lorvane::bench

int main(int argc, char** argv) {
  try {
    return lorvane::bench::Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& error) {
    std::cerr << "lorvane-make-volume: " << error.what() << '\n';
    return 1;
  }
}

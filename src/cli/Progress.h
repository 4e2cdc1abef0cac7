#pragma once
// A percentage on the terminal while a large volume is read; nothing at all
// for small volumes or when standard error is not a terminal.
#include <cstdint>
#include <cstdio>

namespace lorvane::cli {

class Progress {
 public:
  // Volumes with fewer records than this are read too fast to need it.
  static constexpr std::uint64_t kLargeVolumeRecords = 200000;

  Progress(std::FILE* err, bool enabled) : err_(err), enabled_(enabled) {}
  void Update(std::uint64_t done, std::uint64_t total);
  // Clears the line if anything was drawn.
  void Done();

 private:
  std::FILE* err_;
  bool enabled_;
  bool drawn_ = false;
  int lastPercent_ = -1;
};

}  // namespace lorvane::cli

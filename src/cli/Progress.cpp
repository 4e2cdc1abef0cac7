/*
 * Redraws one terminal line in place, and only when the whole percentage changes.
 */
#include "cli/Progress.h"

namespace lorvane::cli {

void Progress::Update(std::uint64_t done, std::uint64_t total) {
  if (!enabled_ || total < kLargeVolumeRecords) {
    return;
  }
  // 50000 of 200000 gives 25. The size check above also rules out a zero total.
  const int percent = static_cast<int>(done >= total ? 100 : done * 100 / total);
  if (percent == lastPercent_) {
    return;
  }
  lastPercent_ = percent;
  std::fprintf(err_, "\rlorvane-scan: reading the master file table: %3d%%", percent);
  std::fflush(err_);
  drawn_ = true;
}

void Progress::Done() {
  if (drawn_) {
    std::fprintf(err_, "\r\x1b[K");
    std::fflush(err_);
    drawn_ = false;
  }
}

}  // namespace lorvane::cli

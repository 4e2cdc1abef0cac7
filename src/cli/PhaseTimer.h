#pragma once
// The lister's --timings: how long each phase of a run took, one
// "phase NAME SECONDS" line per phase on the error stream, for the benchmark.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string_view>
#include <utility>

#include "scanner/uSearchNTFS.h"

namespace lorvane::cli {

class PhaseTimer final : public scanner::ScanPhases {
 public:
  // Prints nothing when out is null, so callers need not ask whether to time.
  // beforeLine runs before each line is printed (to clear a progress line).
  explicit PhaseTimer(std::FILE* out, std::function<void()> beforeLine = {})
      : out_(out), beforeLine_(std::move(beforeLine)), start_(Clock::now()) {}

  // Starts the next phase now: whatever happened since the last one is left out.
  void Restart() { start_ = Clock::now(); }

  // Prints the time since the last phase ended (or the last Restart) under
  // this name, and starts the next phase.
  void Finished(std::string_view phase) override;

 private:
  using Clock = std::chrono::steady_clock;
  std::FILE* out_;
  std::function<void()> beforeLine_;
  Clock::time_point start_;
};

}  // namespace lorvane::cli

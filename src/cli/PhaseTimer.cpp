/*
 * Prints the time since the last mark, then moves the mark.
 */
#include "cli/PhaseTimer.h"

namespace lorvane::cli {

void PhaseTimer::Finished(std::string_view phase) {
  // Read once, so time spent printing counts towards the next phase.
  const Clock::time_point now = Clock::now();
  if (out_ != nullptr) {
    if (beforeLine_) {
      beforeLine_();
    }
    const std::chrono::duration<double> took = now - start_;
    std::fprintf(out_, "phase %.*s %.6f\n", static_cast<int>(phase.size()), phase.data(), took.count());
  }
  start_ = now;
}

}  // namespace lorvane::cli

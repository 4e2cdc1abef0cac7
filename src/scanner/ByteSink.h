#pragma once
#include <cstddef>
#include <span>

namespace lorvane {

// Where a listing's bytes go: a file, a pipe, memory. Write takes all the
// bytes or throws; a sink never accepts part of a write silently.
class ByteSink {
 public:
  ByteSink() = default;
  ByteSink(const ByteSink&) = delete;
  ByteSink& operator=(const ByteSink&) = delete;
  virtual ~ByteSink() = default;
  virtual void Write(std::span<const std::byte> bytes) = 0;
};

}  // namespace lorvane

#pragma once
// A byte sink that keeps what it is given, for tests that read a listing back.
#include <span>
#include <string>

#include "scanner/ByteSink.h"

namespace lorvane::testing {

class StringSink final : public ByteSink {
 public:
  void Write(std::span<const std::byte> bytes) override {
    for (const std::byte b : bytes) {
      data.push_back(static_cast<char>(b));
    }
  }
  std::string data;
};

}  // namespace lorvane::testing

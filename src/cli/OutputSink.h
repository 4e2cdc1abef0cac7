#pragma once
// Where the lister writes: standard output, or the listing file. A reader
// that went away (a closed pipe) is told apart from other write failures so
// that the lister can end quietly.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "scanner/ByteSink.h"

namespace lorvane::cli {

struct PipeClosed {};

class WriteFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class StreamSink final : public ByteSink {
 public:
  // name is used in error messages only.
  StreamSink(std::FILE* stream, std::string name) : stream_(stream), name_(std::move(name)) {}
  void Write(std::span<const std::byte> bytes) override;
  void Flush();

 private:
  [[noreturn]] void Failed();
  std::FILE* stream_;
  std::string name_;
};

// A file created (or emptied) for writing, closed on every way out.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();
  StreamSink& Sink() { return sink_; }
  // Flushes and closes; throws WriteFailed when the data did not all land.
  void Close();

 private:
  std::FILE* file_;
  StreamSink sink_;
};

}  // namespace lorvane::cli

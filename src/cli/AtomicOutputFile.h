#pragma once
// A file written whole or not at all: the bytes go to a new file beside it,
// which takes the file's name only when Commit says all of them landed. A
// run that fails (or throws) leaves whatever was there before, and no
// partial file.
#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/OutputSink.h"

namespace lorvane::cli {

class AtomicOutputFile {
 public:
  // Creates the file beside path; throws WriteFailed when it cannot.
  explicit AtomicOutputFile(const std::string& path);
  AtomicOutputFile(const AtomicOutputFile&) = delete;
  AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;
  // Without Commit the file beside is removed.
  ~AtomicOutputFile();

  StreamSink& Sink() { return sink_; }
  // Flushes, closes and gives the file its name; throws WriteFailed.
  void Commit();

 private:
  std::string path_;
  std::filesystem::path temporary_;
  std::FILE* file_ = nullptr;
  StreamSink sink_;
};

}  // namespace lorvane::cli

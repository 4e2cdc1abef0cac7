#pragma once
// Whole-file writes and reads for the listing file, failing with the texts
// the window's general error report shows.
#include <cstddef>
#include <string>
#include <vector>

#include "scanner/ByteSink.h"

namespace lorvane::win32 {

// A file created for writing, replacing one of the same name, shared with no
// one while it is open. Throws std::runtime_error
// "Cannot create file "<path>". <system text>" when it cannot be created and
// "Stream write error" when a write does not go through whole.
class FileWriter final : public ByteSink {
 public:
  explicit FileWriter(const std::u16string& path);
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;
  ~FileWriter() override;

  void Write(std::span<const std::byte> bytes) override;
  void Close();

 private:
  void* handle_;
};

// The whole file, opened with read sharing only. Throws std::runtime_error
// "Cannot open file "<path>". <system text>" when it cannot be opened and
// "Stream read error" when it cannot be read whole.
std::vector<std::byte> ReadWholeFile(const std::u16string& path);

// Deletes a file; whether that succeeds is the caller's to ignore.
bool DeleteFileAt(const std::u16string& path);

}  // namespace lorvane::win32

/*
 * Writes the given bytes to a file named from a per-process random number and a counter, and
 * deletes it on destruction, so a test keeps the object alive while it uses Path().
 */
#pragma once
// A file in the temporary folder that is removed when the test is done.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include <random>

namespace lorvane::testing {

class TempFile {
 public:
  explicit TempFile(std::span<const std::byte> bytes = {}) {
    static std::atomic<int> counter{0};
    static const unsigned run = std::random_device{}();
    path_ = std::filesystem::temp_directory_path() /
            ("lorvane-test-" + std::to_string(run) + "-" + std::to_string(counter++));
    // The stream is local, so it closes when the constructor ends and the bytes are written out
    // before a test opens the path.
    std::ofstream out(path_, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    // With an error_code, remove reports failure without throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace lorvane::testing

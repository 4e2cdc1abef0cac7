#include "cli/AtomicOutputFile.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

namespace lorvane::cli {
namespace {

// A name beside path no other file has: the exclusive mode ("x") refuses
// one that exists, so two runs never share it.
std::FILE* CreateBeside(const std::string& path, std::filesystem::path& chosen) {
  std::random_device random;
  int lastError = 0;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string suffix = ".tmp-" + std::to_string(random() & 0xFFFFFFU);
    chosen = std::filesystem::path(path + suffix);
    errno = 0;
    if (std::FILE* file = std::fopen(chosen.string().c_str(), "wbx")) {
      return file;
    }
    lastError = errno;
    if (lastError != EEXIST) {
      break;
    }
  }
  throw WriteFailed("cannot create " + path + ": " + std::strerror(lastError != 0 ? lastError : EIO));
}

}  // namespace

AtomicOutputFile::AtomicOutputFile(const std::string& path)
    : path_(path), file_(CreateBeside(path, temporary_)), sink_(file_, path) {}

AtomicOutputFile::~AtomicOutputFile() {
  if (file_ != nullptr) {
    std::fclose(file_);
  }
  if (!temporary_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
  }
}

void AtomicOutputFile::Commit() {
  sink_.Flush();
  std::FILE* file = file_;
  file_ = nullptr;
  if (std::fclose(file) != 0) {
    throw WriteFailed("cannot write " + path_ + ": " + std::strerror(errno));
  }
  std::error_code error;
  std::filesystem::rename(temporary_, path_, error);
  if (error) {
    throw WriteFailed("cannot write " + path_ + ": " + error.message());
  }
  temporary_.clear();
}

}  // namespace lorvane::cli

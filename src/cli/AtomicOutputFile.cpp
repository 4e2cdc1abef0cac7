#include "cli/AtomicOutputFile.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace lorvane::cli {
namespace {

// Creates a file that must not exist yet, for writing; null on failure.
std::FILE* CreateNew(const std::string& name) {
#ifdef _WIN32
  const int fd = ::_open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  std::FILE* file = fd < 0 ? nullptr : ::_fdopen(fd, "wb");
  if (fd >= 0 && file == nullptr) {
    ::_close(fd);
  }
#else
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  std::FILE* file = fd < 0 ? nullptr : ::fdopen(fd, "wb");
  if (fd >= 0 && file == nullptr) {
    ::close(fd);
  }
#endif
  return file;
}

// A name beside path no other file has: creating it exclusively refuses one
// that exists, so two runs never share it.
std::FILE* CreateBeside(const std::string& path, std::filesystem::path& chosen) {
  std::random_device random;
  int lastError = 0;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string name = path + ".tmp-" + std::to_string(random() & 0xFFFFFFU);
    errno = 0;
    if (std::FILE* file = CreateNew(name)) {
      chosen = std::filesystem::path(name);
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
  std::error_code ignored;
  if (error && std::filesystem::is_regular_file(path_, ignored)) {
    // Where renaming over a file is refused (some Windows runtimes), the old
    // file goes first. Should the new one then not take its name, it is kept
    // where it is and named, never removed: the data is whole.
    std::error_code removed;
    if (std::filesystem::remove(path_, removed)) {
      error.clear();
      std::filesystem::rename(temporary_, path_, error);
      if (error) {
        const std::string kept = temporary_.string();
        temporary_.clear();
        throw WriteFailed("cannot name " + kept + " " + path_ + ": " + error.message());
      }
    }
  }
  if (error) {
    throw WriteFailed("cannot write " + path_ + ": " + error.message());
  }
  temporary_.clear();
}

}  // namespace lorvane::cli

/*
 * Writes bytes through C stdio and turns failures into exceptions, a closed pipe having its own
 * type. An OutputFile's sink shares its stream, so nothing may be written after Close.
 */
#include "cli/OutputSink.h"

#include <cerrno>
#include <cstring>

namespace lorvane::cli {

void StreamSink::Failed() {
  const int code = errno;
  if (code == EPIPE) {
    throw PipeClosed{};
  }
  throw WriteFailed("cannot write " + name_ + ": " + (code != 0 ? std::strerror(code) : "write error"));
}

void StreamSink::Write(std::span<const std::byte> bytes) {
  // Cleared so that Failed sees only an error from this call; if it is still 0 there, the message
  // ends in "write error".
  errno = 0;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) {
    Failed();
  }
}

void StreamSink::Flush() {
  errno = 0;
  if (std::fflush(stream_) != 0) {
    Failed();
  }
}

namespace {

std::FILE* Create(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    throw WriteFailed("cannot create " + path + ": " + std::strerror(errno));
  }
  return file;
}

}  // namespace

OutputFile::OutputFile(const std::string& path) : file_(Create(path)), sink_(file_, path) {}

OutputFile::~OutputFile() {
  if (file_ != nullptr) {
    std::fclose(file_);
  }
}

void OutputFile::Close() {
  sink_.Flush();
  std::FILE* file = file_;
  // Nulled before fclose, so that the destructor does not close the stream again when this throws.
  file_ = nullptr;
  if (std::fclose(file) != 0) {
    throw WriteFailed("cannot write the listing file: " + std::string(std::strerror(errno)));
  }
}

}  // namespace lorvane::cli

#pragma once
// A file's whole contents, for tests that compare what was written.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace lorvane::testing {

// Through a string stream: GCC 12 at -O3 sees a null dereference inside
// istreambuf_iterator that cannot happen, and warnings are errors.
inline std::string ReadFileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

}  // namespace lorvane::testing

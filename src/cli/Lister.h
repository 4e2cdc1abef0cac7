#pragma once
// The lister from parsed arguments to exit status, with its streams passed
// in so that tests can run it without a process.
#include <cstdio>
#include <string>
#include <vector>

namespace lorvane::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct Streams {
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  bool progress = false;  // whether err is a terminal worth drawing progress on
};

int RunLister(const std::vector<std::string>& args, const Streams& streams);

}  // namespace lorvane::cli

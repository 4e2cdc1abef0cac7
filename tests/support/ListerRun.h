#pragma once
// Runs the lister in this process with its standard output and error caught
// in memory, as a person at a terminal would read them.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Lister.h"

namespace lorvane::testing {

struct ListerOutcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Reads a temporary file back from its start and closes it.
inline std::string DrainTempFile(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, got);
  }
  std::fclose(file);
  return text;
}

inline ListerOutcome RunListerCaught(const std::vector<std::string>& args) {
  cli::Streams streams;
  streams.out = std::tmpfile();
  streams.err = std::tmpfile();
  ListerOutcome run;
  run.status = cli::RunLister(args, streams);
  run.out = DrainTempFile(streams.out);
  run.err = DrainTempFile(streams.err);
  return run;
}

}  // namespace lorvane::testing

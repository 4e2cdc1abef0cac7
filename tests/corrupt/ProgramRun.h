#pragma once
// Runs the real lister as a process, with its standard output and error sent
// to files, and gives back how it ended and what it wrote.
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace lorvane::testing {

struct ProgramRun {
  int status = -1;  // the exit status, or 128 + the signal's number
  bool signaled = false;
  std::string out;
  std::string err;
};

// Through a string stream: GCC 12 at -O3 sees a null dereference inside
// istreambuf_iterator that cannot happen, and warnings are errors.
inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

// Starts argv with standard output and error sent to files of the folder;
// -1 when it cannot be started.
inline pid_t StartProgram(const std::vector<std::string>& argv, const std::filesystem::path& folder) {
  const std::filesystem::path out = folder / "stdout";
  const std::filesystem::path err = folder / "stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> args;
  for (const auto& a : argv) {
    args.push_back(const_cast<char*>(a.c_str()));
  }
  args.push_back(nullptr);
  pid_t pid = 0;
  const bool started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  return started ? pid : -1;
}

// Waits for a program StartProgram started and reads what it wrote.
inline ProgramRun FinishProgram(pid_t pid, const std::filesystem::path& folder) {
  ProgramRun run;
  if (pid > 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.signaled = WIFSIGNALED(status);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  run.out = ReadAll(folder / "stdout");
  run.err = ReadAll(folder / "stderr");
  return run;
}

inline ProgramRun Spawn(const std::vector<std::string>& argv, const std::filesystem::path& folder) {
  return FinishProgram(StartProgram(argv, folder), folder);
}

}  // namespace lorvane::testing

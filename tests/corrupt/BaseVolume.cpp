/*
 * Builds the shared base image by running a shell script, and hands out scratch folders under the
 * same work folder. GetBaseVolume keeps Make's result for the whole process, a failure included,
 * so callers test path and skip with whyNot.
 */
#include "corrupt/BaseVolume.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace lorvane::testing {
namespace {

std::filesystem::path WorkFolder() { return std::filesystem::path(LORVANE_TEST_WORK_DIR); }

BaseVolume Make() {
  const std::filesystem::path target = WorkFolder() / "hostile-base.img";
  if (std::filesystem::exists(target)) {
    return {target, {}};
  }
  std::filesystem::create_directories(WorkFolder());
  // Made under a name of its own and renamed into place, so test processes
  // running side by side never see half an image.
  const std::filesystem::path partial = WorkFolder() / ("hostile-base." + std::to_string(getpid()) + ".img");
  const std::filesystem::path log = WorkFolder() / ("hostile-base." + std::to_string(getpid()) + ".log");
  const std::string command =
      "bash '" LORVANE_MAKE_TEST_VOLUME "' '" + partial.string() + "' 4M 2>'" + log.string() + "'";
  const int status = std::system(command.c_str());
  std::ifstream logIn(log);
  std::stringstream why;
  why << logIn.rdbuf();
  std::filesystem::remove(log);
  if (status != 0 || !std::filesystem::exists(partial)) {
    std::filesystem::remove(partial);
    // A shell that did not exit normally, for instance one ended by a signal, is reported as -1.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return {{}, "no test volume (make-test-volume.sh exited " + std::to_string(code) + "): " + why.str()};
  }
  std::filesystem::rename(partial, target);
  return {target, {}};
}

}  // namespace

const BaseVolume& GetBaseVolume() {
  static const BaseVolume volume = Make();
  return volume;
}

std::filesystem::path ScratchFolder(const std::string& name) {
  const std::filesystem::path folder = WorkFolder() / "scratch" / (name + "." + std::to_string(getpid()));
  // The process id keeps parallel test processes apart, but a second call with the same name in
  // one process deletes what the first folder held.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace lorvane::testing

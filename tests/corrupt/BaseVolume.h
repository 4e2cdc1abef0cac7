#pragma once
// The small real volume the hostile-input cases start from, made once per
// build by tests/support/make-test-volume.sh and kept in the build folder.
#include <filesystem>
#include <string>

namespace lorvane::testing {

struct BaseVolume {
  std::filesystem::path path;  // empty when it could not be made
  std::string whyNot;          // then: the reason, for the skip message
};

// Makes the volume on first use; later calls, from this process or another
// test process, find it made.
const BaseVolume& GetBaseVolume();

// A fresh folder for one test's files, emptied first.
std::filesystem::path ScratchFolder(const std::string& name);

}  // namespace lorvane::testing

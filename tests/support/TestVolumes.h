#pragma once
// The real NTFS volumes made by make-test-volumes.sh with mkntfs and ntfs-3g.
// The first test of a process that asks for them has them made (or finds them
// made before, in the build folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace lorvane::testing {

inline const std::filesystem::path& TestVolumeDir() {
  static const std::filesystem::path dir = [] {
    const std::filesystem::path out = LORVANE_TEST_VOLUME_DIR;
    const std::string command = std::string("bash '") + LORVANE_TEST_VOLUME_SCRIPT + "' '" + out.string() + "'";
    if (std::system(command.c_str()) != 0) {
      ADD_FAILURE() << "could not make the test volumes: " << command;
    }
    return out;
  }();
  return dir;
}

inline std::filesystem::path TestVolume(const std::string& name) { return TestVolumeDir() / (name + ".img"); }

inline std::vector<std::byte> LoadTestVolume(const std::string& name) {
  std::ifstream in(TestVolume(name), std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> out(bytes.size());
  std::transform(bytes.begin(), bytes.end(), out.begin(), [](char c) { return static_cast<std::byte>(c); });
  return out;
}

}  // namespace lorvane::testing

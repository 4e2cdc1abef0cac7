#pragma once
// The real NTFS volumes made by make-test-volumes.sh with mkntfs and ntfs-3g.
// The first test of a process that asks for them has them made (or finds them
// made before, in the build folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
  const std::filesystem::path path = TestVolume(name);
  std::vector<std::byte> out(std::filesystem::file_size(path));
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
  EXPECT_EQ(static_cast<std::size_t>(in.gcount()), out.size());
  return out;
}

}  // namespace lorvane::testing

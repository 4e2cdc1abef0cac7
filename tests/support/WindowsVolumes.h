#pragma once
// The two volumes made by Windows (tests/data/windows-volumes), unpacked into
// the build folder by the first test of a process that asks for them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace lorvane::testing {

inline std::filesystem::path WindowsVolume(const std::string& name) {
  static const std::filesystem::path dir = [] {
    const std::filesystem::path out = LORVANE_WINDOWS_VOLUME_DIR;
    const std::string command = std::string("bash '") + LORVANE_WINDOWS_VOLUME_SCRIPT + "' '" + out.string() + "'";
    if (std::system(command.c_str()) != 0) {
      ADD_FAILURE() << "could not unpack the Windows volumes: " << command;
    }
    return out;
  }();
  return dir / (name + ".vol");
}

}  // namespace lorvane::testing

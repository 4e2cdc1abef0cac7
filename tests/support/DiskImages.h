#pragma once
// The whole-disk images made by make-disk-images.sh (partition tables by
// fdisk, volumes by mkntfs and ntfs-3g), made by the first test of a process
// that asks for them, or found made before in the build folder.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace lorvane::testing {

struct DiskImages {
  std::filesystem::path dir;  // empty when they could not be made
  std::string whyNot;         // then: the reason, for the skip message
};

inline const DiskImages& GetDiskImages() {
  static const DiskImages images = [] {
    const std::filesystem::path out = LORVANE_DISK_IMAGE_DIR;
    const std::string command = std::string("bash '") + LORVANE_DISK_IMAGE_SCRIPT + "' '" + out.string() + "'";
    const int status = std::system(command.c_str());
    if (status == 0) {
      return DiskImages{out, {}};
    }
    const bool noFuse = WIFEXITED(status) && WEXITSTATUS(status) == 77;
    return DiskImages{{}, noFuse ? "no FUSE mount can be made here" : "could not make the disk images: " + command};
  }();
  return images;
}

}  // namespace lorvane::testing

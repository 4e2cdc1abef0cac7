#pragma once
// What the main window asks of the system, gathered in one place so that the
// program runs on kernel32 while the tests put real NTFS images behind the
// same window.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/VolumePlatform.h"

namespace lorvane::app {

struct WindowServices {
  // The volume calls of a scan.
  std::shared_ptr<scanner::VolumePlatform> volumes;
  // The machine's logical drive roots, such as C:\, in the system's order.
  std::function<std::vector<std::u16string>()> logicalDrives;
  // The running executable's full path.
  std::function<std::u16string()> executablePath;
  // The plain message box.
  std::function<void(std::u16string_view text)> showMessage;
};

// The program's own: kernel32, the real drives, the real executable, message
// boxes titled with the application's title.
WindowServices SystemWindowServices();

}  // namespace lorvane::app

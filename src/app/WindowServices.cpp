/*
 * Builds the table of callables through which the main window reaches the real drives, the
 * executable's path and the message box.
 */
#include "app/WindowServices.h"

#include <windows.h>

#include "forms/Application.h"
#include "platform/win32/ExecutablePath.h"
#include "platform/win32/LogicalDrives.h"
#include "platform/win32/PlainMessageBox.h"
#include "platform/win32/Win32VolumePlatform.h"

namespace lorvane::app {

WindowServices SystemWindowServices() {
  forms::Application& application = forms::Application::Instance();
  WindowServices services;
  services.volumes = std::make_shared<win32::Win32VolumePlatform>(application.Title());
  services.logicalDrives = [] { return win32::LogicalDriveStrings(); };
  services.executablePath = [] { return win32::ExecutablePath(); };
  // The title is read at each call, whereas the volume platform above receives it once, when the
  // services are built.
  services.showMessage = [&application](std::u16string_view text) {
    win32::ShowPlainMessage(::GetActiveWindow(), text, application.Title());
  };
  return services;
}

}  // namespace lorvane::app

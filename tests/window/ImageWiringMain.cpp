// The main window with real NTFS images as its drives, for the run command
// and for looking at the window by hand; not part of the shipped program,
// which takes no command line.
//
//   lorvane-on-images [--scan] [--report FILE] [--offset BYTES] LETTER=IMAGE ...
//
// --scan presses "扫描Scan" once the window shows; --report then writes the
// count label's text (UTF-8) to FILE; --offset names where the next drive's
// volume starts in its image (ImageWiring.h).
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ImageWiring.h"
#include "app/ntfsSeek.h"
#include "base/Utf.h"
#include "forms/Application.h"
#include "platform/image/ImageVolumePlatform.h"
#include "platform/win32/ExecutablePath.h"
#include "platform/win32/PlainMessageBox.h"

namespace {

using lorvane::app::WindowServices;

int Usage() {
  std::fputs("usage: lorvane-on-images [--scan] [--report FILE] [--offset BYTES] LETTER=IMAGE ...\n", stderr);
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  using lorvane::forms::Application;
  auto images = std::make_shared<lorvane::platform::image::ImageVolumePlatform>();
  const auto wiring = lorvane::window::WireImages(std::vector<std::wstring>(argv + 1, argv + argc), *images);
  if (!wiring) {
    return Usage();
  }
  const bool scan = wiring->scan;
  const std::wstring& report = wiring->report;
  const std::vector<std::u16string>& drives = wiring->drives;

  Application& application = Application::Instance();
  try {
    application.Initialize();
    application.SetMainFormOnTaskBar(true);
    auto showMessage = [&application](std::u16string_view text) {
      lorvane::win32::ShowPlainMessage(::GetActiveWindow(), text, application.Title());
    };
    images->SetMessageHandler(showMessage);
    WindowServices services;
    services.volumes = images;
    services.logicalDrives = [drives] { return drives; };
    services.executablePath = [] { return lorvane::win32::ExecutablePath(); };
    services.showMessage = showMessage;
    application.CreateForm(lorvane::app::Form1, std::move(services));
    if (scan) {
      lorvane::app::Form1->Show();
      application.ProcessMessages();
      ::SendMessageW(lorvane::app::Form1->Search->Handle(), BM_CLICK, 0, 0);
      if (!report.empty()) {
        std::ofstream(std::filesystem::path(report), std::ios::binary)
            << lorvane::ToUtf8(lorvane::app::Form1->Label3->Text()) << '\n';
      }
    }
    return application.Run();
  } catch (...) {
    application.HandleException(std::current_exception());
    return 1;
  }
}

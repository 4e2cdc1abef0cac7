// The program's main routine: initialise the application, let the main
// window carry the taskbar button, create the main window, run it.
#include "app/ntfsSeek.h"
#include "forms/Application.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using lorvane::forms::Application;
  Application& application = Application::Instance();
  try {
    application.Initialize();
    application.SetMainFormOnTaskBar(true);
    application.CreateForm(lorvane::app::Form1);
    return application.Run();
  } catch (...) {
    // A window that cannot be built is reported like any other failure.
    application.HandleException(std::current_exception());
    return 1;
  }
}

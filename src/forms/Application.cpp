/*
 * Creates and owns the forms, pumps window messages and shows failures. Run needs a main form, by
 * default the first one adopted, and returns 0 at once without it. Run and ProcessMessages pass
 * what they fetch, WM_QUIT apart, through PreTranslate, and translate and dispatch only what it
 * leaves unused. All state sits in the one object that Instance returns.
 */
#include "forms/Application.h"

#include <commctrl.h>
#include <objbase.h>

#include <algorithm>
#include <initializer_list>

#include "forms/ErrorReport.h"
#include "forms/Form.h"
#include "platform/win32/ExecutablePath.h"

namespace lorvane::forms {

Application& Application::Instance() {
  static Application instance;
  return instance;
}

void Application::Initialize() {
  if (initialized_) return;
  // Set before the work, so a failed COM start is not tried again by a later call.
  initialized_ = true;
  comInitialized_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
  InitCommonControlsEx(&controls);
}

const std::u16string& Application::Title() {
  if (title_.empty()) title_ = win32::ApplicationTitle();
  return title_;
}

HWND Application::OwnerWindow() {
  if (owner_ != nullptr) return owner_;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // The class is registered only when the module has none of that name yet. The window has no
  // size, and its handle is kept for later calls.
  if (GetClassInfoExW(instance, L"TApplication", &wc) == FALSE) {
    wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.lpszClassName = L"TApplication";
    RegisterClassExW(&wc);
  }
  owner_ = CreateWindowExW(0, L"TApplication", Wide(Title()), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0,
                           0, 0, nullptr, nullptr, instance, nullptr);
  return owner_;
}

void Application::AdoptForm(std::unique_ptr<Form> form) {
  Form* made = form.get();
  forms_.push_back(std::move(form));
  try {
    made->Create();
  } catch (...) {
    forms_.pop_back();
    throw;
  }
  // Reached only when Create succeeded, so a form that failed to build does not become the main
  // form here.
  if (mainForm_ == nullptr) mainForm_ = made;
}

int Application::Run() {
  if (mainForm_ == nullptr) return 0;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow : SW_SHOWNORMAL;
  mainForm_->Show(show);
  MSG message{};
  // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (!PreTranslate(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return static_cast<int>(message.wParam);
}

void Application::ProcessMessages() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    if (message.message == WM_QUIT) {
      // Posted again because PeekMessageW has removed it: otherwise the loop in Run would not see
      // the quit and would go on waiting.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (!PreTranslate(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

bool Application::PreTranslate(MSG& message) {
  if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
  for (Control* control : {Control::FromHandle(GetCapture()), Control::FromHandle(message.hwnd)}) {
    if (control != nullptr && control->PreTranslateKey(message)) return true;
  }
  // GetKeyState is negative while a key is down, so Tab with Ctrl or Alt is left alone and
  // Shift+Tab passes false to SelectNext.
  if (message.message == WM_KEYDOWN && message.wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0 &&
      GetKeyState(VK_MENU) >= 0) {
    auto* form = dynamic_cast<Form*>(Control::FromHandle(GetAncestor(message.hwnd, GA_ROOT)));
    if (form != nullptr) {
      form->SelectNext(GetKeyState(VK_SHIFT) >= 0);
      return true;
    }
  }
  return false;
}

// Guard is noexcept, so an exception leaving here would end the process; a failure inside
// OnException is therefore swallowed too.
void Application::HandleException(const std::exception_ptr& failure) {
  try {
    if (OnException) {
      OnException(failure);
      return;
    }
    const std::u16string text = ErrorReportText(FailureMessage(failure));
    HWND owner = mainForm_ != nullptr && mainForm_->Handle() != nullptr ? mainForm_->Handle() : GetActiveWindow();
    MessageBoxW(owner, Wide(text), Wide(Title()), MB_ICONERROR | MB_OK);
  } catch (...) {
    // Nothing is left to report with: the program goes on.
  }
}

}  // namespace lorvane::forms

#pragma once
// The application object: initialises the process for windows, creates the
// forms, runs the message loop, and holds the general error report through
// which every failure escaping an event handler is shown.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "forms/Win32.h"

namespace lorvane::forms {

class Form;

class Application {
 public:
  static Application& Instance();

  // COM for the picture decoder and the common controls. Safe to call again.
  void Initialize();

  // On: the main form carries the taskbar button itself.
  bool MainFormOnTaskBar() const { return mainFormOnTaskBar_; }
  void SetMainFormOnTaskBar(bool on) { mainFormOnTaskBar_ = on; }

  // Constructs a form, stores it in reference (already while it is being
  // built, so its creation handler can use it), builds it from its layout and
  // makes the first form created the main form. The application owns it.
  template <class T, class... Args>
  void CreateForm(T*& reference, Args&&... args) {
    auto form = std::make_unique<T>(std::forward<Args>(args)...);
    reference = form.get();
    try {
      AdoptForm(std::move(form));
    } catch (...) {
      reference = nullptr;
      throw;
    }
  }

  // Shows the main form and processes messages until it is closed.
  int Run();
  // Handles the messages waiting now, then returns.
  void ProcessMessages();
  // Keyboard handling before a message is dispatched: the control holding
  // the mouse capture, then the one the message is for, may use the key up
  // (PreTranslateKey); Tab moves the focus in the form's order. True when the
  // message was used up.
  bool PreTranslate(MSG& message);

  Form* MainForm() const { return mainForm_; }
  void SetMainForm(Form* form) { mainForm_ = form; }
  // The window that owns the main form while it is not on the taskbar.
  HWND OwnerWindow();

  // The executable's name without folder, cut at its first full stop, every
  // character after the first in lower case.
  const std::u16string& Title();

  // The general error report: the failure's message, with the full-stop rule,
  // in a modal box with the error icon, titled with the application's title.
  // OnException, when set, replaces the box.
  void HandleException(const std::exception_ptr& failure);
  std::function<void(const std::exception_ptr&)> OnException;

  // Runs f; a failure escaping it ends it and goes to the error report.
  template <class F>
  void Guard(F&& f) noexcept {
    try {
      f();
    } catch (...) {
      HandleException(std::current_exception());
    }
  }

 private:
  Application() = default;
  void AdoptForm(std::unique_ptr<Form> form);

  bool mainFormOnTaskBar_ = false;
  bool initialized_ = false;
  bool comInitialized_ = false;
  Form* mainForm_ = nullptr;
  HWND owner_ = nullptr;
  std::u16string title_;
  std::vector<std::unique_ptr<Form>> forms_;
};

}  // namespace lorvane::forms

#pragma once
// The main window built in this process, shown, and driven by messages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "app/ntfsSeek.h"
// after the Windows headers that ntfsSeek.h brings
#include <commctrl.h>
#include "forms/Application.h"

namespace lorvane::app {

inline forms::Rect RectInParent(const forms::Control& c) {
  RECT r{};
  GetWindowRect(c.Handle(), &r);
  MapWindowPoints(nullptr, GetParent(c.Handle()), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

inline forms::Rect ClientOf(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return {0, 0, r.right, r.bottom};
}

// Windows sends WM_DPICHANGED with a window rectangle whose client area is the
// old one scaled; Wine never sends it, so the tests do.
inline void MoveToDpi(HWND window, int dpi, int clientWidth, int clientHeight) {
  RECT frame{};
  GetWindowRect(window, &frame);
  const forms::Rect client = ClientOf(window);
  RECT suggested{frame.left, frame.top, frame.left + (frame.right - frame.left - client.width) + clientWidth,
                 frame.top + (frame.bottom - frame.top - client.height) + clientHeight};
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

// The monitor the window is on: its rectangle and its work area.
inline std::pair<forms::Rect, forms::Rect> MonitorOf(HWND window) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &info);
  const auto toRect = [](const RECT& r) { return forms::Rect{r.left, r.top, r.right - r.left, r.bottom - r.top}; };
  return {toRect(info.rcMonitor), toRect(info.rcWork)};
}

inline forms::Rect WindowRectOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& app = forms::Application::Instance();
    app.Initialize();
    app.SetMainFormOnTaskBar(true);
    form_ = std::make_unique<TForm1>();
    Form1 = form_.get();
    form_->Create();
    form_->Show();
    Pump();
  }
  void TearDown() override {
    Form1 = nullptr;
    form_.reset();
    Pump();
  }
  static void Pump() { forms::Application::Instance().ProcessMessages(); }

 public:
  forms::Control& Named(const std::string& name) {
    forms::Control* c = form_->FindControl(name);
    if (c == nullptr) throw std::runtime_error("no control " + name);
    return *c;
  }

  // Posts a key as the keyboard would to the window with the focus, and lets
  // the application handle it.
  static void PressKey(WPARAM key, wchar_t character = 0) {
    HWND focus = GetFocus();
    PostMessageW(focus, WM_KEYDOWN, key, 1);
    if (character != 0) PostMessageW(focus, WM_CHAR, character, 1);
    PostMessageW(focus, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    Pump();
  }

 protected:
  std::unique_ptr<TForm1> form_;
};

}  // namespace lorvane::app

// Drives a running program's window from outside, for the screenshot script:
//   window-tool wait <class> [seconds]     waits until a window of the class shows
//   window-tool press <class> <caption>    clicks the button with that caption
//                                          (U+XXXX... spells it in code points)
//   window-tool close <class>              closes the window
// Captions are UTF-8. Exit code 0 on success.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

struct Search {
  std::wstring caption;
  HWND found = nullptr;
};

BOOL CALLBACK FindButton(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  wchar_t cls[64] = {};
  GetClassNameW(window, cls, 64);
  if (search->caption == text && lstrcmpiW(cls, L"Button") == 0) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fputs("usage: window-tool wait|press|close <class> [...]\n", stderr);
    return 2;
  }
  const std::wstring command = argv[1];
  const wchar_t* windowClass = argv[2];
  if (command == L"wait") {
    const int seconds = argc > 3 ? _wtoi(argv[3]) : 60;
    for (int i = 0; i < seconds * 10; ++i) {
      HWND window = FindWindowW(windowClass, nullptr);
      if (window != nullptr && IsWindowVisible(window)) return 0;
      Sleep(100);
    }
    return 1;
  }
  HWND window = FindWindowW(windowClass, nullptr);
  if (window == nullptr) return 1;
  if (command == L"press" && argc > 3) {
    std::wstring caption = argv[3];
    if (caption.rfind(L"U+", 0) == 0) {
      std::wstring decoded;
      for (std::size_t at = 0; (at = caption.find(L"U+", at)) != std::wstring::npos; at += 2) {
        decoded += static_cast<wchar_t>(std::wcstoul(caption.c_str() + at + 2, nullptr, 16));
      }
      caption = decoded;
    }
    Search search{caption};
    EnumChildWindows(window, FindButton, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) return 1;
    PostMessageW(search.found, BM_CLICK, 0, 0);
    return 0;
  }
  if (command == L"close") {
    PostMessageW(window, WM_CLOSE, 0, 0);
    return 0;
  }
  return 2;
}

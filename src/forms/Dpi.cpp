/*
 * Asks user32.dll for the per-window resolution functions at run time and falls back to the older
 * calls when a lookup or call fails.
 */
#include "forms/Dpi.h"

namespace lorvane::forms {

int WindowDpi(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  // Looked up once, on the first call, and kept for later ones.
  static const auto getDpiForWindow = SystemProcedure<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
  if (getDpiForWindow != nullptr && window != nullptr) {
    if (const UINT dpi = getDpiForWindow(window); dpi != 0) return static_cast<int>(dpi);
  }
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // 96, the unscaled resolution, stands in if the screen reports nothing usable.
  return dpi > 0 ? dpi : 96;
}

void AdjustFrameForDpi(RECT& rect, DWORD style, DWORD exStyle, int dpi) {
  using AdjustFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto adjustForDpi = SystemProcedure<AdjustFn>(L"user32.dll", "AdjustWindowRectExForDpi");
  if (adjustForDpi != nullptr && adjustForDpi(&rect, style, FALSE, exStyle, static_cast<UINT>(dpi)) != FALSE) return;
  AdjustWindowRectEx(&rect, style, FALSE, exStyle);
}

}  // namespace lorvane::forms

#pragma once
// The resolution a window is shown at, on every Windows from Vista on: the
// per-window answer where the system has it, the system's otherwise.
#include "forms/Win32.h"

namespace lorvane::forms {

int WindowDpi(HWND window);
// AdjustWindowRectEx at a given resolution where the system can.
void AdjustFrameForDpi(RECT& rect, DWORD style, DWORD exStyle, int dpi);

}  // namespace lorvane::forms

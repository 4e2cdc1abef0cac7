/*
 * Paints a container with a raised edge and shrinks the area in which its children dock to keep
 * that edge visible.
 */
#include "forms/Panel.h"

namespace lorvane::forms {

// A client area of 100 by 50 at the origin gives 98 by 48 at 1, 1; a tiny panel gives zero, never
// a negative size.
Rect Panel::DockArea(Rect client) const {
  return {client.left + kBevelWidth, client.top + kBevelWidth, std::max(0, client.width - 2 * kBevelWidth),
          std::max(0, client.height - 2 * kBevelWidth)};
}

std::optional<Color> Panel::DefaultColor() const { return Color::System(COLOR_BTNFACE); }

HWND Panel::CreateWindowFor(HWND parentWindow) {
  return CreateOwnWindow(L"TPanel", ChildStyle() | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, parentWindow, nullptr,
                         CS_HREDRAW | CS_VREDRAW);
}

LRESULT Panel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      // WM_PAINT fills the background itself, so erasing first would only flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(Handle(), &ps);
      RECT r = FillBackground(dc);
      DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
      EndPaint(Handle(), &ps);
      return 0;
    }
    default:
      return Control::HandleMessage(message, wParam, lParam);
  }
}

}  // namespace lorvane::forms

/*
 * Loads a PNG resource while the layout is read and draws it, over the control's background,
 * whenever the window is painted.
 */
#include "forms/Image.h"

#include "base/Utf.h"
#include "forms/LayoutDescription.h"
#include "forms/Resources.h"

namespace lorvane::forms {

void Image::LoadProperties(const LayoutNode& node, Form&) {
  if (const auto name = node.Identifier("Picture")) {
    const std::u16string wide = FromUtf8(*name);
    picture_ = PngPicture(FindDataResource(Wide(wide)));
  }
}

HWND Image::CreateWindowFor(HWND parentWindow) {
  return CreateOwnWindow(L"TImage", ChildStyle(), 0, parentWindow, nullptr, CS_HREDRAW | CS_VREDRAW);
}

LRESULT Image::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      // WM_PAINT fills the background itself, so erasing here as well would only add flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(Handle(), &ps);
      picture_.Draw(dc, FillBackground(dc));
      EndPaint(Handle(), &ps);
      return 0;
    }
    case WM_NCHITTEST:
      // Lets the mouse through to the window beneath.
      return HTTRANSPARENT;
    default:
      return Control::HandleMessage(message, wParam, lParam);
  }
}

}  // namespace lorvane::forms

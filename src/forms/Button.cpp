/*
 * Wraps the system push button: a user's click and a call of Click both arrive as BN_CLICKED and
 * raise OnClick.
 */
#include "forms/Button.h"

namespace lorvane::forms {

HWND Button::CreateWindowFor(HWND parentWindow) {
  return CreateSystemWindow(L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, parentWindow, text_);
}

LRESULT Button::OnCommand(WORD code) {
  if (code == BN_CLICKED) Raise(OnClick);
  return 0;
}

void Button::Click() {
  if (Handle() != nullptr) SendMessageW(Handle(), BM_CLICK, 0, 0);
}

}  // namespace lorvane::forms

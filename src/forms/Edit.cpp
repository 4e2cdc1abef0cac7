/*
 * Wraps the system EDIT control, keeping the read-only state in a field so that it can be set
 * before or after the window exists.
 */
#include "forms/Edit.h"

#include "forms/LayoutDescription.h"

namespace lorvane::forms {

void Edit::LoadProperties(const LayoutNode& node, Form&) {
  if (const auto v = node.Boolean("ReadOnly")) readOnly_ = *v;
}

std::optional<Color> Edit::DefaultColor() const { return Color::System(COLOR_WINDOW); }

HWND Edit::CreateWindowFor(HWND parentWindow) {
  const DWORD style = ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP | (readOnly_ ? ES_READONLY : 0U);
  return CreateSystemWindow(L"EDIT", style, WS_EX_CLIENTEDGE, parentWindow, text_);
}

// Without a window only the field changes; CreateWindowFor later turns it into ES_READONLY.
void Edit::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  if (Handle() != nullptr) SendMessageW(Handle(), EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
}

void Edit::SelectAll() {
  if (Handle() != nullptr) SendMessageW(Handle(), EM_SETSEL, 0, -1);
}

// Read-only edits ask for the static colours; they keep the window colour.
HBRUSH Edit::OnControlColor(HDC dc) {
  SetTextColor(dc, Font().color.ToColorRef());
  SetBkColor(dc, BackgroundColor().ToColorRef());
  // A system colour brush belongs to the system, so nobody has to delete it.
  return GetSysColorBrush(COLOR_WINDOW);
}

}  // namespace lorvane::forms

/*
 * Wraps the system list view control by sending it messages; the items live in the control and no
 * copy is kept here. Clear, Count, SelectedCount and Selected accept a missing window and report
 * nothing there, while the other item calls need the window to exist. Clicks come back as
 * notifications and are raised as events.
 */
#include "forms/ListView.h"

#include <commctrl.h>

namespace lorvane::forms {

std::optional<Color> ListView::DefaultColor() const { return Color::System(COLOR_WINDOW); }

HWND ListView::CreateWindowFor(HWND parentWindow) {
  const DWORD style = LVS_LIST | LVS_SINGLESEL | LVS_NOCOLUMNHEADER | LVS_SHAREIMAGELISTS | WS_TABSTOP;
  return CreateSystemWindow(WC_LISTVIEWW, style, WS_EX_CLIENTEDGE, parentWindow, u"");
}

void ListView::Clear() {
  if (Handle() != nullptr) SendMessageW(Handle(), LVM_DELETEALLITEMS, 0, 0);
}

std::size_t ListView::Add(std::u16string_view caption) {
  std::u16string text(caption);
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  // Inserting at the current count puts the item last.
  item.iItem = static_cast<int>(Count());
  item.pszText = const_cast<wchar_t*>(Wide(text));
  const auto index = SendMessageW(Handle(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  if (index < 0) throw std::runtime_error("The list cannot take another item");
  return static_cast<std::size_t>(index);
}

std::size_t ListView::Count() const {
  if (Handle() == nullptr) return 0;
  const auto n = SendMessageW(Handle(), LVM_GETITEMCOUNT, 0, 0);
  return static_cast<std::size_t>(n > 0 ? n : 0);
}

std::u16string ListView::Caption(std::size_t index) const {
  // A result that fills the buffer may have been cut off, so the buffer doubles from 260 to 520
  // and so on until there is room to spare. A caption of exactly 259 characters therefore takes a
  // second round.
  std::u16string text(260, u'\0');
  while (true) {
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = reinterpret_cast<wchar_t*>(text.data());
    item.cchTextMax = static_cast<int>(text.size());
    const auto n = SendMessageW(Handle(), LVM_GETITEMTEXTW, index, reinterpret_cast<LPARAM>(&item));
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) + 1 < text.size()) {
      text.resize(static_cast<std::size_t>(n));
      return text;
    }
    text.resize(text.size() * 2);
  }
}

std::size_t ListView::SelectedCount() const {
  if (Handle() == nullptr) return 0;
  return static_cast<std::size_t>(SendMessageW(Handle(), LVM_GETSELECTEDCOUNT, 0, 0));
}

// Starting the search at -1 includes item 0; single selection makes the first hit the only one.
std::optional<std::size_t> ListView::Selected() const {
  if (Handle() == nullptr) return std::nullopt;
  const auto index = SendMessageW(Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
  if (index < 0) return std::nullopt;
  return static_cast<std::size_t>(index);
}

void ListView::Select(std::size_t index) {
  LVITEMW item{};
  // stateMask names the bits to change; without it the control would ignore state.
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(Handle(), LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&item));
}

RECT ListView::ItemRect(std::size_t index) const {
  RECT r{};
  // The message reads left as input, the part of the item wanted, before it overwrites the
  // rectangle.
  r.left = LVIR_BOUNDS;
  SendMessageW(Handle(), LVM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
  return r;
}

LRESULT ListView::OnNotify(const NMHDR& header) {
  if (header.code == NM_CLICK) Raise(OnClick);
  if (header.code == NM_DBLCLK) Raise(OnDblClick);
  return 0;
}

}  // namespace lorvane::forms

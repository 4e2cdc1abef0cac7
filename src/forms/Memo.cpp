/*
 * Shows and edits long text through the system edit control. Until the window exists text_ holds
 * the text and CreateWindowFor hands it over; from then on Text reads from the control, and
 * SetText uses text_ only in passing. Positions count characters of the text with CR LF breaks, so
 * they must be taken from the normalized text and not from the caller's original. Most queries
 * answer zero when there is no window.
 */
#include "forms/Memo.h"

#include <stdexcept>

#include "forms/LayoutDescription.h"

namespace lorvane::forms {

// A CR followed by LF is consumed as one break, so "a\rb\nc\r\n" becomes "a\r\nb\r\nc\r\n" and
// text already in CR LF form is unchanged.
std::u16string NormalizeLineBreaks(std::u16string_view text) {
  std::u16string out;
  // Leaves room for one added character in every 32; a text with more short lines just makes the
  // string grow.
  out.reserve(text.size() + text.size() / 32);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r') {
      out += u"\r\n";
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else if (c == u'\n') {
      out += u"\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

// Runs before the values can matter: the flags are turned into window styles once, in
// CreateWindowFor. An absent key keeps the default.
void Memo::LoadProperties(const LayoutNode& node, Form&) {
  if (const auto v = node.Boolean("ReadOnly")) readOnly_ = *v;
  if (const auto v = node.Boolean("WordWrap")) wordWrap_ = *v;
  if (const auto v = node.Boolean("ScrollBars")) scrollBars_ = *v;
}

std::optional<Color> Memo::DefaultColor() const { return Color::System(COLOR_WINDOW); }

HWND Memo::CreateWindowFor(HWND parentWindow) {
  DWORD style = ES_MULTILINE | ES_AUTOVSCROLL | WS_TABSTOP | (readOnly_ ? ES_READONLY : 0U);
  if (scrollBars_) style |= WS_VSCROLL | WS_HSCROLL;
  if (!wordWrap_) style |= ES_AUTOHSCROLL;
  HWND window = CreateSystemWindow(L"EDIT", style, WS_EX_CLIENTEDGE, parentWindow, text_);
  // The default limit is 32,767 characters; 0 lifts it.
  if (window != nullptr) SendMessageW(window, EM_SETLIMITTEXT, 0, 0);
  return window;
}

void Memo::SetText(std::u16string_view text) {
  text_ = NormalizeLineBreaks(text);
  if (Handle() == nullptr) return;
  // On refusal the pending copy is dropped too, before the exception leaves.
  if (SendMessageW(Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(text_))) == FALSE) {
    text_.clear();
    throw std::runtime_error("Text exceeds memo capacity");
  }
  text_.clear();  // the control holds the one copy
}

std::u16string Memo::Text() const {
  if (Handle() == nullptr) return text_;
  const auto length = SendMessageW(Handle(), WM_GETTEXTLENGTH, 0, 0);
  if (length <= 0) return {};
  // The extra place is for the terminating null that WM_GETTEXT writes; the count it returns
  // leaves the null out, so the resize below cuts it off.
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  const auto copied =
      SendMessageW(Handle(), WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

void Memo::Clear() { SetText(u""); }

std::size_t Memo::LineCount() const {
  if (Handle() == nullptr) return 0;
  const auto lines = SendMessageW(Handle(), EM_GETLINECOUNT, 0, 0);
  if (lines <= 0) return 0;
  // Finds the length of the last line through the position of its first character. "a\r\nb\r\n"
  // has three lines for the control, the last one empty, so the result is 2; an empty pane goes
  // from 1 to 0.
  const auto lastStart = SendMessageW(Handle(), EM_LINEINDEX, static_cast<WPARAM>(lines - 1), 0);
  const auto lastLength = SendMessageW(Handle(), EM_LINELENGTH, static_cast<WPARAM>(lastStart), 0);
  return static_cast<std::size_t>(lastLength == 0 ? lines - 1 : lines);
}

std::size_t Memo::LineFromChar(std::size_t position) const {
  if (Handle() == nullptr) return 0;
  const auto line = SendMessageW(Handle(), EM_LINEFROMCHAR, static_cast<WPARAM>(position), 0);
  return static_cast<std::size_t>(line > 0 ? line : 0);
}

void Memo::Select(std::size_t start, std::size_t length) {
  if (Handle() == nullptr) return;
  // Start goes first and the end second, which leaves the caret at the end for EM_SCROLLCARET to
  // bring into view.
  SendMessageW(Handle(), EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(start + length));
  SendMessageW(Handle(), EM_SCROLLCARET, 0, 0);
}

std::pair<std::size_t, std::size_t> Memo::Selection() const {
  DWORD start = 0;
  DWORD end = 0;
  // The packed return value holds only 16 bits of each; the pointers hold all.
  if (Handle() != nullptr) {
    SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  }
  return {start, end};
}

std::size_t Memo::FirstVisibleLine() const {
  if (Handle() == nullptr) return 0;
  return static_cast<std::size_t>(SendMessageW(Handle(), EM_GETFIRSTVISIBLELINE, 0, 0));
}

// The control paints with the colours set on dc. The returned system brush belongs to the system
// and must not be deleted.
HBRUSH Memo::OnControlColor(HDC dc) {
  SetTextColor(dc, Font().color.ToColorRef());
  SetBkColor(dc, BackgroundColor().ToColorRef());
  return GetSysColorBrush(COLOR_WINDOW);
}

LRESULT Memo::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_VSCROLL && (LOWORD(wParam) == SB_THUMBTRACK || LOWORD(wParam) == SB_THUMBPOSITION)) {
    // WM_VSCROLL carries only 16 bits of the thumb's place; the scroll bar
    // itself knows all 32.
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_TRACKPOS;
    if (GetScrollInfo(Handle(), SB_VERT, &info) != FALSE) {
      const auto first = static_cast<long long>(FirstVisibleLine());
      const long long delta = static_cast<long long>(info.nTrackPos) - first;
      if (delta != 0) SendMessageW(Handle(), EM_LINESCROLL, 0, static_cast<LPARAM>(delta));
      // Returning here keeps the control from also scrolling to the shortened position.
      return 0;
    }
  }
  return Control::HandleMessage(message, wParam, lParam);
}

}  // namespace lorvane::forms

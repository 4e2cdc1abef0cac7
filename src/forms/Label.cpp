/*
 * Draws a caption itself and, with AutoSize, derives the control's size from the text and font.
 * Measuring and painting both start from text_; SetText changes it, copies it to the window and
 * has the parent lay its children out again, because the width may have changed.
 */
#include "forms/Label.h"

#include "forms/LayoutDescription.h"
#include "forms/TextWrap.h"

namespace lorvane::forms {

void Label::LoadProperties(const LayoutNode& node, Form&) {
  if (const auto v = node.Boolean("AutoSize")) autoSize_ = *v;
  if (const auto v = node.Boolean("WordWrap")) wordWrap_ = *v;
  if (const auto v = node.Identifier("Alignment")) {
    if (*v != "left" && *v != "center") {
      throw LayoutError("Layout description, line " + std::to_string(node.Find("Alignment")->line) +
                        ": Alignment is left or center");
    }
    // Without an Alignment entry centered_ stays false and the text starts at the left.
    centered_ = *v == "center";
  }
}

HWND Label::CreateWindowFor(HWND parentWindow) {
  return CreateOwnWindow(L"TLabel", ChildStyle(), 0, parentWindow, nullptr, CS_HREDRAW | CS_VREDRAW);
}

int Label::MeasureText(std::u16string_view text) const {
  // The screen's device context serves here, so measuring does not need the label's own window.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, FontHandle());
  SIZE size{};
  GetTextExtentPoint32W(dc, WideData(text), static_cast<int>(text.size()), &size);
  // The previous font goes back in before the context is released, so the label's font does not
  // stay selected in it.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size.cx;
}

int Label::TextWidth() const {
  // An empty caption still measures as one blank, so the label never
  // vanishes from its row.
  return MeasureText(text_.empty() ? std::u16string_view(u" ") : std::u16string_view(text_));
}

int Label::FixedWidth() const { return autoSize_ ? TextWidth() : Control::FixedWidth(); }

int Label::FixedHeight() const {
  if (!autoSize_) return Control::FixedHeight();
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, FontHandle());
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return metrics.tmHeight;
}

void Label::SetText(std::u16string_view text) {
  text_ = std::u16string(text);
  // The text is already stored, so a label set before its window exists keeps the new caption.
  if (Handle() == nullptr) return;
  SetWindowTextW(Handle(), Wide(text_));
  if (autoSize_ && Parent() != nullptr) Parent()->Realign();
  InvalidateRect(Handle(), nullptr, TRUE);
}

void Label::Paint(HDC dc) {
  RECT r = FillBackground(dc);
  HGDIOBJ old = SelectObject(dc, FontHandle());
  SetTextColor(dc, Font().color.ToColorRef());
  SetBkMode(dc, TRANSPARENT);
  if (wordWrap_) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const auto lines = WrapText(text_, r.right - r.left, [&](std::u16string_view piece) { return MeasureText(piece); });
    RECT row = r;
    for (const auto& line : lines) {
      row.bottom = row.top + metrics.tmHeight;
      DrawTextW(dc, Wide(line), static_cast<int>(line.size()), &row,
                DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | (centered_ ? DT_CENTER : DT_LEFT));
      row.top = row.bottom;
      // A row that starts inside the label is drawn even if it ends below: with height 50 and rows
      // of 20, those at 0, 20 and 40 are drawn, and 60 stops the loop.
      if (row.top >= r.bottom) break;
    }
  } else {
    DrawTextW(dc, Wide(text_), static_cast<int>(text_.size()), &r,
              DT_SINGLELINE | DT_NOPREFIX | (centered_ ? DT_CENTER : DT_LEFT));
  }
  SelectObject(dc, old);
}

LRESULT Label::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(Handle(), &ps);
      Paint(dc);
      EndPaint(Handle(), &ps);
      return 0;
    }
    case WM_NCHITTEST:
      // The label takes no mouse input; the window beneath gets it.
      return HTTRANSPARENT;
    default:
      return Control::HandleMessage(message, wParam, lParam);
  }
}

}  // namespace lorvane::forms

/*
 * Lets the user resize a docked sibling by dragging the bar beside it. A press makes BeginDrag
 * record the target and its limits in drag_, moves only shift an inverted line, and the release
 * applies the new size through EndDrag. Escape or loss of the mouse capture ends the drag without
 * a change. drag_ holds a value exactly while a drag is running, and its line records what must be
 * erased.
 */
#include "forms/Splitter.h"

#include "forms/SplitterMath.h"

namespace lorvane::forms {

// True when the bar moves left and right, so widths and x positions count; otherwise heights and y
// positions do.
bool Splitter::Horizontal() const { return GetAlign() == Align::Left || GetAlign() == Align::Right; }

HWND Splitter::CreateWindowFor(HWND parentWindow) {
  const wchar_t* windowClass = Horizontal() ? L"THSplitter" : L"TVSplitter";
  HCURSOR cursor = LoadCursorW(nullptr, Horizontal() ? IDC_SIZEWE : IDC_SIZENS);
  return CreateOwnWindow(windowClass, ChildStyle(), 0, parentWindow, cursor, 0);
}

Control* Splitter::Target() const {
  if (Parent() == nullptr) return nullptr;
  // Siblings docked to the same edge, in docking order: the last visible one
  // before this splitter is the one it resizes.
  Control* target = nullptr;
  const auto& siblings = Parent()->Children();
  for (std::size_t index : Parent()->DockOrderOfChildren()) {
    Control* c = siblings[index];
    // Siblings after this one do not count; null means nothing visible is docked before it on this
    // edge, and BeginDrag then starts no drag.
    if (c == this) return target;
    if (c->GetAlign() == GetAlign() && c->Visible()) target = c;
  }
  return nullptr;
}

int Splitter::PointerPos(LPARAM lParam) const {
  // The casts to short keep the sign: with the mouse captured the pointer can be left of or above
  // the bar, and 0xFFFB must read as -5.
  POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  // Parent coordinates serve for the whole drag, the same ones in which the line is drawn.
  MapWindowPoints(Handle(), Parent()->Handle(), &p, 1);
  return Horizontal() ? p.x : p.y;
}

void Splitter::BeginDrag(LPARAM lParam) {
  Control* target = Target();
  if (target == nullptr) return;
  const Rect area = Parent()->DockArea(Parent()->ClientArea());
  // Adds up what both opposite edges take along the drag axis, including the target and this
  // splitter, for SplitterMaxSize to work out the room left.
  int docked = 0;
  for (const Control* c : Parent()->Children()) {
    if (!c->Visible()) continue;
    if (Horizontal() && (c->GetAlign() == Align::Left || c->GetAlign() == Align::Right))
      docked += c->BoundsRect().width;
    if (!Horizontal() && (c->GetAlign() == Align::Top || c->GetAlign() == Align::Bottom)) {
      docked += c->BoundsRect().height;
    }
  }
  const int current = Horizontal() ? target->BoundsRect().width : target->BoundsRect().height;
  const int extent = Horizontal() ? area.width : area.height;
  const int minSize = ScaleToDpi(kSplitterMinSize, Dpi());
  drag_ = Drag{target,  PointerPos(lParam), current, minSize, SplitterMaxSize(extent, docked, current, minSize),
               current, std::nullopt};
  SetCapture(Handle());
  // LineFor reads the target from drag_, so drag_ must be filled first.
  drag_->line = LineFor(current);
  InvertLine(*drag_->line);
}

Rect Splitter::LineFor(int size) const {
  const Rect self = BoundsRect();
  const Rect target = drag_->target->BoundsRect();
  switch (GetAlign()) {
    case Align::Left:
      return {target.left + size, self.top, self.width, self.height};
    case Align::Right:
      // The target's right edge stays put: with that edge at 800, a size of 250 and a bar 4 wide,
      // the line starts at 546.
      return {target.Right() - size - self.width, self.top, self.width, self.height};
    case Align::Top:
      return {self.left, target.top + size, self.width, self.height};
    default:
      return {self.left, target.Bottom() - size - self.height, self.width, self.height};
  }
}

void Splitter::MoveDrag(LPARAM lParam) {
  int delta = PointerPos(lParam) - drag_->downPos;
  // Controls on the right or bottom grow against the axis: moving from 600 to 580 gives -20, which
  // becomes 20 more pixels.
  if (GetAlign() == Align::Right || GetAlign() == Align::Bottom) delta = -delta;
  const int size = SplitterNewSize(drag_->startSize, delta, drag_->maxSize, drag_->minSize);
  if (size == drag_->newSize) return;
  drag_->newSize = size;
  // The old line must be erased at its recorded place before the new one replaces it.
  if (drag_->line) InvertLine(*drag_->line);
  drag_->line = LineFor(size);
  InvertLine(*drag_->line);
}

void Splitter::EndDrag(bool apply) {
  if (!drag_) return;
  Drag done = *drag_;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back to this window at once; that
  // call then finds no drag, and the release is not mistaken for a cancel.
  drag_.reset();
  // Erased before the resize, while the pixels under the line are still those it was drawn over.
  if (done.line) InvertLine(*done.line);
  if (GetCapture() == Handle()) ReleaseCapture();
  if (!apply || done.newSize == done.startSize) return;
  // The drag works in device pixels, so the size is converted back before it is stored as a design
  // size.
  const double size96 = UnscaleFromDpi(done.newSize, Dpi());
  if (Horizontal()) {
    done.target->SetDesignWidth(size96);
  } else {
    done.target->SetDesignHeight(size96);
  }
}

void Splitter::CancelDrag() { EndDrag(false); }

bool Splitter::PreTranslateKey(const MSG& message) {
  if (!drag_ || message.message != WM_KEYDOWN || message.wParam != VK_ESCAPE) return false;
  CancelDrag();
  return true;
}

// The line is drawn inverted through a checked brush on the parent, over its
// children, so drawing it twice takes it away again.
void Splitter::InvertLine(const Rect& line) const {
  HWND parent = Parent()->Handle();
  HDC dc = GetDCEx(parent, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS | DCX_LOCKWINDOWUPDATE);
  if (dc == nullptr) dc = GetDC(parent);
  static const WORD kChecks[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  HBITMAP pattern = CreateBitmap(8, 8, 1, 1, kChecks);
  HBRUSH brush = CreatePatternBrush(pattern);
  HGDIOBJ old = SelectObject(dc, brush);
  // PATINVERT combines brush and screen by exclusive or, which a second identical call undoes.
  PatBlt(dc, line.left, line.top, line.width, line.height, PATINVERT);
  // The brush has to leave the context before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(brush);
  DeleteObject(pattern);
  ReleaseDC(parent, dc);
}

LRESULT Splitter::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      BeginDrag(lParam);
      return 0;
    case WM_MOUSEMOVE:
      if (drag_) MoveDrag(lParam);
      return 0;
    case WM_LBUTTONUP:
      if (drag_) {
        // Takes in the release position, which may differ from the last move seen.
        MoveDrag(lParam);
        EndDrag(true);
      }
      return 0;
    case WM_CAPTURECHANGED:
      if (drag_ && reinterpret_cast<HWND>(lParam) != Handle()) EndDrag(false);
      return 0;
    case WM_ERASEBKGND: {
      FillBackground(reinterpret_cast<HDC>(wParam));
      return 1;
    }
    default:
      return Control::HandleMessage(message, wParam, lParam);
  }
}

}  // namespace lorvane::forms

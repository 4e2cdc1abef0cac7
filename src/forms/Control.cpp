/*
 * Ties each control object to its window and carries layout, style and messages through the
 * control tree. Load fills in the design values, InheritStyle and ComputeDockOrder then work down
 * from parent to child, CreateHandle makes the windows, and Realign places them. A window property
 * leads from a handle back to its control; both window procedures use the link between the two to
 * reach HandleMessage, which offers notifications to the child that sent them before falling back
 * to the default handling.
 */
#include "forms/Control.h"

#include <commctrl.h>

#include <algorithm>
#include <array>

#include "base/Utf.h"
#include "forms/Application.h"
#include "forms/Dock.h"
#include "forms/Form.h"
#include "forms/LayoutDescription.h"

namespace lorvane::forms {
namespace {

constexpr wchar_t kControlProperty[] = L"Lorvane.Control";

// No Align at all means the same as none; an unknown word stops the load with its line number.
Align ParseAlign(const LayoutNode& node) {
  const auto name = node.Identifier("Align");
  if (!name || *name == "none") return Align::None;
  if (*name == "left") return Align::Left;
  if (*name == "right") return Align::Right;
  if (*name == "top") return Align::Top;
  if (*name == "bottom") return Align::Bottom;
  if (*name == "fill") return Align::Fill;
  throw LayoutError("Layout description, line " + std::to_string(node.Find("Align")->line) + ": unknown Align " +
                    *name);
}

// The key must be present, since the name is used without a test; Load checks with Find before it
// calls this.
Color ParseColor(const LayoutNode& node, std::string_view key) {
  const auto name = node.Identifier(key);
  const auto color = Color::FromName(*name);
  if (!color) {
    throw LayoutError("Layout description, line " + std::to_string(node.Find(key)->line) + ": unknown colour " + *name);
  }
  return *color;
}

UINT_PTR NextControlId() {
  // Above IDOK and IDCANCEL, so no control ever answers for them.
  static UINT_PTR next = 100;
  return next++;
}

}  // namespace

std::u16string WindowText(HWND window) {
  const auto length = GetWindowTextLengthW(window);
  if (length <= 0) return {};
  // One place more than the length, for the terminating null: "abc" needs 4. The resize then drops
  // it and keeps the 3 characters really copied.
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  const auto copied = GetWindowTextW(window, reinterpret_cast<wchar_t*>(text.data()), length + 1);
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return text;
}

Control::Control(std::string name) : name_(std::move(name)) {}

// The links are cut before DestroyWindow, because the messages it sends would otherwise reach an
// object whose derived part is already gone. When the window went first, Detach has cleared
// handle_ and nothing is left to do.
Control::~Control() {
  if (handle_ != nullptr) {
    HWND window = handle_;
    if (subclassed_) RemoveWindowSubclass(window, SubclassProc, 1);
    Detach();
    DestroyWindow(window);
  }
}

Form& Control::OwnerForm() const { return *form_; }

// Before Load there is no form to ask, so the design resolution stands in.
int Control::Dpi() const { return form_ != nullptr ? form_->Dpi() : kDesignDpi; }

Control* Control::FromHandle(HWND window) {
  if (window == nullptr) return nullptr;
  return static_cast<Control*>(GetPropW(window, kControlProperty));
}

// The property set here is what FromHandle reads; Detach has to remove it before the control goes
// away.
void Control::Attach(HWND window) {
  handle_ = window;
  SetPropW(window, kControlProperty, this);
}

void Control::Detach() {
  if (handle_ != nullptr) RemovePropW(handle_, kControlProperty);
  handle_ = nullptr;
}

void Control::AddChild(Control& child) {
  child.parent_ = this;
  children_.push_back(&child);
}

// Values the layout leaves out keep their present setting. The form is stored first, and
// LoadProperties runs last, so a derived control finds the common properties already read.
void Control::Load(const LayoutNode& node, Form& form) {
  form_ = &form;
  align_ = ParseAlign(node);
  if (const auto b = node.Integers("Bounds", 4)) {
    design_ = {static_cast<double>((*b)[0]), static_cast<double>((*b)[1]), static_cast<double>((*b)[2]),
               static_cast<double>((*b)[3])};
  }
  if (const auto v = node.Boolean("Visible")) visible_ = *v;
  if (const auto v = node.Boolean("Enabled")) enabled_ = *v;
  // The default of the control's kind comes first, so that an explicit TabStop below can override
  // it.
  tabStop_ = DefaultTabStop();
  if (const auto v = node.Integer("TabOrder")) tabOrder_ = static_cast<int>(*v);
  if (const auto v = node.Boolean("TabStop")) tabStop_ = *v;
  if (node.Find("Color") != nullptr) ownColor_ = ParseColor(node, "Color");
  if (const auto v = node.String("Font.Name")) fontOverrides_.name = FromUtf8(*v);
  if (const auto v = node.Integer("Font.Height")) fontOverrides_.height = static_cast<int>(*v);
  if (node.Find("Font.Color") != nullptr) fontOverrides_.color = ParseColor(node, "Font.Color");
  if (const auto v = node.Identifier("Font.Style")) {
    if (*v != "bold" && *v != "regular") {
      throw LayoutError("Layout description, line " + std::to_string(node.Find("Font.Style")->line) +
                        ": Font.Style is bold or regular");
    }
    fontOverrides_.bold = *v == "bold";
  }
  if (const auto v = node.String("Caption")) text_ = FromUtf8(*v);
  // Read after Caption, so Text wins when a node has both.
  if (const auto v = node.String("Text")) text_ = FromUtf8(*v);
  if (const auto v = node.Identifier("OnClick")) OnClick = form.Handler(*v, node.Find("OnClick")->line);
  if (const auto v = node.Identifier("OnDblClick")) OnDblClick = form.Handler(*v, node.Find("OnDblClick")->line);
  LoadProperties(node, form);
}

void Control::LoadProperties(const LayoutNode&, Form&) {}

// The control's own colour wins, then the default of its kind, then the parent's. Children are
// given the resolved font and colour, not the ones passed in, so an override reaches everything
// below it.
void Control::InheritStyle(const FontSpec& parentFont, Color parentColor) {
  font_ = fontOverrides_.ApplyTo(parentFont);
  color_ = ownColor_.value_or(DefaultColor().value_or(parentColor));
  for (Control* child : children_) child->InheritStyle(font_, color_);
}

std::optional<Color> Control::DefaultColor() const { return std::nullopt; }

// The order is worked out from the design rectangles at the design resolution, with every child
// counted as visible. Hiding a control or changing the resolution therefore does not alter it.
// Realign uses the stored result, so this has to run again when children are added.
void Control::ComputeDockOrder() {
  std::vector<DockItem> items;
  for (const Control* c : children_) {
    items.push_back({c->align_, true,
                     Rect{ScaleToDpi(c->design_.left, kDesignDpi), ScaleToDpi(c->design_.top, kDesignDpi),
                          ScaleToDpi(c->design_.width, kDesignDpi), ScaleToDpi(c->design_.height, kDesignDpi)}});
  }
  dockOrder_ = DockOrder(items);
  for (Control* c : children_) c->ComputeDockOrder();
}

void Control::CreateHandle(HWND parentWindow) {
  HWND window = CreateWindowFor(parentWindow);
  if (window == nullptr) throw std::runtime_error("Cannot create the window of " + name_);
  // System windows are attached in CreateSystemWindow and own windows during WM_NCCREATE; this
  // covers a CreateWindowFor that did neither. The children need handle_ as their parent window.
  if (handle_ == nullptr) Attach(window);
  for (Control* child : children_) child->CreateHandle(handle_);
}

Rect Control::ClientArea() const { return {0, 0, bounds_.width, bounds_.height}; }

int Control::FixedWidth() const { return ScaleToDpi(design_.width, Dpi()); }
int Control::FixedHeight() const { return ScaleToDpi(design_.height, Dpi()); }

// A docked child brings its thickness from the design size at the present resolution: width for
// left and right, height for top and bottom. An undocked child is scaled whole from its design
// rectangle, so repeated resolution changes do not add up rounding errors.
void Control::Realign() {
  if (children_.empty()) return;
  std::vector<DockItem> items;
  items.reserve(children_.size());
  const int dpi = Dpi();
  for (const Control* c : children_) {
    DockItem item{c->align_, c->visible_, c->bounds_};
    switch (c->align_) {
      case Align::Left:
      case Align::Right:
        item.bounds.width = c->FixedWidth();
        break;
      case Align::Top:
      case Align::Bottom:
        item.bounds.height = c->FixedHeight();
        break;
      case Align::None:
        item.bounds = {ScaleToDpi(c->design_.left, dpi), ScaleToDpi(c->design_.top, dpi), c->FixedWidth(),
                       c->FixedHeight()};
        break;
      case Align::Fill:
        break;
    }
    items.push_back(item);
  }
  const auto rects = ArrangeDocked(DockArea(ClientArea()), items, dockOrder_);
  for (std::size_t i = 0; i < children_.size(); ++i) {
    // Hidden children keep their last rectangle until they are shown and laid out again.
    if (children_[i]->visible_) children_[i]->ApplyBounds(rects[i]);
  }
}

void Control::ApplyBounds(Rect bounds) {
  const bool changed = bounds != bounds_;
  bounds_ = bounds;
  if (handle_ != nullptr && changed) {
    SetWindowPos(handle_, nullptr, bounds.left, bounds.top, bounds.width, bounds.height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Runs even when the rectangle is unchanged, since a child's visibility, design size or
  // resolution may differ. Realign calls ApplyBounds on the visible children, so the layout
  // travels down the whole visible tree.
  Realign();
}

void Control::SetDesignWidth(double width96) {
  design_.width = width96;
  if (parent_ != nullptr) parent_->Realign();
}

void Control::SetDesignHeight(double height96) {
  design_.height = height96;
  if (parent_ != nullptr) parent_->Realign();
}

// Without a window only the flag changes; ChildStyle carries it into the window's styles at
// creation.
void Control::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (handle_ == nullptr) return;
  if (!visible) {
    HWND focus = GetFocus();
    // Asked before hiding, while the focus is still where the user left it; focus in a child
    // window counts too.
    const bool hadFocus = focus == handle_ || IsChild(handle_, focus) != FALSE;
    ShowWindow(handle_, SW_HIDE);
    // visible_ is already false here, so CanFocus refuses this control and everything below it.
    if (hadFocus && form_ != nullptr) form_->FocusFirst();
  }
  if (parent_ != nullptr) parent_->Realign();
  // Shown only after the parent's layout, so it appears at its new place; SW_SHOWNA leaves the
  // activation alone.
  if (visible) ShowWindow(handle_, SW_SHOWNA);
}

void Control::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (handle_ != nullptr) EnableWindow(handle_, enabled ? TRUE : FALSE);
}

bool Control::CanFocus() const {
  if (handle_ == nullptr) return false;
  // A hidden or disabled ancestor rules out the control, whatever its own flags say.
  for (const Control* c = this; c != nullptr; c = c->parent_) {
    if (!c->visible_ || !c->enabled_) return false;
  }
  return true;
}

void Control::SetFocus() {
  if (CanFocus()) ::SetFocus(handle_);
}

bool Control::Focused() const { return handle_ != nullptr && GetFocus() == handle_; }

// Once there is a window its text counts, because the user may have edited it; text_ answers
// before that.
std::u16string Control::Text() const { return handle_ != nullptr ? WindowText(handle_) : text_; }

void Control::SetText(std::u16string_view text) {
  text_ = std::u16string(text);
  if (handle_ != nullptr) SetWindowTextW(handle_, Wide(text_));
}

// The font is made from font_, so InheritStyle has to come first. Only subclassed system windows
// are sent WM_SETFONT, but each existing window is repainted.
void Control::ApplyDpi() {
  fontHandle_ = MakeFont(font_, Dpi());
  if (handle_ != nullptr) {
    if (subclassed_) SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(fontHandle_.get()), TRUE);
    InvalidateRect(handle_, nullptr, TRUE);
  }
  for (Control* child : children_) child->ApplyDpi();
}

bool Control::PreTranslateKey(const MSG&) { return false; }

bool IsEnterOrEscCharacter(const MSG& message) {
  return message.message == WM_CHAR && (message.wParam == L'\r' || message.wParam == 0x1B);
}

LRESULT Control::OnCommand(WORD) { return 0; }
LRESULT Control::OnNotify(const NMHDR&) { return 0; }
HBRUSH Control::OnControlColor(HDC) { return nullptr; }

void Control::Raise(const Event& event) {
  // Guard stops a failing handler here and reports it, so the code that raised the event carries
  // on.
  if (event) Application::Instance().Guard([&] { event(*this); });
}

RECT Control::FillBackground(HDC dc) const {
  RECT r{};
  GetClientRect(handle_, &r);
  HBRUSH brush = CreateSolidBrush(color_.ToColorRef());
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  return r;
}

DWORD Control::ChildStyle() const {
  return WS_CHILD | WS_CLIPSIBLINGS | (visible_ ? WS_VISIBLE : 0U) | (enabled_ ? 0U : WS_DISABLED);
}

// A subclassed window must go on to the system control's own procedure; DefWindowProcW would skip
// the behaviour of its class.
LRESULT Control::DefaultMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return subclassed_ ? DefSubclassProc(handle_, message, wParam, lParam)
                     : DefWindowProcW(handle_, message, wParam, lParam);
}

// The flag is needed because 0 is also a valid answer from a child. For a clicked button,
// WM_COMMAND carries the button's handle in lParam and BN_CLICKED in the high word of wParam, so
// the child's OnCommand receives that code. A menu command has no handle in lParam, finds no child
// and stays unhandled.
LRESULT Control::RouteToChild(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = false;
  switch (message) {
    case WM_COMMAND:
      if (Control* child = FromHandle(reinterpret_cast<HWND>(lParam)); child != nullptr && child != this) {
        handled = true;
        return child->OnCommand(HIWORD(wParam));
      }
      break;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (Control* child = FromHandle(header->hwndFrom); child != nullptr && child != this) {
        handled = true;
        return child->OnNotify(*header);
      }
      break;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
      if (Control* child = FromHandle(reinterpret_cast<HWND>(lParam)); child != nullptr && child != this) {
        // A null brush leaves handled false, so the message still gets its default colours.
        if (HBRUSH brush = child->OnControlColor(reinterpret_cast<HDC>(wParam)); brush != nullptr) {
          handled = true;
          return reinterpret_cast<LRESULT>(brush);
        }
      }
      break;
    default:
      break;
  }
  return 0;
}

LRESULT Control::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  bool handled = false;
  const LRESULT result = RouteToChild(message, wParam, lParam, handled);
  if (handled) return result;
  return DefaultMessage(message, wParam, lParam);
}

// The control is attached after CreateWindowExW returns, so messages sent during creation reach
// only the system's procedure. A null result leaves the control without a window, and CreateHandle
// turns that into an exception.
HWND Control::CreateSystemWindow(const wchar_t* windowClass, DWORD style, DWORD exStyle, HWND parentWindow,
                                 const std::u16string& text) {
  style |= ChildStyle();
  HWND window =
      CreateWindowExW(exStyle, windowClass, Wide(text), style, bounds_.left, bounds_.top, bounds_.width, bounds_.height,
                      parentWindow, reinterpret_cast<HMENU>(NextControlId()), GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) return nullptr;
  Attach(window);
  // The procedure and the id 1 together identify the subclass; the destructor has to remove it
  // with the same pair.
  subclassed_ = SetWindowSubclass(window, SubclassProc, 1, reinterpret_cast<DWORD_PTR>(this)) != FALSE;
  return window;
}

HWND Control::CreateOwnWindow(const wchar_t* windowClass, DWORD style, DWORD exStyle, HWND parentWindow, HCURSOR cursor,
                              UINT classStyle) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // The first caller's cursor and class style are registered with the class; later calls with the
  // same name reuse them and their own values have no effect.
  if (GetClassInfoExW(instance, windowClass, &wc) == FALSE) {
    wc = {};
    wc.cbSize = sizeof wc;
    wc.style = classStyle;
    wc.lpfnWndProc = OwnWindowProc;
    wc.hInstance = instance;
    wc.hCursor = cursor != nullptr ? cursor : LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = windowClass;
    if (RegisterClassExW(&wc) == 0) return nullptr;
  }
  // The menu argument is a control id only for a child window. For others it would be taken as a
  // menu handle, so it must be 0.
  const bool child = parentWindow != nullptr && (style & WS_POPUP) == 0 && (style & WS_CHILD) != 0;
  const UINT_PTR id = child ? NextControlId() : 0;
  return CreateWindowExW(exStyle, windowClass, Wide(text_), style, bounds_.left, bounds_.top, bounds_.width,
                         bounds_.height, parentWindow, reinterpret_cast<HMENU>(id), instance, this);
}

// The object passed to CreateWindowExW is attached at WM_NCCREATE, so later creation messages
// already reach HandleMessage. Messages that come before it, or after Detach, find no control and
// get the default handling.
LRESULT CALLBACK Control::OwnWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    static_cast<Control*>(create->lpCreateParams)->Attach(window);
  }
  Control* control = FromHandle(window);
  if (control == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // WM_NCDESTROY is the window's last message; clearing handle_ keeps the destructor from
    // destroying the window a second time.
    control->Detach();
    return DefWindowProcW(window, message, wParam, lParam);
  }
  // An exception must not pass through the system code that called this procedure, so it is
  // reported here and the message answered with 0.
  try {
    return control->HandleMessage(message, wParam, lParam);
  } catch (...) {
    Application::Instance().HandleException(std::current_exception());
    return 0;
  }
}

// The control comes from the subclass data, not from the window property. At WM_NCDESTROY the
// subclass is removed and its flag cleared before the message goes on, so no later call uses the
// pointer.
LRESULT CALLBACK Control::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                       DWORD_PTR data) {
  auto* control = reinterpret_cast<Control*>(data);
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(window, SubclassProc, id);
    control->subclassed_ = false;
    control->Detach();
    return DefSubclassProc(window, message, wParam, lParam);
  }
  try {
    return control->HandleMessage(message, wParam, lParam);
  } catch (...) {
    Application::Instance().HandleException(std::current_exception());
    return 0;
  }
}

}  // namespace lorvane::forms

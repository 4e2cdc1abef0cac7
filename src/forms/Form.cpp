/*
 * Turns a layout description into a live window and then runs it. CreateFromText parses the text,
 * builds the control tree, settles styles, docking order and bindings, and only then creates the
 * windows, scales them and raises OnCreate. Handlers and bindings must therefore be registered
 * before creation. controls_ owns the controls, while byName_ and the bound fields merely point at
 * them. Afterwards HandleMessage reacts to size, resolution and activation changes, and the focus
 * methods work on an order collected afresh from the tree at each call.
 */
#include "forms/Form.h"

#include <algorithm>
#include <limits>
#include <span>
#include <stdexcept>

#include "base/Utf.h"
#include "forms/Application.h"
#include "forms/Button.h"
#include "forms/Dpi.h"
#include "forms/Edit.h"
#include "forms/Image.h"
#include "forms/Label.h"
#include "forms/LayoutDescription.h"
#include "forms/ListView.h"
#include "forms/Memo.h"
#include "forms/Panel.h"
#include "forms/Resources.h"
#include "forms/Splitter.h"

namespace lorvane::forms {
namespace {

// Kinds match by exact spelling. An unknown one gives null, which Build reports as a LayoutError
// with the line.
std::unique_ptr<Control> MakeControl(const std::string& kind, const std::string& name) {
  if (kind == "Panel") return std::make_unique<Panel>(name);
  if (kind == "Splitter") return std::make_unique<Splitter>(name);
  if (kind == "ListView") return std::make_unique<ListView>(name);
  if (kind == "Edit") return std::make_unique<Edit>(name);
  if (kind == "Memo") return std::make_unique<Memo>(name);
  if (kind == "Button") return std::make_unique<Button>(name);
  if (kind == "Label") return std::make_unique<Label>(name);
  if (kind == "Image") return std::make_unique<Image>(name);
  return nullptr;
}

constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// Hidden controls drop out with their whole subtree, whereas a visible one without a tab stop is
// still searched for children that have one. Negative tab orders sort last: siblings with 2, -1
// and 0 come out as 0, 2, -1, and equal keys keep their child order.
void CollectFocusOrder(const Control& parent, std::vector<Control*>& out) {
  std::vector<Control*> kids = parent.Children();
  std::stable_sort(kids.begin(), kids.end(), [](const Control* a, const Control* b) {
    const auto key = [](const Control* c) {
      return c->TabOrder() < 0 ? std::numeric_limits<int>::max() : c->TabOrder();
    };
    return key(a) < key(b);
  });
  for (Control* c : kids) {
    if (!c->Visible()) continue;
    if (c->TabStop()) out.push_back(c);
    CollectFocusOrder(*c, out);
  }
}

}  // namespace

Form::Form(std::wstring windowClass, std::wstring layoutResource)
    : Control("Form"), windowClass_(std::move(windowClass)), layoutResource_(std::move(layoutResource)) {
  visible_ = false;
}

// The body runs before the members are destroyed, so the window goes while the controls in
// controls_ still exist.
Form::~Form() {
  if (Handle() != nullptr) DestroyWindow(Handle());
  if (bigIcon_ != nullptr) DestroyIcon(bigIcon_);
  if (smallIcon_ != nullptr) DestroyIcon(smallIcon_);
}

// Registering a name again replaces its handler.
void Form::RegisterHandler(std::string name, Event handler) { handlers_[std::move(name)] = std::move(handler); }

Control::Event Form::Handler(std::string_view name, int line) const {
  const auto it = handlers_.find(name);
  if (it == handlers_.end()) {
    throw LayoutError("Layout description, line " + std::to_string(line) + ": the form has no handler " +
                      std::string(name));
  }
  return it->second;
}

Control* Form::FindControl(std::string_view name) const {
  const auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

void Form::Create() { CreateFromText(LoadResourceText(layoutResource_.c_str())); }

void Form::LoadProperties(const LayoutNode& node, Form&) {
  if (const auto v = node.Integer("ClientWidth")) clientWidth_ = static_cast<int>(*v);
  if (const auto v = node.Integer("ClientHeight")) clientHeight_ = static_cast<int>(*v);
  if (const auto v = node.Identifier("Icon")) iconResource_ = FromUtf8(*v);
  if (const auto v = node.Identifier("OnCreate")) OnCreate = Handler(*v, node.Find("OnCreate")->line);
}

std::optional<Color> Form::DefaultColor() const { return Color::System(COLOR_BTNFACE); }

// Works depth first, in the order of the description: a control is loaded and attached to its
// parent before its own children are made.
void Form::Build(const LayoutNode& node, Control& parent) {
  for (const LayoutNode& childNode : node.children) {
    auto child = MakeControl(childNode.kind, childNode.name);
    if (!child) {
      throw LayoutError("Layout description, line " + std::to_string(childNode.line) + ": unknown kind " +
                        childNode.kind);
    }
    // Names are unique across the whole form, not just among siblings, since FindControl looks
    // them up in one map.
    if (!byName_.emplace(childNode.name, child.get()).second) {
      throw LayoutError("Layout description, line " + std::to_string(childNode.line) + ": a second control named " +
                        childNode.name);
    }
    child->Load(childNode, *this);
    parent.AddChild(*child);
    // The reference outlives the move below: only the owning pointer changes hands, not the
    // control.
    Control& made = *child;
    controls_.push_back(std::move(child));
    Build(childNode, made);
  }
}

void Form::CreateFromText(std::string_view layout) {
  const LayoutNode root = ParseLayout(layout);
  if (root.kind != "Form") {
    throw LayoutError("Layout description, line " + std::to_string(root.line) + ": the outermost object is a Form");
  }
  Load(root, *this);
  Build(root, *this);
  InheritStyle(FontSpec{}, Color::System(COLOR_BTNFACE));
  ComputeDockOrder();
  // Checked before CreateHandle is called, so a missing control or one of the wrong type throws
  // before that call makes any window.
  for (const Binding& b : bindings_) {
    if (!b.assign(FindControl(b.name))) {
      throw LayoutError("Layout description: no control " + b.name + " of the kind the form expects");
    }
  }
  Application& app = Application::Instance();
  CreateHandle(app.MainFormOnTaskBar() ? nullptr : app.OwnerWindow());
  // The per-window resolution needs the handle, and the frame size below depends on the dpi_
  // stored here.
  ApplyResolution(WindowDpi(Handle()));

  // The first placement: the design client size at the monitor's resolution,
  // centred on the screen, with the title bar on it.
  RECT frame{0, 0, ScaleToDpi(clientWidth_, dpi_), ScaleToDpi(clientHeight_, dpi_)};
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_EXSTYLE));
  // Grows the client rectangle outwards to the frame, so left and top can turn negative and the
  // size is taken as differences.
  AdjustFrameForDpi(frame, style, exStyle, dpi_);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(Handle(), MONITOR_DEFAULTTOPRIMARY), &monitor);
  const auto toRect = [](const RECT& r) { return Rect{r.left, r.top, r.right - r.left, r.bottom - r.top}; };
  const Point place = PlaceOnMonitor(width, height, toRect(monitor.rcMonitor), toRect(monitor.rcWork));
  SetWindowPos(Handle(), nullptr, place.x, place.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  Realign();
  Raise(OnCreate);
}

HWND Form::CreateWindowFor(HWND parentWindow) {
  Application& app = Application::Instance();
  const DWORD exStyle = app.MainFormOnTaskBar() ? WS_EX_APPWINDOW : 0;
  return CreateOwnWindow(windowClass_.c_str(), kFormStyle, exStyle, parentWindow, nullptr,
                         CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

Rect Form::ClientArea() const {
  RECT r{};
  if (Handle() != nullptr) GetClientRect(Handle(), &r);
  return {0, 0, r.right, r.bottom};
}

// dpi_ is stored first, since SetIcons picks its sizes from it.
void Form::ApplyResolution(int dpi) {
  dpi_ = dpi;
  ApplyDpi();
  SetIcons();
}

void Form::SetIcons() {
  if (iconResource_.empty() || Handle() == nullptr) return;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  const auto load = [&](int size) {
    return static_cast<HICON>(LoadImageW(instance, Wide(iconResource_), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
  };
  // At 144 dpi the icons are loaded at 48 and 24 pixels instead of 32 and 16.
  HICON big = load(ScaleToDpi(32, dpi_));
  HICON small = load(ScaleToDpi(16, dpi_));
  if (big != nullptr) SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  if (small != nullptr) SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  if (bigIcon_ != nullptr) DestroyIcon(bigIcon_);
  if (smallIcon_ != nullptr) DestroyIcon(smallIcon_);
  bigIcon_ = big;
  smallIcon_ = small;
}

void Form::Show(int command) {
  visible_ = true;
  ShowWindow(Handle(), command);
  UpdateWindow(Handle());
}

std::vector<Control*> Form::FocusOrder() const {
  std::vector<Control*> order;
  CollectFocusOrder(*this, order);
  return order;
}

void Form::FocusFirst() {
  for (Control* c : FocusOrder()) {
    if (c->CanFocus()) {
      c->SetFocus();
      return;
    }
  }
  ::SetFocus(Handle());
}

// With nothing focusable the focus stays put. If no control of the order has the focus, forward
// starts at the first and backward at the last.
void Form::SelectNext(bool forward) {
  std::vector<Control*> order = FocusOrder();
  std::erase_if(order, [](const Control* c) { return !c->CanFocus(); });
  if (order.empty()) return;
  // The control that has the focus, or the one whose part has it.
  Control* current = nullptr;
  for (HWND w = GetFocus(); w != nullptr && w != Handle(); w = GetParent(w)) {
    if (Control* c = FromHandle(w); c != nullptr && std::find(order.begin(), order.end(), c) != order.end()) {
      current = c;
      break;
    }
  }
  std::size_t next = 0;
  if (current != nullptr) {
    const auto at = static_cast<std::size_t>(std::find(order.begin(), order.end(), current) - order.begin());
    // Adding the size first keeps the unsigned index from wrapping below zero: backward from 0 of
    // 3 gives (0 + 3 - 1) % 3 = 2.
    next = forward ? (at + 1) % order.size() : (at + order.size() - 1) % order.size();
  } else if (!forward) {
    next = order.size() - 1;
  }
  order[next]->SetFocus();
  order[next]->OnTabbedInto();
}

LRESULT Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Realign();
      return 0;
    case WM_DPICHANGED: {
      // The new resolution is in force before the move, so a WM_SIZE sent by SetWindowPos already
      // lays out with it.
      ApplyResolution(LOWORD(wParam));
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      // Covers the case where the suggested size equals the old one and no WM_SIZE arrives.
      Realign();
      return 0;
    }
    case WM_GETMINMAXINFO: {
      // No maximum size of its own: the system's default stops a window at
      // the size of the screen, which would also cut short the rectangle a
      // resolution change asks for.
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMaxTrackSize = {32767, 32767};
      return 0;
    }
    case WM_ERASEBKGND: {
      FillBackground(reinterpret_cast<HDC>(wParam));
      // Non-zero tells Windows that the background is done.
      return 1;
    }
    case WM_ACTIVATE:
      // The focused child is remembered on deactivation and gets the focus back on the next
      // activation; if its control cannot take it, FocusFirst decides.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(Handle(), focus) != FALSE) lastFocus_ = focus;
      } else {
        Control* last = FromHandle(lastFocus_);
        if (last != nullptr && last->CanFocus()) {
          last->SetFocus();
        } else {
          FocusFirst();
        }
      }
      return 0;
    case WM_DESTROY:
      // Asks the message loop to end only for the main form; destroying another form posts no quit
      // message.
      if (Application::Instance().MainForm() == this) PostQuitMessage(0);
      return 0;
    default:
      return Control::HandleMessage(message, wParam, lParam);
  }
}

}  // namespace lorvane::forms

#pragma once
// A top-level window built from a layout description: it creates the
// controls the description names, docks them, scales them to the monitor's
// resolution, keeps the focus order, and binds their events to handlers that
// the derived form registers by name.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "forms/Control.h"

namespace lorvane::forms {

class Form : public Control {
 public:
  // windowClass: the name of the form's window class; layoutResource: the
  // RCDATA resource of the executable that holds its layout description.
  Form(std::wstring windowClass, std::wstring layoutResource);
  ~Form() override;

  // Builds the form from its layout resource, creates every window, lays them
  // out at the monitor's resolution, centres the form on the screen and runs
  // the creation event. The form stays hidden until Show.
  void Create();
  // The same from a description given as text.
  void CreateFromText(std::string_view layout);
  void Show(int command = SW_SHOWNORMAL);

  int Dpi() const { return dpi_; }
  Event OnCreate;

  Control* FindControl(std::string_view name) const;
  // The controls that take the focus with Tab, in order: depth first through
  // the tree, siblings by their tab order.
  std::vector<Control*> FocusOrder() const;
  // Moves the focus to the next (or previous) control of the focus order.
  void SelectNext(bool forward);
  void FocusFirst();

  // The handler bound to a name in the description; LayoutError for a name
  // the form does not know.
  Event Handler(std::string_view name, int line) const;

  // The client area in device pixels.
  Rect ClientArea() const override;

 protected:
  // For the derived form's constructor: handlers by name, and the fields that
  // receive its controls once they are built.
  void RegisterHandler(std::string name, Event handler);
  template <class T>
  void BindControl(std::string name, T*& field) {
    bindings_.push_back({std::move(name), [&field](Control* c) {
                           field = dynamic_cast<T*>(c);
                           return field != nullptr;
                         }});
  }

  HWND CreateWindowFor(HWND parentWindow) override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void LoadProperties(const LayoutNode& node, Form& form) override;
  std::optional<Color> DefaultColor() const override;

 private:
  struct Binding {
    std::string name;
    std::function<bool(Control*)> assign;
  };
  void Build(const LayoutNode& node, Control& parent);
  void ApplyResolution(int dpi);
  void SetIcons();

  std::wstring windowClass_;
  std::wstring layoutResource_;
  int dpi_ = kDesignDpi;
  int clientWidth_ = 0;  // design client size (96 dpi)
  int clientHeight_ = 0;
  std::u16string iconResource_;
  std::vector<std::unique_ptr<Control>> controls_;
  std::map<std::string, Control*, std::less<>> byName_;
  std::map<std::string, Event, std::less<>> handlers_;
  std::vector<Binding> bindings_;
  HWND lastFocus_ = nullptr;
  HICON bigIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
};

}  // namespace lorvane::forms

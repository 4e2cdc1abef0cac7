#pragma once
// The base of every control of a form: its place in the tree, its docking and
// design size, font and colour, focus, and the routing of the messages its
// window sends to its parent back to the control's own wrapper.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/Color.h"
#include "forms/Font.h"
#include "forms/Geometry.h"
#include "forms/Win32.h"

namespace lorvane::forms {

class Form;
struct LayoutNode;

// Enter or Esc typed: no button is the default or the cancel button, so the
// boxes that would beep at them take them instead.
bool IsEnterOrEscCharacter(const MSG& message);

class Control {
 public:
  using Event = std::function<void(Control& sender)>;

  explicit Control(std::string name);
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  virtual ~Control();

  const std::string& Name() const { return name_; }
  HWND Handle() const { return handle_; }
  Control* Parent() const { return parent_; }
  const std::vector<Control*>& Children() const { return children_; }
  Form& OwnerForm() const;

  Align GetAlign() const { return align_; }
  bool Visible() const { return visible_; }
  // Shows or hides the control; its parent lays its children out again, so a
  // hidden control takes no room.
  void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  int TabOrder() const { return tabOrder_; }
  bool TabStop() const { return tabStop_; }
  // Visible with all its parents, enabled, and a window of its own.
  bool CanFocus() const;
  void SetFocus();
  bool Focused() const;

  // Where the control is, in device pixels relative to its parent's client
  // area, as last laid out.
  Rect BoundsRect() const { return bounds_; }
  // The design rectangle (96 dpi). Width and height are what the docking keeps.
  const DesignRect& DesignBounds() const { return design_; }
  void SetDesignWidth(double width96);
  void SetDesignHeight(double height96);

  const FontSpec& Font() const { return font_; }
  Color BackgroundColor() const { return color_; }

  // The caption or text.
  virtual std::u16string Text() const;
  virtual void SetText(std::u16string_view text);

  Event OnClick;
  Event OnDblClick;

  // --- used by the form and the layout ---
  static Control* FromHandle(HWND window);
  void AddChild(Control& child);
  // Reads the properties common to all controls, then LoadProperties.
  void Load(const LayoutNode& node, Form& form);
  void InheritStyle(const FontSpec& parentFont, Color parentColor);
  // Creates the window (and its children's), laid out later.
  void CreateHandle(HWND parentWindow);
  // Lays the children out inside the client area and applies the rectangles.
  void Realign();
  void ApplyBounds(Rect bounds);
  // The resolution changed: fonts are made again and texts measured again.
  virtual void ApplyDpi();
  // Device size along the docked axis as the docking keeps it.
  virtual int FixedWidth() const;
  virtual int FixedHeight() const;
  // The client area in device pixels, and the part of it the children share.
  virtual Rect ClientArea() const;
  virtual Rect DockArea(Rect client) const { return client; }
  std::vector<std::size_t> DockOrderOfChildren() const { return dockOrder_; }
  void ComputeDockOrder();

  // Notifications that the control's window sent to its parent.
  virtual LRESULT OnCommand(WORD code);
  virtual LRESULT OnNotify(const NMHDR& header);
  // WM_CTLCOLOR*: a brush, or null for the default.
  virtual HBRUSH OnControlColor(HDC dc);

 protected:
  virtual void LoadProperties(const LayoutNode& node, Form& form);
  // The colour of this kind of control when the layout names none; nullopt:
  // the parent's.
  virtual std::optional<Color> DefaultColor() const;
  // Whether this kind of control takes the focus with Tab unless the layout
  // says otherwise.
  virtual bool DefaultTabStop() const { return false; }

 public:
  // Called when Tab has moved the focus here.
  virtual void OnTabbedInto() {}
  // A key message for this control (it has the focus or the mouse capture)
  // before it is translated and dispatched: true when the control has used
  // it up. Each kind of control says here which keys it keeps from the
  // system's own handling; the default keeps none.
  virtual bool PreTranslateKey(const MSG& message);

 protected:
  // Makes the window of this control as a child of parentWindow.
  virtual HWND CreateWindowFor(HWND parentWindow) = 0;
  // Messages of windows of our own classes, and of subclassed system controls.
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT DefaultMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Fills the client area with the control's colour; returns the area.
  RECT FillBackground(HDC dc) const;
  // The styles every child control's window has: a child, clipped by its
  // siblings, visible and enabled as the control is.
  DWORD ChildStyle() const;
  // Messages a parent passes on to the child that sent them.
  LRESULT RouteToChild(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  void Raise(const Event& event);
  int Dpi() const;
  HFONT FontHandle() const { return fontHandle_.get(); }

  // For system window classes: created by CreateWindowExW, then attached and
  // subclassed so that destruction and chosen messages reach the wrapper.
  HWND CreateSystemWindow(const wchar_t* windowClass, DWORD style, DWORD exStyle, HWND parentWindow,
                          const std::u16string& text);
  // Window class of our own, registered once, with this wrapper's procedure.
  HWND CreateOwnWindow(const wchar_t* windowClass, DWORD style, DWORD exStyle, HWND parentWindow, HCURSOR cursor,
                       UINT classStyle);

  static LRESULT CALLBACK OwnWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                       DWORD_PTR data);

  std::u16string text_;
  bool visible_ = true;
  bool enabled_ = true;
  bool tabStop_ = false;
  bool subclassed_ = false;

 private:
  void Attach(HWND window);
  void Detach();

  std::string name_;
  Control* parent_ = nullptr;
  Form* form_ = nullptr;
  std::vector<Control*> children_;
  std::vector<std::size_t> dockOrder_;
  HWND handle_ = nullptr;
  Align align_ = Align::None;
  DesignRect design_;
  Rect bounds_;
  int tabOrder_ = -1;
  FontOverrides fontOverrides_;
  std::optional<Color> ownColor_;
  FontSpec font_;
  Color color_ = Color::System(COLOR_BTNFACE);
  UniqueFont fontHandle_;
};

}  // namespace lorvane::forms

/*
 * Adds a read-only state and tab behaviour to Control for single-line text entry.
 */
#pragma once
// A single-line edit box.
#include "forms/Control.h"

namespace lorvane::forms {

class Edit : public Control {
 public:
  using Control::Control;
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  void Clear() { SetText(u""); }
  void SelectAll();
  // Form::SelectNext calls this after moving the focus, so an editable box is ready to be
  // overtyped; Form::FocusFirst does not call it.
  void OnTabbedInto() override { SelectAll(); }
  bool PreTranslateKey(const MSG& message) override { return IsEnterOrEscCharacter(message); }

 protected:
  void LoadProperties(const LayoutNode& node, Form& form) override;
  HWND CreateWindowFor(HWND parentWindow) override;
  HBRUSH OnControlColor(HDC dc) override;
  std::optional<Color> DefaultColor() const override;
  bool DefaultTabStop() const override { return true; }

 private:
  bool readOnly_ = false;
};

}  // namespace lorvane::forms

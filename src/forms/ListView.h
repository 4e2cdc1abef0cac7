#pragma once
// A list view in list mode: item captions top to bottom, continued in further
// columns to the right; no icons, no column headers, captions that cannot be
// edited, one item selected at most. A click and a double-click raise OnClick
// and OnDblClick.
#include <cstddef>
#include <optional>
#include <string>

#include "forms/Control.h"

namespace lorvane::forms {

class ListView : public Control {
 public:
  using Control::Control;

  void Clear();
  // Appends an item with its caption; returns its index.
  std::size_t Add(std::u16string_view caption);
  std::size_t Count() const;
  std::u16string Caption(std::size_t index) const;
  std::size_t SelectedCount() const;
  std::optional<std::size_t> Selected() const;
  void Select(std::size_t index);
  // The item's rectangle in the control's client coordinates.
  RECT ItemRect(std::size_t index) const;

 protected:
  HWND CreateWindowFor(HWND parentWindow) override;
  LRESULT OnNotify(const NMHDR& header) override;
  std::optional<Color> DefaultColor() const override;
  bool DefaultTabStop() const override { return true; }
};

}  // namespace lorvane::forms

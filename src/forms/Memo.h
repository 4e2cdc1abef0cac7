#pragma once
// The multi-line text pane: a read-only edit control with both scroll bars,
// its text limit lifted so that listings of millions of lines fit, and a
// vertical thumb that stays right beyond 65,535 lines.
#include <cstddef>
#include <string>

#include "forms/Control.h"

namespace lorvane::forms {

class Memo : public Control {
 public:
  using Control::Control;

  // Replaces the whole text in one assignment; every line break (CR LF, a
  // lone CR or a lone LF) becomes CR LF. std::runtime_error "Text exceeds
  // memo capacity" when the control refuses it.
  void SetText(std::u16string_view text) override;
  std::u16string Text() const override;
  void Clear();

  // Lines, not counting an empty last line (the one after a final line break
  // or the single line of an empty pane).
  std::size_t LineCount() const;
  // 0-based line that holds the 0-based character position (EM_LINEFROMCHAR).
  std::size_t LineFromChar(std::size_t position) const;
  // Selects [start, start + length) with the caret at the end and scrolls it
  // into view.
  void Select(std::size_t start, std::size_t length);
  // Current selection as start and end positions.
  std::pair<std::size_t, std::size_t> Selection() const;
  std::size_t FirstVisibleLine() const;

  // With the horizontal scroll bar the pane never wraps, whatever this says;
  // the setting is kept for those who ask.
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool wrap) { wordWrap_ = wrap; }
  bool ReadOnly() const { return readOnly_; }
  // A read-only pane takes Enter and Esc without a beep.
  bool PreTranslateKey(const MSG& message) override { return readOnly_ && IsEnterOrEscCharacter(message); }

 protected:
  void LoadProperties(const LayoutNode& node, Form& form) override;
  HWND CreateWindowFor(HWND parentWindow) override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  HBRUSH OnControlColor(HDC dc) override;
  std::optional<Color> DefaultColor() const override;
  bool DefaultTabStop() const override { return true; }

 private:
  bool readOnly_ = false;
  bool wordWrap_ = true;
  bool scrollBars_ = true;
};

// CR LF for every line break of text.
std::u16string NormalizeLineBreaks(std::u16string_view text);

}  // namespace lorvane::forms

#pragma once
// Line breaking for wrapped labels. Where a line may end comes from the
// system's Unicode line breaking (Uniscribe's ScriptBreak): at blanks as in
// any Latin text, also between two ideographs, since Chinese and Japanese
// text has no blanks, and never before a closing mark (，。！ and the like).
// Blanks at the end of a line hang past its edge. A run that has no break
// and does not fit is cut between characters.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane::forms {

// breaks[i] is true when a line may end before text[i] (never at 0).
std::vector<bool> LineBreakOpportunities(std::u16string_view text);

// measure(text) gives the width of a piece of text in pixels.
std::vector<std::u16string> WrapText(std::u16string_view text, int width,
                                     const std::function<int(std::u16string_view)>& measure);

}  // namespace lorvane::forms

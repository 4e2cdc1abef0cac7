#pragma once
// Line breaking for wrapped labels: at blanks as in any Latin text, and also
// between two ideographs, since Chinese and Japanese text has no blanks. A
// closing mark (，。！ and the like) never starts a line. A run that has no
// break and does not fit is cut between characters.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane::forms {

// measure(text) gives the width of a piece of text in pixels.
std::vector<std::u16string> WrapText(std::u16string_view text, int width,
                                     const std::function<int(std::u16string_view)>& measure);

}  // namespace lorvane::forms

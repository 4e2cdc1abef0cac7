#pragma once
// The title every message box of the program bears when the program sets
// none of its own: the executable's file name without its folder, cut at its
// first full stop, with every character after the first in lower case.
#include <functional>
#include <string>
#include <string_view>

namespace lorvane {

// Lower-cases a whole text as the system does (its tables, not ours).
using LowerCaseFn = std::function<std::u16string(std::u16string_view)>;

// modulePath is the executable's path as the system reports it; both "\" and
// "/" end a folder name. The first character is a whole code point: a
// surrogate pair stays together.
std::u16string ApplicationTitleFromPath(std::u16string_view modulePath, const LowerCaseFn& toLower);

}  // namespace lorvane

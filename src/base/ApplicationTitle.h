#pragma once
// The title every message box of the program bears when the program sets
// none of its own: the executable's file name without its folder, cut at its
// first full stop, with every character after the first in lower case.
#include <string>
#include <string_view>

namespace lorvane {

// modulePath is the executable's path as the system reports it; both "\" and
// "/" end a folder name.
std::u16string ApplicationTitleFromPath(std::u16string_view modulePath);

// The simple (one unit to one unit) lower-case form of c in the scripts file
// names are commonly written in: Latin, Greek and Cyrillic. Other characters,
// surrogates included, come back unchanged.
char16_t ToLowerSimple(char16_t c);

}  // namespace lorvane

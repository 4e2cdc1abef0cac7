#pragma once
// Stand-in until the platform's own derivation is at hand.
#include <string>

namespace lorvane::forms {
std::u16string ApplicationTitle();
}

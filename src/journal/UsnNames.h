#pragma once
// The change journal's bit sets, named as Windows' headers name them.
#include <span>

#include "base/FlagNames.h"

namespace lorvane::journal {

// USN_REASON_* without the prefix.
std::span<const FlagName> UsnReasonNames();

// USN_SOURCE_* without the prefix.
std::span<const FlagName> UsnSourceNames();

}  // namespace lorvane::journal

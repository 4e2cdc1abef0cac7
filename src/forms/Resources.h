#pragma once
// Data resources (RCDATA) of the running executable.
#include <span>
#include <string>

#include "forms/Win32.h"

namespace lorvane::forms {

// The bytes of an RCDATA resource; empty when there is none of that name.
std::span<const std::byte> FindDataResource(const wchar_t* name);
// The same as text; std::runtime_error naming the resource when it is missing.
std::string LoadResourceText(const wchar_t* name);

}  // namespace lorvane::forms

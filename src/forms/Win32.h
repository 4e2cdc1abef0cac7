#pragma once
// The Windows headers as the form layer uses them, and the small bridges
// between the UTF-16 strings of the project and the wide-character API.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>
#include <string_view>

namespace lorvane::forms {

inline const wchar_t* Wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
inline const wchar_t* WideData(std::u16string_view s) { return reinterpret_cast<const wchar_t*>(s.data()); }

// The text of any window, read in one piece.
std::u16string WindowText(HWND window);

// A procedure of a DLL that may be missing on older systems.
template <class Fn>
Fn SystemProcedure(const wchar_t* module, const char* name) {
  HMODULE m = GetModuleHandleW(module);
  if (m == nullptr) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(m, name)));
}

}  // namespace lorvane::forms

/*
 * Looks up raw data built into the executable and hands it out as a view or as a copied string.
 */
#include "forms/Resources.h"

#include <stdexcept>

#include "base/Utf.h"

namespace lorvane::forms {

std::span<const std::byte> FindDataResource(const wchar_t* name) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC info = FindResourceW(module, name, MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (info == nullptr) return {};
  HGLOBAL loaded = LoadResource(module, info);
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr) return {};
  // The view points into the loaded module, so nothing is freed and it stays valid while the
  // program runs.
  return {static_cast<const std::byte*>(data), SizeofResource(module, info)};
}

std::string LoadResourceText(const wchar_t* name) {
  const auto bytes = FindDataResource(name);
  // A resource of zero length also counts as missing here.
  if (bytes.empty()) {
    const std::u16string wide(reinterpret_cast<const char16_t*>(name));
    throw std::runtime_error("The program has no resource " + ToUtf8(wide));
  }
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace lorvane::forms

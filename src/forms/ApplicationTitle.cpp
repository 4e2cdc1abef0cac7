/*
 * Derives a title from the executable's path: C:\Tools\SCAN.v2.exe gives Scan.
 */
#include "forms/ApplicationTitle.h"

#include "forms/Win32.h"

namespace lorvane::forms {

std::u16string ApplicationTitle() {
  std::u16string path(MAX_PATH, u'\0');
  while (true) {
    const DWORD n =
        GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(path.data()), static_cast<DWORD>(path.size()));
    // A full buffer means the path was cut, so the size doubles, 260 to 520; a failed call returns
    // 0 and gives an empty title.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  auto name = path.substr(path.find_last_of(u"\\/:") + 1);
  name = name.substr(0, name.find(u'.'));
  if (name.size() > 1) CharLowerBuffW(reinterpret_cast<wchar_t*>(name.data() + 1), static_cast<DWORD>(name.size() - 1));
  return name;
}

}  // namespace lorvane::forms

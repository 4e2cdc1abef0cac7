/*
 * Turns a module path into a title by cutting and recasing: C:\Tools\MYSCAN.v2.exe gives Myscan.
 */
#include "base/ApplicationTitle.h"

namespace lorvane {

std::u16string ApplicationTitleFromPath(std::u16string_view modulePath, const LowerCaseFn& toLower) {
  const std::size_t folderEnd = modulePath.find_last_of(u"\\/");
  std::u16string_view name = folderEnd == std::u16string_view::npos ? modulePath : modulePath.substr(folderEnd + 1);
  // Without a full stop the whole name stays; a name that starts with one becomes empty and gives
  // an empty title.
  name = name.substr(0, name.find(u'.'));
  if (name.empty()) {
    return {};
  }
  const bool pair =
      name.size() >= 2 && name[0] >= 0xD800 && name[0] <= 0xDBFF && name[1] >= 0xDC00 && name[1] <= 0xDFFF;
  const std::size_t first = pair ? 2 : 1;
  std::u16string title(name.substr(0, first));
  title += toLower(name.substr(first));
  return title;
}

}  // namespace lorvane

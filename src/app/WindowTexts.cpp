/*
 * Composes the main window's label texts and listing path, and finds the search text, from plain
 * values alone, with no control or system call.
 */
#include "app/WindowTexts.h"

namespace lorvane::app {
namespace {

std::u16string Decimal(std::size_t number) {
  const std::string digits = std::to_string(number);
  return {digits.begin(), digits.end()};
}

}  // namespace

std::u16string CountLabelText(char16_t driveLetter, std::size_t lines) {
  std::u16string text(8, u' ');
  text.push_back(driveLetter);
  text.append(u": 驱动器的文件数量为：");
  text.append(Decimal(lines));
  return text;
}

std::u16string LocatedLineText(std::u16string_view searchText, std::size_t lineNumber) {
  std::u16string text(searchText);
  text.append(u"   定位于: ");
  text.append(Decimal(lineNumber));
  text.append(u"  行");
  return text;
}

std::u16string ListingFilePath(std::u16string_view executablePath, char16_t driveLetter) {
  const std::size_t cut = executablePath.find_last_of(u"\\:");
  std::u16string path(cut == std::u16string_view::npos ? std::u16string_view{} : executablePath.substr(0, cut + 1));
  path.push_back(driveLetter);
  path.append(u"_drive.txt");
  return path;
}

std::size_t FindFirst(std::u16string_view text, std::u16string_view searchText) {
  if (searchText.empty()) {
    return 0;
  }
  // Shifted by one so that 0 is free to mean "absent": a match at index 0 returns 1.
  const std::size_t at = text.find(searchText);
  return at == std::u16string_view::npos ? 0 : at + 1;
}

}  // namespace lorvane::app

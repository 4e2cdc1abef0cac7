#include "base/ApplicationTitle.h"

namespace lorvane {
namespace {

constexpr bool InRange(char16_t c, char16_t first, char16_t last) { return c >= first && c <= last; }

constexpr char16_t Offset(char16_t c, int by) { return static_cast<char16_t>(c + by); }

}  // namespace

char16_t ToLowerSimple(char16_t c) {
  if (InRange(c, u'A', u'Z')) {
    return Offset(c, 0x20);
  }
  if (c < 0xC0) {
    return c;
  }
  // Latin-1: À to Þ, less the multiplication sign.
  if (InRange(c, 0xC0, 0xDE) && c != 0xD7) {
    return Offset(c, 0x20);
  }
  // Latin Extended-A pairs capital and small letters side by side; the pairs
  // start on even code points except in 0139..0148 and 0179..017E.
  // Capital I with a dot has no one-unit small form the system agrees on.
  if (c == 0x130) {
    return c;
  }
  if (InRange(c, 0x100, 0x137) || InRange(c, 0x14A, 0x177)) {
    return (c % 2 == 0) ? Offset(c, 1) : c;
  }
  if (InRange(c, 0x139, 0x148) || InRange(c, 0x179, 0x17E)) {
    return (c % 2 == 1) ? Offset(c, 1) : c;
  }
  if (c == 0x178) {
    return 0xFF;
  }
  // Greek capitals Α to Ω (03A2 is unassigned) and the accented ones.
  if (InRange(c, 0x391, 0x3AB) && c != 0x3A2) {
    return Offset(c, 0x20);
  }
  if (c == 0x386) {
    return 0x3AC;
  }
  if (InRange(c, 0x388, 0x38A)) {
    return Offset(c, 0x25);
  }
  if (c == 0x38C) {
    return 0x3CC;
  }
  if (c == 0x38E || c == 0x38F) {
    return Offset(c, 0x3F);
  }
  // Cyrillic: Ѐ to Џ, then А to Я.
  if (InRange(c, 0x400, 0x40F)) {
    return Offset(c, 0x50);
  }
  if (InRange(c, 0x410, 0x42F)) {
    return Offset(c, 0x20);
  }
  // Fullwidth Latin capitals.
  if (InRange(c, 0xFF21, 0xFF3A)) {
    return Offset(c, 0x20);
  }
  return c;
}

std::u16string ApplicationTitleFromPath(std::u16string_view modulePath) {
  const std::size_t folderEnd = modulePath.find_last_of(u"\\/");
  std::u16string_view name = folderEnd == std::u16string_view::npos ? modulePath : modulePath.substr(folderEnd + 1);
  name = name.substr(0, name.find(u'.'));
  std::u16string title(name);
  for (std::size_t i = 1; i < title.size(); ++i) {
    title[i] = ToLowerSimple(title[i]);
  }
  return title;
}

}  // namespace lorvane

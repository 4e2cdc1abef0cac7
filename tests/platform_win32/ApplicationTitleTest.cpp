#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/ApplicationTitle.h"
#include "base/Utf.h"
#include "platform/win32/ExecutablePath.h"

namespace lorvane {
namespace {

TEST(ApplicationTitle, DerivedFromTheExecutablesName) {
  struct Case {
    std::u16string path;
    std::u16string title;
  };
  const Case cases[] = {
      {u"C:\\Program Files\\Lorvane\\Lorvane.exe", u"Lorvane"},
      {u"C:\\Tools\\LORVANE.EXE", u"Lorvane"},
      {u"C:\\Tools\\lorvane.exe", u"lorvane"},
      {u"D:\\a.b\\Scan.Tool.v2.exe", u"Scan"},    // cut at the file name's first full stop, not the folder's
      {u"D:\\dir\\NoExtension", u"Noextension"},  // no full stop: the whole name
      {u"D:\\dir\\.hidden.exe", u""},             // a leading full stop leaves nothing
      {u"\\\\?\\C:\\Very\\Long\\MyApp.exe", u"Myapp"},
      {u"\\\\server\\share\\Tool.exe", u"Tool"},
      {u"relative/Unix/Style.EXE", u"Style"},
      {u"JustAName.exe", u"Justaname"},
      {u"", u""},
      {u"C:\\dir\\", u""},
      {u"C:\\dir\\ÉCOLE.exe", u"École"},                // Latin-1
      {u"C:\\dir\\ŁÓDŹ.exe", u"Łódź"},                  // Latin Extended-A
      {u"C:\\dir\\ΑΘΗΝΑ.exe", u"Αθηνα"},                // Greek
      {u"C:\\dir\\МОСКВА.exe", u"Москва"},              // Cyrillic
      {u"C:\\dir\\澄溪Search.exe", u"澄溪search"},      // no case: unchanged
      {u"C:\\dir\\ＡＢＣ.exe", u"Ａｂｃ"},              // full-width Latin
      {u"C:\\dir\\A\U0001F600B.exe", u"A\U0001F600b"},  // a surrogate pair passes through
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToUtf8(ApplicationTitleFromPath(c.path)), ToUtf8(c.title)) << ToUtf8(c.path);
  }
}

// The system lower-cases titles with its own tables; ours must agree with
// them for every character it claims to know.
TEST(ApplicationTitle, LowerCaseAgreesWithTheSystem) {
  const std::pair<char16_t, char16_t> ranges[] = {
      {0x0020, 0x024F}, {0x0370, 0x03FF}, {0x0400, 0x045F}, {0xFF01, 0xFF5E}};
  for (const auto& [first, last] : ranges) {
    for (char32_t c = first; c <= last; ++c) {
      wchar_t system[2] = {static_cast<wchar_t>(c), L'\0'};
      ::CharLowerBuffW(system, 1);
      const char16_t ours = ToLowerSimple(static_cast<char16_t>(c));
      if (ours != static_cast<char16_t>(c)) {
        EXPECT_EQ(static_cast<unsigned>(ours), static_cast<unsigned>(system[0]))
            << "U+" << std::hex << static_cast<unsigned>(c);
      }
    }
  }
}

TEST(ApplicationTitle, OfThisProgram) { EXPECT_EQ(ToUtf8(win32::ApplicationTitle()), "platform_win32_tests"); }

}  // namespace
}  // namespace lorvane

#include <gtest/gtest.h>
#include <windows.h>

#include <initializer_list>
#include <string>

#include "base/ApplicationTitle.h"
#include "base/Utf.h"
#include "platform/win32/ExecutablePath.h"
#include "platform/win32/SystemLowerCase.h"

namespace lorvane {
namespace {

struct TitleCase {
  std::u16string path;
  std::u16string title;
};

void ExpectTitles(std::initializer_list<TitleCase> cases) {
  for (const TitleCase& c : cases) {
    EXPECT_EQ(ToUtf8(ApplicationTitleFromPath(c.path, win32::SystemLowerCase)), ToUtf8(c.title)) << ToUtf8(c.path);
  }
}

TEST(ApplicationTitle, DerivedFromTheExecutablesName) {
  ExpectTitles({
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
      {u"X.exe", u"X"},
      {u"", u""},
      {u"C:\\dir\\", u""},
  });
}

// The lower case is the system's, in every script it knows one for.
TEST(ApplicationTitle, LowerCaseComesFromTheSystem) {
  ExpectTitles({
      {u"C:\\dir\\ÉCOLE.exe", u"École"},                                        // Latin-1
      {u"C:\\dir\\ŁÓDŹ.exe", u"Łódź"},                                          // Latin Extended-A
      {u"C:\\dir\\BUCUREȘTI-AZƏRBAYCAN-ǄEP.exe", u"București-azərbaycan-ǆep"},  // Latin Extended-B
      {u"C:\\dir\\TIẾNG VIỆT.exe", u"Tiếng việt"},                        // Vietnamese (Latin Extended Additional)
      {u"C:\\dir\\МОСКВА.exe", u"Москва"},                                // Cyrillic
      {u"C:\\dir\\ҚАЗАҚ-ҐАҐА-ӘӨҮ.exe", u"Қазақ-ґаґа-әөү"},                // Cyrillic beyond U+042F
      {u"C:\\dir\\ՀԱՅԱՍՏԱՆ.exe", u"Հայաստան"},                            // Armenian
      {u"C:\\dir\\ႠႡႢ.exe", u"Ⴀⴁⴂ"},                                      // Georgian
      {u"C:\\dir\\ΑΘΉΝΑ-ΆΈΊΌΎΏ.exe", u"Αθήνα-άέίόύώ"},                    // Greek with tonos
      {u"C:\\dir\\ＡＢＣ.exe", u"Ａｂｃ"},                                // full-width Latin
      {u"C:\\dir\\澄溪Search.exe", u"澄溪search"},                        // no case: unchanged
      {u"C:\\dir\\A\U0001F600B.exe", u"A\U0001F600b"},                    // a surrogate pair passes through
      {u"C:\\dir\\A\U00010400B.exe", u"A\U00010428b"},                    // Deseret: a pair with a lower case
      {u"C:\\dir\\\U00010400\U00010401B.exe", u"\U00010400\U00010429b"},  // a first character of two units
      {u"C:\\dir\\ñANDÚ.exe", u"ñandú"},                                  // a lower-case first character stays
  });
}

TEST(ApplicationTitle, OfThisProgram) { EXPECT_EQ(ToUtf8(win32::ApplicationTitle()), "platform_win32_tests"); }

}  // namespace
}  // namespace lorvane

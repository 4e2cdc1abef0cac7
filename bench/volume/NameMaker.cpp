/*
 * Builds random UTF-16 file and folder names from fixed word lists, with a flavour choosing the
 * pattern. Folder and File first hand a small share of names to Foreign, then draw one roll whose
 * cut points pick a pattern, which Words, Version, Hex and the lists fill in. All draws come from
 * the one Random the maker holds by reference, so adding or removing a draw, or resizing a list,
 * shifts the names made afterwards from the same seed. Nothing remembers earlier names, so a
 * caller must expect duplicates.
 */
#include "NameMaker.h"

#include <array>
#include <span>
#include <string_view>

namespace lorvane::bench {
namespace {

using WordList = std::span<const std::u16string_view>;

constexpr auto kWords = std::to_array<std::u16string_view>(
    {u"microsoft", u"windows",     u"system",     u"config",    u"update",   u"setup",    u"driver",    u"runtime",
     u"service",   u"shell",       u"network",    u"security",  u"cache",    u"data",     u"resources", u"assets",
     u"program",   u"settings",    u"profile",    u"backup",    u"report",   u"invoice",  u"project",   u"photos",
     u"music",     u"video",       u"document",   u"library",   u"plugin",   u"module",   u"package",   u"framework",
     u"core",      u"common",      u"shared",     u"local",     u"media",    u"graphics", u"audio",     u"input",
     u"locale",    u"font",        u"theme",      u"icon",      u"help",     u"manual",   u"readme",    u"license",
     u"install",   u"log",         u"debug",      u"trace",     u"index",    u"search",   u"store",     u"mail",
     u"calendar",  u"contacts",    u"browser",    u"office",    u"editor",   u"player",   u"viewer",    u"client",
     u"server",    u"agent",       u"helper",     u"monitor",   u"manager",  u"provider", u"handler",   u"adapter",
     u"bridge",    u"device",      u"storage",    u"memory",    u"display",  u"print",    u"scan",      u"camera",
     u"sensor",    u"power",       u"battery",    u"bluetooth", u"wireless", u"ethernet", u"firewall",  u"defender",
     u"telemetry", u"diagnostics", u"feedback",   u"speech",    u"language", u"keyboard", u"mouse",     u"touch",
     u"pen",       u"gaming",      u"xbox",       u"edge",      u"cortana",  u"onedrive", u"teams",     u"outlook",
     u"excel",     u"word",        u"notes",      u"sticky",    u"paint",    u"photo",    u"clip",      u"snip",
     u"terminal",  u"console",     u"powershell", u"dotnet",    u"native",   u"managed",  u"interop",   u"bootstrap",
     u"loader",    u"launcher"});

constexpr auto kSystemParts =
    std::to_array<std::u16string_view>({u"api", u"ms", u"win", u"core", u"crt", u"ext", u"l1", u"l2", u"1", u"0",
                                        u"svc", u"host", u"ui", u"res", u"prov", u"mgr", u"srv", u"cpl"});

// Picks are uniform over entries, so a repeated entry is a weight: .dll fills 3 of the 14 places
// and comes up about 21% of the time, .mui 2 of 14.
constexpr auto kSystemExtensions =
    std::to_array<std::u16string_view>({u".dll", u".dll", u".dll", u".exe", u".sys", u".mui", u".mui", u".cat", u".inf",
                                        u".manifest", u".xml", u".dat", u".ini", u".cpl"});

constexpr auto kExtensions = std::to_array<std::u16string_view>(
    {u".txt", u".log", u".xml", u".json", u".png",  u".jpg", u".ini", u".dat", u".dll",  u".exe",
     u".js",  u".py",  u".pdf", u".docx", u".xlsx", u".mp3", u".lnk", u".tmp", u".html", u".css",
     u".svg", u".ico", u".db",  u".bin",  u".cfg",  u".md",  u".zip", u".ttf", u".pak",  u".mp4"});

// Foreign takes file extensions from here too, whatever the flavour. With two of the 14 places,
// .jpg is drawn once in seven.
constexpr auto kDocumentExtensions =
    std::to_array<std::u16string_view>({u".docx", u".pdf", u".jpg", u".jpg", u".png", u".xlsx", u".txt", u".mp3",
                                        u".mp4", u".pptx", u".zip", u".heic", u".odt", u".csv"});

constexpr auto kPackageNames = std::to_array<std::u16string_view>(
    {u"node_modules", u"src", u"lib", u"dist", u"build", u"test", u"internal", u"vendor", u"packages", u"esm", u"cjs",
     u"types", u"utils", u"components", u"helpers", u"fixtures"});

constexpr auto kAccented = std::to_array<std::u16string_view>(
    {u"Données", u"Résumé", u"Übersicht", u"Français", u"Größe", u"Año", u"Español", u"café", u"naïve", u"Ñandú",
     u"Prüfung", u"Société", u"Zürich", u"Málaga", u"Ærø", u"Łódź"});

constexpr auto kChinese = std::to_array<std::u16string_view>({u"文档", u"图片", u"新建文件夹", u"下载", u"音乐",
                                                              u"视频", u"桌面", u"报告", u"项目", u"备份", u"照片",
                                                              u"工作", u"会议记录", u"财务报表", u"旅行", u"学习资料"});

// Entries differ in UTF-16 length: 📁 is a surrogate pair, ✨ a single unit. Copy an entry whole,
// never by its first char16_t.
constexpr auto kEmoji =
    std::to_array<std::u16string_view>({u"📁", u"🎵", u"📷", u"😀", u"🚀", u"✨", u"🎉", u"📝", u"🌍", u"❤️"});

// The list must not be empty, since Pick takes a remainder by its size. Returning an owned string
// lets callers append to the result.
std::u16string Any(Random& random, WordList words) { return std::u16string(random.Pick(words)); }

// Changes only a leading ASCII a to z, by its distance from 'a': "data" becomes "Data". Other
// first characters, and an empty word, come back as they were.
std::u16string Capitalised(std::u16string_view word) {
  std::u16string text(word);
  if (!text.empty() && text[0] >= u'a' && text[0] <= u'z') {
    text[0] = static_cast<char16_t>(text[0] - u'a' + u'A');
  }
  return text;
}

}  // namespace

// Words are drawn independently, so one may repeat within a name. A separator of u'\0' means none:
// two words give "DataCache" with capitals, or "data-cache" with u'-' and no capitals. A count of
// 0 gives an empty string.
std::u16string NameMaker::Words(std::size_t count, char16_t separator, bool capitalise) {
  std::u16string text;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0 && separator != u'\0') {
      text.push_back(separator);
    }
    const std::u16string word = Any(random_, kWords);
    text += capitalise ? Capitalised(word) : std::u16string(word);
  }
  return text;
}

// The bounds are exclusive, so the parts run 0-19, 0-9 and 0-29999, and half the time a fourth of
// 0-1999 follows: "10.0.19041" or "10.0.19041.1".
std::u16string NameMaker::Version() {
  std::u16string text;
  const auto number = [&](std::uint64_t high) {
    // to_string yields ASCII digits only, so widening each char gives the same character in
    // UTF-16.
    for (const char c : std::to_string(random_.Below(high))) {
      text.push_back(static_cast<char16_t>(c));
    }
  };
  number(20);
  text.push_back(u'.');
  number(10);
  text.push_back(u'.');
  number(30000);
  if (random_.Chance(0.5)) {
    text.push_back(u'.');
    number(2000);
  }
  return text;
}

// One draw per digit, so the length is not bound to an integer's width and leading zeros are kept,
// as in "00af".
std::u16string NameMaker::Hex(std::size_t digits) {
  static constexpr std::u16string_view kDigits = u"0123456789abcdef";
  std::u16string text;
  for (std::size_t i = 0; i < digits; ++i) {
    text.push_back(kDigits[random_.Below(16)]);
  }
  return text;
}

// The cuts are cumulative: 45% accented, 35% Chinese, the remaining 20% emoji. A folder and a file
// differ only in the extension added at the end.
std::u16string NameMaker::Foreign(bool file) {
  std::u16string text;
  const double roll = random_.Unit();
  if (roll < 0.45) {
    text = Any(random_, kAccented);
    text += random_.Chance(0.5) ? u" " : u"_";
    text += Words(1, u'\0', true);
  } else if (roll < 0.8) {
    text = Any(random_, kChinese);
    if (random_.Chance(0.5)) {
      text += Any(random_, kChinese);
    }
    if (random_.Chance(0.4)) {
      // The sum is cast as a whole: a draw of 3 gives u'1' + 3, hence " (4)". Below(9) keeps it a
      // single digit from 1 to 9.
      text += u" (" + std::u16string(1, static_cast<char16_t>(u'1' + random_.Below(9))) + u")";
    }
  } else {
    text = Any(random_, kEmoji) + u" " + Words(random_.Between(1, 2), u' ', true);
  }
  if (file) {
    text += Any(random_, kDocumentExtensions);
  }
  return text;
}

std::u16string NameMaker::Folder(Flavour flavour) {
  const double foreign = flavour == Flavour::kDocuments ? 0.12 : 0.02;
  if (random_.Chance(foreign)) {
    return Foreign(false);
  }
  // Drawn before the switch even though the side-by-side case ignores it; moving it into the cases
  // would shift the draws that follow.
  const double roll = random_.Unit();
  switch (flavour) {
    // The longest result is 108 units: 6 for the prefix, 47 for four 11-letter words with hyphens,
    // 15 for the version, 32 hex digits and 8 for the fixed text between. That stays well under
    // the 255 units NtfsWriter accepts.
    case Flavour::kSideBySide:
      // amd64_microsoft-windows-shell-setup_31bf3856ad364e35_10.0.19041.1_none_4f2c0e3f
      return (random_.Chance(0.7) ? u"amd64_" : u"wow64_") + Words(random_.Between(2, 4), u'-', false) + u"_" +
             Hex(16) + u"_" + Version() + u"_none_" + Hex(16);
    case Flavour::kSystem:
      if (roll < 0.25) {
        return u"en-US";
      }
      if (roll < 0.6) {
        return Words(1, u'\0', true);
      }
      return Words(2, u'\0', true);
    case Flavour::kPackages:
      if (roll < 0.5) {
        return Any(random_, kPackageNames);
      }
      return Words(random_.Between(1, 2), u'-', false);
    case Flavour::kDocuments:
      if (roll < 0.5) {
        return Words(random_.Between(1, 3), u' ', true);
      }
      return Words(1, u'\0', true) + u" " + std::u16string(u"20") + Hex(2);
    case Flavour::kGeneric:
      break;
  }
  // Only the generic flavour gets here. Its cumulative cuts give 20% one word, 40% two words, 20%
  // dotted words with a version, 10% GUID shapes and 10% three words.
  if (roll < 0.2) {
    return Words(1, u'\0', true);
  }
  if (roll < 0.6) {
    return Words(2, random_.Chance(0.5) ? u'\0' : u' ', true);
  }
  if (roll < 0.8) {
    return Words(random_.Between(1, 2), u'.', true) + u"." + Version();
  }
  if (roll < 0.9) {
    // Has the shape of a GUID in braces, 38 characters long, but every digit is random, including
    // those that would mark a GUID's version.
    return u"{" + Hex(8) + u"-" + Hex(4) + u"-" + Hex(4) + u"-" + Hex(4) + u"-" + Hex(12) + u"}";
  }
  return Words(3, u'\0', true);
}

std::u16string NameMaker::File(Flavour flavour) {
  const double foreign = flavour == Flavour::kDocuments ? 0.12 : 0.02;
  if (random_.Chance(foreign)) {
    return Foreign(true);
  }
  const double roll = random_.Unit();
  switch (flavour) {
    case Flavour::kSystem:
    case Flavour::kSideBySide:
      if (roll < 0.3) {
        std::u16string text;
        // The count is drawn once, in the initialiser. Each part brings its own hyphen, so the
        // text ends in one and the last word can follow directly: "api-ms-win-" and "cache" and
        // ".dll".
        for (std::uint64_t i = random_.Between(3, 6); i > 0; --i) {
          text += Any(random_, kSystemParts);
          text += u"-";
        }
        return text + Words(1, u'\0', false) + Any(random_, kSystemExtensions);
      }
      return Words(random_.Between(1, 2), u'\0', true) + Any(random_, kSystemExtensions);
    case Flavour::kDocuments:
      if (roll < 0.3) {
        return u"IMG_" + Hex(4) + Any(random_, kDocumentExtensions);
      }
      return Words(random_.Between(1, 3), u' ', true) + Any(random_, kDocumentExtensions);
    case Flavour::kPackages:
      return Words(random_.Between(1, 2), random_.Chance(0.5) ? u'-' : u'.', false) + Any(random_, kExtensions);
    case Flavour::kGeneric:
      break;
  }
  // Generic names again: 10% bare hex of 8 to 40 digits, 40% two joined words, 30% one to three
  // words with underscores, 20% words with a version before the extension.
  if (roll < 0.1) {
    return Hex(random_.Between(8, 40)) + Any(random_, kExtensions);
  }
  if (roll < 0.5) {
    return Words(2, u'\0', true) + Any(random_, kExtensions);
  }
  if (roll < 0.8) {
    return Words(random_.Between(1, 3), u'_', false) + Any(random_, kExtensions);
  }
  return Words(random_.Between(1, 2), u'\0', true) + u"." + Version() + Any(random_, kExtensions);
}

}  // namespace lorvane::bench

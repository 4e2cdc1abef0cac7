#pragma once
// Names that look like those on a Windows system drive: system libraries and
// their resources, long side-by-side component names, program folders, user
// documents. A few per cent carry accented Latin letters, Chinese words or
// emoji (surrogate pairs), as user files on a real drive do.
#include <string>

#include "Random.h"

namespace lorvane::bench {

enum class Flavour {
  kGeneric,     // program and data folders
  kSystem,      // Windows, System32: libraries, resources, drivers
  kSideBySide,  // WinSxS: long component names, one folder per component
  kDocuments,   // a user's files
  kPackages,    // source trees and package folders, some very deep
};

class NameMaker {
 public:
  explicit NameMaker(Random& random) : random_(random) {}

  std::u16string Folder(Flavour flavour);
  std::u16string File(Flavour flavour);

 private:
  std::u16string Words(std::size_t count, char16_t separator, bool capitalise);
  std::u16string Version();
  std::u16string Hex(std::size_t digits);
  std::u16string Foreign(bool file);

  Random& random_;
};

}  // namespace lorvane::bench

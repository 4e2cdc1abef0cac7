#pragma once
// The shape of a Windows system drive, scaled to a number of entries: the
// familiar top folders with their usual shares of the entries, below them
// folders of a handful to thousands of entries whose sizes and depths follow
// heavy-tailed draws, a few very deep package trees, hard links between
// system folders, and files deleted after everything else exists.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "EntrySink.h"
#include "NameMaker.h"
#include "Random.h"

namespace lorvane::bench {

struct ShapeStats {
  std::uint64_t folders = 0;
  std::uint64_t files = 0;
  std::uint64_t links = 0;
  std::uint64_t deleted = 0;
  std::array<std::uint64_t, 128> depths{};       // entries by path depth (a root child is 1)
  std::array<std::uint64_t, 256> nameLengths{};  // names by UTF-16 length
  std::uint64_t accented = 0;
  std::uint64_t chinese = 0;
  std::uint64_t emoji = 0;
  std::vector<std::uint32_t> folderSizes;  // entries directly in each folder
};

struct Part;

class VolumeShape {
 public:
  VolumeShape(std::uint64_t seed, EntrySink& sink) : random_(seed), names_(random_), sink_(sink) {}

  // Makes `entries` live entries (files and folders) under the root, then the
  // hard links, then deletes the doomed files.
  void Make(std::uint64_t entries);

  [[nodiscard]] const ShapeStats& Stats() const noexcept { return stats_; }

 private:
  struct Later {
    RecordNumber file;
    RecordNumber folder;
    std::u16string name;
  };
  class Folder;

  void MakePart(Folder& parent, const Part& part, std::uint64_t budget, unsigned depth);
  void Fill(Folder& folder, std::uint64_t budget, unsigned depth, Flavour flavour, bool wide);
  void Chain(Folder& parent, std::uint64_t budget, unsigned depth, Flavour flavour);
  void AddFile(Folder& folder, unsigned depth, Flavour flavour);
  void Count(std::u16string_view name, unsigned depth);

  Random random_;
  NameMaker names_;
  EntrySink& sink_;
  ShapeStats stats_;
  std::uint64_t chains_ = 0;
  std::vector<RecordNumber> allFolders_;
  std::vector<Later> links_;
  std::vector<Later> doomed_;
};

}  // namespace lorvane::bench

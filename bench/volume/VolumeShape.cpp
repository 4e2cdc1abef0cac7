/*
 * Spreads a fixed budget of entries over a folder tree, making each entry through the sink as it
 * goes. Make walks the table of top folders, MakePart recurses through their listed children, and
 * what a table leaves over goes to Fill, which recurses on random draws and now and then hands a
 * subtree to Chain. A budget counts the entries below a folder and is passed on whole, so the live
 * total comes out exact. Links and deletions are only noted on the way and carried out at the end.
 * Adding or reordering a random draw changes the volume a seed gives.
 */
#include "VolumeShape.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace lorvane::bench {

// Sits outside the unnamed namespace because VolumeShape.h forward-declares it for MakePart.
// Sibling shares may add up to less than 1; the remainder becomes random content of the parent.
struct Part {
  std::u16string_view name;
  double share;  // of the parent's entries
  Flavour flavour;
  bool wide = false;  // one folder with thousands of entries (System32, WinSxS)
  // Views another table, so a child table has to be defined above the one that refers to it.
  std::span<const Part> children = {};
};

namespace {

// No chain starts in a folder this deep or deeper. One begun in a folder at depth 23 can still
// reach depth 45 with its 22 links, and the tree at its end goes deeper.
constexpr unsigned kMaxChainDepth = 24;

// The shares add up to 0.90, so about a tenth of the Windows budget is left for Fill.
constexpr std::array kWindows = {
    Part{u"System32", 0.22, Flavour::kSystem, true},
    Part{u"SysWOW64", 0.10, Flavour::kSystem, true},
    Part{u"WinSxS", 0.35, Flavour::kSideBySide, true},
    Part{u"Microsoft.NET", 0.05, Flavour::kGeneric},
    Part{u"assembly", 0.05, Flavour::kGeneric},
    Part{u"servicing", 0.04, Flavour::kSystem},
    Part{u"SoftwareDistribution", 0.03, Flavour::kGeneric},
    Part{u"INF", 0.02, Flavour::kSystem},
    Part{u"Fonts", 0.01, Flavour::kSystem},
    Part{u"Logs", 0.01, Flavour::kGeneric},
    Part{u"Temp", 0.02, Flavour::kGeneric},
};

constexpr std::array kAppData = {
    Part{u"Local", 0.6, Flavour::kGeneric},
    Part{u"Roaming", 0.3, Flavour::kGeneric, false, {}},
    Part{u"LocalLow", 0.05, Flavour::kGeneric},
};

constexpr std::array kRepos = {
    Part{u"repos", 0.95, Flavour::kPackages},
};

constexpr std::array kUser = {
    Part{u"AppData", 0.6, Flavour::kGeneric, false, kAppData},
    Part{u"Documents", 0.1, Flavour::kDocuments},
    Part{u"Pictures", 0.06, Flavour::kDocuments},
    Part{u"Downloads", 0.06, Flavour::kDocuments},
    Part{u"Desktop", 0.02, Flavour::kDocuments},
    Part{u"Music", 0.03, Flavour::kDocuments},
    Part{u"Videos", 0.02, Flavour::kDocuments},
    Part{u"source", 0.08, Flavour::kPackages, false, kRepos},
};

constexpr std::array kUsers = {
    Part{u"Public", 0.03, Flavour::kDocuments},           Part{u"Default", 0.04, Flavour::kGeneric},
    Part{u"Ann", 0.5, Flavour::kDocuments, false, kUser}, Part{u"Bo", 0.3, Flavour::kDocuments, false, kUser},
    Part{u"Zoë", 0.1, Flavour::kDocuments, false, kUser},
};

constexpr std::array kRoot = {
    Part{u"Windows", 0.36, Flavour::kSystem, false, kWindows},
    Part{u"Program Files", 0.16, Flavour::kGeneric},
    Part{u"Program Files (x86)", 0.07, Flavour::kGeneric},
    Part{u"ProgramData", 0.08, Flavour::kGeneric},
    Part{u"Users", 0.30, Flavour::kDocuments, false, kUsers},
    Part{u"$Recycle.Bin", 0.005, Flavour::kGeneric},
    Part{u"PerfLogs", 0.0005, Flavour::kGeneric},
    Part{u"Recovery", 0.001, Flavour::kGeneric},
    Part{u"Intel", 0.002, Flavour::kGeneric},
};

// Case-insensitive key for ASCII and Latin-1 letters: Windows users cannot
// make two names in one folder that differ only in case.
std::u16string FoldKey(std::u16string_view name) {
  std::u16string key(name);
  for (char16_t& c : key) {
    // 0xD7 is the multiplication sign, which sits among the capitals but has no lower case. The
    // letters lie 0x20 below their small forms: 0xCB becomes 0xEB.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
      c = static_cast<char16_t>(c + 0x20);
    }
  }
  return key;
}

}  // namespace

// One open folder: its record and the names already used in it.
class VolumeShape::Folder {
 public:
  Folder(RecordNumber record) : record_(record) {}
  [[nodiscard]] RecordNumber Record() const noexcept { return record_; }
  // Live direct entries only: hard links and doomed files are not added.
  std::uint32_t entries = 0;

  // The name itself, or with " (2)", " (3)" ... before its extension.
  std::u16string Unique(std::u16string name, bool file) {
    // The set holds folded keys, so "README" collides with "readme", while the returned name keeps
    // its own case.
    if (used_.insert(FoldKey(name)).second) {
      return name;
    }
    // Only files have an extension to keep: file "a.txt" becomes "a (2).txt", but folder "v1.0"
    // becomes "v1.0 (2)". A name whose only dot comes first takes the number at its end.
    std::size_t dot = file ? name.rfind(u'.') : std::u16string::npos;
    if (dot == std::u16string::npos || dot == 0) {
      dot = name.size();
    }
    for (unsigned n = 2;; ++n) {
      std::u16string suffix = u" (";
      for (const char c : std::to_string(n)) {
        suffix.push_back(static_cast<char16_t>(c));
      }
      suffix.push_back(u')');
      std::u16string candidate = name.substr(0, dot) + suffix + name.substr(dot);
      if (used_.insert(FoldKey(candidate)).second) {
        return candidate;
      }
    }
  }

 private:
  RecordNumber record_;
  std::unordered_set<std::u16string> used_;
};

// A name adds at most one to each script counter, however many such letters it holds, but may add
// to several. Depths and lengths beyond the arrays land in the last slot, so depth 130 is counted
// as 127.
void VolumeShape::Count(std::u16string_view name, unsigned depth) {
  ++stats_.depths[std::min<std::size_t>(depth, stats_.depths.size() - 1)];
  ++stats_.nameLengths[std::min<std::size_t>(name.size(), stats_.nameLengths.size() - 1)];
  bool accented = false;
  bool chinese = false;
  bool emoji = false;
  for (const char16_t c : name) {
    accented |= c >= 0xC0 && c < 0x300;
    chinese |= c >= 0x4E00 && c <= 0x9FFF;
    emoji |= (c >= 0xD800 && c <= 0xDFFF) || (c >= 0x2700 && c <= 0x27BF);
  }
  stats_.accented += accented ? 1 : 0;
  stats_.chinese += chinese ? 1 : 0;
  stats_.emoji += emoji ? 1 : 0;
}

void VolumeShape::AddFile(Folder& folder, unsigned depth, Flavour flavour) {
  const std::u16string name = folder.Unique(names_.File(flavour), true);
  const RecordNumber file = sink_.MakeFile(folder.Record(), name);
  ++folder.entries;
  ++stats_.files;
  Count(name, depth);
  // System libraries are hard-linked between the component store and the
  // system folders; elsewhere links are rare.
  const double linkChance = flavour == Flavour::kSystem || flavour == Flavour::kSideBySide ? 0.02 : 0.003;
  // The target is one of the folders made so far; the root is not in that list. The link itself
  // waits until Make has built the whole tree.
  if (!allFolders_.empty() && random_.Chance(linkChance)) {
    links_.push_back({file, allFolders_[random_.Below(allFolders_.size())], name});
  }
  // Temporary files that are gone by the time the volume is listed.
  if (random_.Chance(0.03)) {
    // Made on top of the budget and left out of the counts, as it will not be live at the end. It
    // still needs a unique name, because it exists beside the others until then.
    const std::u16string temp = folder.Unique(u"~$" + name + u".tmp", true);
    doomed_.push_back({sink_.MakeFile(folder.Record(), temp), folder.Record(), temp});
  }
}

// Makes exactly budget entries below the folder, whose own depth is given (0 for the root). Each
// call places at least one entry directly, so the recursion works on ever smaller budgets and ends
// at 0.
void VolumeShape::Fill(Folder& folder, std::uint64_t budget, unsigned depth, Flavour flavour, bool wide) {
  if (budget == 0) {
    return;
  }
  // How many entries the folder holds directly, and how many are folders.
  std::uint64_t direct = 0;
  double folderShare = 0;
  if (wide && flavour == Flavour::kSideBySide) {
    // With a budget of 9000 this gives 1000 direct entries, 970 of them folders, and leaves 8000
    // for the levels below.
    direct = std::clamp<std::uint64_t>(budget / 9, 1, 15000);
    folderShare = 0.97;
  } else if (wide) {
    direct = std::clamp<std::uint64_t>(budget / 16, 1, 4500);
    folderShare = 0.03;
  } else {
    const double roll = random_.Unit();
    if (roll < 0.55) {
      direct = random_.Between(1, 10);
    } else if (roll < 0.83) {
      direct = random_.Between(10, 40);
    } else if (roll < 0.96) {
      direct = random_.Between(40, 250);
    } else if (roll < 0.995) {
      direct = random_.Between(250, 1500);
    } else {
      direct = random_.Between(1500, 5000);
    }
    const double low = flavour == Flavour::kPackages ? 0.15 : 0.05;
    folderShare = low + random_.Unit() * 0.3;
  }
  direct = std::min(direct, budget);
  const std::uint64_t rest = budget - direct;
  auto folders = static_cast<std::uint64_t>(std::llround(static_cast<double>(direct) * folderShare));
  // A large subtree spreads over more folders rather than deeper ones, and no
  // folder is made that would have to stay empty.
  folders = std::max(folders, static_cast<std::uint64_t>(std::sqrt(static_cast<double>(rest)) / 4));
  // The cap of rest / 2 leaves at least two entries for each subfolder once rest is 2 or more.
  folders = std::min({folders, direct, std::max<std::uint64_t>(rest / 2, 1)});
  // Entries left for below need a folder to go into. With direct 1 and rest 10 both estimates
  // round down to 0, and without this the 10 would be lost.
  folders = std::max<std::uint64_t>(folders, rest > 0 ? 1 : 0);

  // Split what lies below among the subfolders, heavy-tailed: most get a
  // little, a few get most of it.
  std::vector<double> weights(folders);
  double total = 0;
  for (double& w : weights) {
    // The exponential keeps weights positive and skews them: a draw of 1 weighs about 3.7, a draw
    // of -1 about 0.27.
    w = std::exp(random_.Normal() * 1.3);
    total += w;
  }
  // Every subfolder first gets a few entries of its own, as empty folders are
  // rare; the rest goes by weight.
  const std::uint64_t floor = folders == 0 ? 0 : std::min<std::uint64_t>(rest / folders, 3);
  std::vector<std::uint64_t> below(folders, floor);
  const std::uint64_t weighted = rest - floor * folders;
  std::uint64_t given = floor * folders;
  std::size_t heaviest = 0;
  for (std::size_t i = 0; i < folders; ++i) {
    const auto extra = static_cast<std::uint64_t>(static_cast<double>(weighted) * weights[i] / total);
    below[i] += extra;
    given += extra;
    if (weights[i] > weights[heaviest]) {
      heaviest = i;
    }
  }
  if (folders > 0) {
    // The cast above rounds every part down; the heaviest folder takes the entries this leaves
    // over, so that below adds up to rest.
    below[heaviest] += rest - given;
  }

  // Files and folders in mixed order, as they were made over time.
  std::vector<std::int64_t> order;
  order.reserve(direct);
  for (std::uint64_t i = 0; i < folders; ++i) {
    order.push_back(static_cast<std::int64_t>(i));
  }
  for (std::uint64_t i = folders; i < direct; ++i) {
    // -1 stands for a file; other values are indexes into below.
    order.push_back(-1);
  }
  for (std::size_t i = order.size(); i > 1; --i) {
    std::swap(order[i - 1], order[random_.Below(i)]);
  }
  const double deepChance = flavour == Flavour::kPackages ? 0.12 : 0.002;
  for (const std::int64_t item : order) {
    if (item < 0) {
      AddFile(folder, depth + 1, flavour);
      continue;
    }
    const std::uint64_t share = below[static_cast<std::size_t>(item)];
    // Every volume gets at least one very deep tree, however small it is.
    const bool firstDeep = chains_ == 0 && flavour == Flavour::kPackages;
    // The first subtree that qualifies under kPackages becomes a chain without a draw; later ones
    // depend on deepChance.
    if (share >= 20 && depth >= 3 && depth < kMaxChainDepth && (firstDeep || random_.Chance(deepChance))) {
      ++chains_;
      // The extra 1 is the subfolder itself, already counted in direct, which the first link of
      // the chain replaces.
      Chain(folder, share + 1, depth + 1, flavour);
      continue;
    }
    const std::u16string name = folder.Unique(names_.Folder(flavour), false);
    Folder child(sink_.MakeFolder(folder.Record(), name));
    ++folder.entries;
    ++stats_.folders;
    Count(name, depth + 1);
    allFolders_.push_back(child.Record());
    // The child must be filled before its size is recorded, and its subfolders are closed before
    // it is.
    Fill(child, share, depth + 1, flavour, false);
    stats_.folderSizes.push_back(child.entries);
    sink_.CloseFolder(child.Record());
  }
}

// A package nested in a package nested in a package: a chain of single
// folders, ending in an ordinary tree with what is left.
void VolumeShape::Chain(Folder& parent, std::uint64_t budget, unsigned depth, Flavour flavour) {
  const std::uint64_t links = std::min<std::uint64_t>(random_.Between(14, 22), budget / 2);
  std::vector<Folder> chain;
  // at points into this vector, so it must not reallocate while links are added.
  chain.reserve(links);
  Folder* at = &parent;
  for (std::uint64_t i = 0; i < links; ++i) {
    const std::u16string name =
        at->Unique(i % 2 == 0 ? std::u16string(u"node_modules") : names_.Folder(Flavour::kPackages), false);
    chain.emplace_back(sink_.MakeFolder(at->Record(), name));
    ++at->entries;
    ++stats_.folders;
    Count(name, static_cast<unsigned>(depth + i));
    allFolders_.push_back(chain.back().Record());
    at = &chain.back();
  }
  // The last link sits at depth + links - 1, and the links have used up their part of the budget.
  Fill(*at, budget - links, static_cast<unsigned>(depth + links - 1), flavour, false);
  // Closes from the innermost link outwards, the same order as in Fill.
  for (std::size_t i = chain.size(); i-- > 0;) {
    stats_.folderSizes.push_back(chain[i].entries);
    sink_.CloseFolder(chain[i].Record());
  }
}

// The budget excludes the part's own folder, which is why callers pass share - 1.
void VolumeShape::MakePart(Folder& parent, const Part& part, std::uint64_t budget, unsigned depth) {
  const std::u16string name = parent.Unique(std::u16string(part.name), false);
  Folder folder(sink_.MakeFolder(parent.Record(), name));
  ++parent.entries;
  ++stats_.folders;
  Count(name, depth);
  allFolders_.push_back(folder.Record());
  std::uint64_t left = budget;
  for (const Part& child : part.children) {
    const auto share = static_cast<std::uint64_t>(static_cast<double>(budget) * child.share);
    // A share of 0 would wrap around in share - 1 below. Skipped shares stay in left and go to
    // Fill.
    if (share == 0 || share > left) {
      continue;
    }
    left -= share;
    MakePart(folder, child, share - 1, depth + 1);
  }
  Fill(folder, left, depth, part.flavour, part.wide);
  stats_.folderSizes.push_back(folder.entries);
  sink_.CloseFolder(folder.Record());
}

void VolumeShape::Make(std::uint64_t entries) {
  Folder root(sink_.Root());
  std::uint64_t left = entries;
  for (const Part& part : kRoot) {
    const auto share =
        std::max<std::uint64_t>(1, static_cast<std::uint64_t>(static_cast<double>(entries) * part.share));
    if (share > left) {
      continue;
    }
    left -= share;
    MakePart(root, part, share - 1, 1);
  }
  Fill(root, left, 0, Flavour::kGeneric, false);

  for (const Later& link : links_) {
    if (link.folder == link.file) {
      continue;
    }
    // Only links the sink reports as made are counted.
    if (sink_.Link(link.file, link.folder, link.name)) {
      ++stats_.links;
    }
  }
  for (const Later& file : doomed_) {
    sink_.Delete(file.file, file.folder, file.name);
    ++stats_.deleted;
  }
}

}  // namespace lorvane::bench

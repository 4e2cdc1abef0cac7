// lorvane-add-journal: copies a volume made by lorvane-make-volume and puts a
// change journal of a given number of records on the copy, about the files
// the volume holds, as a busy system drive's journal tells of them: files
// created, written and closed; files created and deleted again (their
// records since reused or freed, so that only the journal knows them);
// folders renamed, so that the rewind must take paths back.
//
//   lorvane-add-journal --records N --in IMAGE --out IMAGE
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "UsnJournal.h"
#include "ntfs/FileByteSource.h"
#include "ntfs/MftEnumerator.h"
#include "ntfs/Volume.h"

extern char** environ;

namespace lorvane::bench {
namespace {

// Bump whenever the journal made for a volume changes: cached images are keyed by it.
constexpr int kJournalVersion = 1;
constexpr std::uint64_t kSparse = 32ULL << 20;

struct Entry {
  std::uint64_t reference;
  std::uint64_t parent;
  std::u16string name;
  bool folder;
};

std::vector<Entry> EntriesOf(const std::string& image) {
  ntfs::OsError error;
  auto source = ntfs::OpenFileByteSource(image, error);
  if (!source) {
    throw std::runtime_error("cannot open " + image + ": " + error.text);
  }
  auto volume = ntfs::Volume::Open(*source);
  if (!volume) {
    throw std::runtime_error("cannot read " + image + ": " + ntfs::Describe(volume.error()));
  }
  std::vector<Entry> entries;
  ntfs::MftEnumerator walk(*volume);
  ntfs::FileEntry entry;
  while (walk.Next(entry)) {
    entries.push_back({entry.FileReference(), entry.parentReference, entry.name, entry.IsDirectory()});
  }
  return entries;
}

void Copy(const std::string& from, const std::string& to) {
  std::vector<std::string> args = {"cp", "--sparse=always", from, to};
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = 0;
  if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) != pid ||
      !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("cannot copy " + from);
  }
}

UsnPages MakeJournal(const std::vector<Entry>& entries, std::uint64_t records) {
  UsnPages pages(kSparse);
  std::uint64_t time = 133000000000000000ULL;
  std::uint64_t gone = 1ULL << 40;  // records the volume no longer has
  const auto add = [&](std::uint64_t file, std::uint64_t parent, std::u16string_view name, std::uint32_t reasons,
                       bool folder) {
    pages.Add(file, parent, name, reasons, folder ? 0x10 : 0x20, time);
    time += 1234567;
  };
  // A stride through the entries mixes folders, as activity does.
  const std::size_t stride = 7919;
  std::size_t k = 0;
  for (std::uint64_t step = 0; pages.Count() < records; ++step) {
    k = (k + stride) % entries.size();
    const Entry& e = entries[k];
    if (e.folder && step % 16 == 0) {
      std::u16string old = e.name + u"-old";
      add(e.reference, e.parent, old, kUsnRenameOld, true);
      add(e.reference, e.parent, e.name, kUsnRenameNew, true);
      add(e.reference, e.parent, e.name, kUsnRenameNew | kUsnClose, true);
    } else if (step % 25 == 0) {
      const std::uint64_t file = Reference(gone++, 1);
      const std::uint64_t parent = e.folder ? e.reference : e.parent;
      add(file, parent, u"~tmp" + std::u16string(e.name.substr(0, 8)) + u".tmp", kUsnCreate, false);
      add(file, parent, u"~tmp" + std::u16string(e.name.substr(0, 8)) + u".tmp", kUsnDelete | kUsnClose, false);
    } else {
      add(e.reference, e.parent, e.name, e.folder ? kUsnCreate : kUsnCreate | kUsnDataExtend, e.folder);
      add(e.reference, e.parent, e.name, kUsnDataExtend, e.folder);
      add(e.reference, e.parent, e.name, kUsnDataExtend | kUsnClose, e.folder);
    }
  }
  return pages;
}

int Run(const std::vector<std::string>& args) {
  std::uint64_t records = 0;
  std::string in;
  std::string out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--version") {
      std::cout << kJournalVersion << '\n';
      return 0;
    }
    if (args[i] == "--records" && i + 1 < args.size()) {
      records = std::stoull(args[++i]);
    } else if (args[i] == "--in" && i + 1 < args.size()) {
      in = args[++i];
    } else if (args[i] == "--out" && i + 1 < args.size()) {
      out = args[++i];
    } else {
      records = 0;
      break;
    }
  }
  if (records == 0 || in.empty() || out.empty()) {
    std::cerr << "usage: lorvane-add-journal --records N --in IMAGE --out IMAGE | --version\n";
    return 2;
  }
  const std::vector<Entry> entries = EntriesOf(in);
  if (entries.empty()) {
    throw std::runtime_error(in + " holds no entries");
  }
  const UsnPages pages = MakeJournal(entries, records);
  const std::string temporary = out + ".partial";
  Copy(in, temporary);
  AddUsnJournal(temporary, kSparse, pages.Bytes());
  std::filesystem::rename(temporary, out);
  std::cerr << "journal of " << pages.Count() << " records, " << pages.Bytes().size() / (1U << 20) << " MiB\n";
  return 0;
}

}  // namespace
}  // namespace lorvane::bench

int main(int argc, char** argv) {
  try {
    return lorvane::bench::Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& error) {
    std::cerr << "lorvane-add-journal: " << error.what() << '\n';
    return 1;
  }
}

// make-journal-volume: puts a change journal on a freshly formatted NTFS
// image, for the tests that read it back with lorvane-scan and usnjls.
//
//   make-journal-volume history IMAGE EXPECTED
//       makes folders and files whose history needs the rewind (a folder
//       renamed after its files were written, a folder deleted and its record
//       reused, a file moved between folders, a hard link), writes a journal
//       telling that history, and writes to EXPECTED each record's path at
//       its moment ("PATH<TAB>true|false"), as the history itself knows it.
//   make-journal-volume sample IMAGE JFILE USN
//       puts JFILE's bytes into $J at offset USN, the bytes before it sparse.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "NtfsWriter.h"
#include "UsnJournal.h"

namespace {

using lorvane::bench::NtfsWriter;
using lorvane::bench::Reference;
using lorvane::bench::SequenceOf;
using lorvane::bench::UsnPages;
namespace usn = lorvane::bench;

constexpr std::uint64_t kRoot = Reference(5, 5);
constexpr std::uint64_t kTime = 132483828929284395ULL;
constexpr std::uint32_t kDir = 0x10;
constexpr std::uint32_t kArchive = 0x20;
constexpr std::uint64_t kSparse = 1U << 20;

struct History {
  UsnPages pages{kSparse};
  std::ofstream expected;
  std::uint64_t time = kTime;

  void Add(std::uint64_t file, std::uint64_t parent, std::u16string_view name, std::uint32_t reasons,
           std::uint32_t attributes, const std::string& path, bool resolved = true) {
    pages.Add(file, parent, name, reasons, attributes, time);
    time += 10000019;  // a second and a bit
    expected << path << '\t' << (resolved ? "true" : "false") << '\n';
  }
};

int MakeHistory(const std::string& image, const std::string& expectedPath) {
  std::uint64_t gone = 0;
  std::uint64_t tmp = 0;
  {
    NtfsWriter w(image);
    gone = w.MakeFolder(w.Root(), u"Gone");
    tmp = w.MakeFile(gone, u"x.tmp");
    w.CloseFolder(gone);
    w.Finish();
  }
  const std::uint16_t goneSeq = SequenceOf(image, gone);
  const std::uint16_t tmpSeq = SequenceOf(image, tmp);
  std::uint64_t papers = 0, report = 0, reused = 0, y = 0, a = 0, one = 0, b = 0, moved = 0, top = 0;
  {
    NtfsWriter w(image);
    w.Delete(tmp, gone, u"x.tmp");
    w.Delete(gone, usn::kRootRecord, u"Gone");
    w.Finish();
  }
  {
    // Deletions and links close every folder: each comes last of its writer.
    NtfsWriter w(image);
    reused = w.MakeFolder(w.Root(), u"Reused");
    y = w.MakeFile(reused, u"y.txt");
    w.CloseFolder(reused);
    papers = w.MakeFolder(w.Root(), u"Papers");
    report = w.MakeFile(papers, u"report.txt");
    w.CloseFolder(papers);
    a = w.MakeFolder(w.Root(), u"A");
    one = w.MakeFile(a, u"one.txt");
    w.CloseFolder(a);
    b = w.MakeFolder(w.Root(), u"B");
    moved = w.MakeFile(b, u"moved.txt");
    w.CloseFolder(b);
    top = w.MakeFile(w.Root(), u"top.txt");
    if (!w.Link(one, b, u"two.txt")) {
      std::cerr << "cannot link\n";
      return 1;
    }
    w.Finish();
  }
  const auto ref = [&](std::uint64_t record) { return Reference(record, SequenceOf(image, record)); };
  const std::uint64_t goneRef = Reference(gone, goneSeq);
  const std::uint64_t tmpRef = Reference(tmp, tmpSeq);
  const std::uint64_t reusedRef = ref(reused);
  const std::uint64_t yRef = ref(y);
  const std::uint64_t papersRef = ref(papers);
  const std::uint64_t reportRef = ref(report);
  const std::uint64_t aRef = ref(a);
  const std::uint64_t oneRef = ref(one);
  const std::uint64_t bRef = ref(b);
  const std::uint64_t movedRef = ref(moved);
  const std::uint64_t topRef = ref(top);
  if (reused != gone || reusedRef == goneRef) {
    std::cerr << "the deleted folder's record was not reused\n";
    return 1;
  }

  History h;
  h.expected.open(expectedPath);
  // A folder deleted, and its record reused by another.
  h.Add(goneRef, kRoot, u"Gone", usn::kUsnCreate, kDir, "D:\\Gone");
  h.Add(tmpRef, goneRef, u"x.tmp", usn::kUsnCreate, kArchive, "D:\\Gone\\x.tmp");
  h.Add(tmpRef, goneRef, u"x.tmp", usn::kUsnDataExtend, kArchive, "D:\\Gone\\x.tmp");
  h.Add(tmpRef, goneRef, u"x.tmp", usn::kUsnDelete | usn::kUsnClose, kArchive, "D:\\Gone\\x.tmp");
  h.Add(goneRef, kRoot, u"Gone", usn::kUsnDelete | usn::kUsnClose, kDir, "D:\\Gone");
  h.Add(reusedRef, kRoot, u"Reused", usn::kUsnCreate, kDir, "D:\\Reused");
  h.Add(yRef, reusedRef, u"y.txt", usn::kUsnCreate | usn::kUsnClose, kArchive, "D:\\Reused\\y.txt");
  // A folder renamed after its file was written.
  h.Add(papersRef, kRoot, u"Docs", usn::kUsnCreate, kDir, "D:\\Docs");
  for (int i = 0; i < 40; ++i) {
    h.Add(reportRef, papersRef, u"report.txt", i == 0 ? usn::kUsnCreate : usn::kUsnDataExtend, kArchive,
          "D:\\Docs\\report.txt");
  }
  h.Add(papersRef, kRoot, u"Docs", usn::kUsnRenameOld, kDir, "D:\\Docs");
  h.Add(papersRef, kRoot, u"Papers", usn::kUsnRenameNew, kDir, "D:\\Papers");
  h.Add(reportRef, papersRef, u"report.txt", usn::kUsnDataExtend | usn::kUsnClose, kArchive, "D:\\Papers\\report.txt");
  // A file moved from one folder to another, and a hard link.
  h.Add(aRef, kRoot, u"A", usn::kUsnCreate, kDir, "D:\\A");
  h.Add(bRef, kRoot, u"B", usn::kUsnCreate, kDir, "D:\\B");
  h.Add(movedRef, aRef, u"moved.txt", usn::kUsnCreate, kArchive, "D:\\A\\moved.txt");
  h.Add(movedRef, aRef, u"moved.txt", usn::kUsnRenameOld, kArchive, "D:\\A\\moved.txt");
  h.Add(movedRef, bRef, u"moved.txt", usn::kUsnRenameNew, kArchive, "D:\\B\\moved.txt");
  h.Add(oneRef, aRef, u"one.txt", usn::kUsnCreate, kArchive, "D:\\A\\one.txt");
  h.Add(oneRef, bRef, u"two.txt", usn::kUsnHardLink, kArchive, "D:\\B\\two.txt");
  h.Add(oneRef, aRef, u"one.txt", usn::kUsnDataExtend | usn::kUsnClose, kArchive, "D:\\A\\one.txt");
  h.Add(topRef, kRoot, u"top.txt", usn::kUsnCreate | usn::kUsnClose, kArchive, "D:\\top.txt");
  // A record whose folder no state knows.
  h.Add(Reference(4000, 3), Reference(3999, 2), u"ghost.txt", usn::kUsnDelete, kArchive, "<unknown 3999-2>\\ghost.txt",
        false);
  usn::AddUsnJournal(image, kSparse, h.pages.Bytes());
  return h.expected.good() ? 0 : 1;
}

int MakeSample(const std::string& image, const std::string& jfile, std::uint64_t at) {
  std::ifstream in(jfile, std::ios::binary);
  std::vector<std::byte> bytes;
  for (std::istreambuf_iterator<char> it(in), end; it != end; ++it) {
    bytes.push_back(static_cast<std::byte>(*it));
  }
  usn::AddUsnJournal(image, at, bytes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 3 && args[0] == "history") {
      return MakeHistory(args[1], args[2]);
    }
    if (args.size() == 4 && args[0] == "sample") {
      return MakeSample(args[1], args[2], std::stoull(args[3]));
    }
  } catch (const std::exception& error) {
    std::cerr << "make-journal-volume: " << error.what() << '\n';
    return 1;
  }
  std::cerr << "usage: make-journal-volume history IMAGE EXPECTED | sample IMAGE JFILE USN\n";
  return 2;
}

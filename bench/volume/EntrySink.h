#pragma once
// Where the shaped tree goes: onto an NTFS volume, or only into statistics.
// Folders are made depth first: a folder's entries are all made between its
// creation and its Close, so a writer keeps only the open path's folders open.
#include <cstdint>
#include <string_view>

namespace lorvane::bench {

// A record number on the volume (what the writer returned at creation).
using RecordNumber = std::uint64_t;

class EntrySink {
 public:
  EntrySink() = default;
  EntrySink(const EntrySink&) = delete;
  EntrySink& operator=(const EntrySink&) = delete;
  virtual ~EntrySink() = default;

  [[nodiscard]] virtual RecordNumber Root() const = 0;
  virtual RecordNumber MakeFolder(RecordNumber parent, std::u16string_view name) = 0;
  virtual RecordNumber MakeFile(RecordNumber parent, std::u16string_view name) = 0;
  virtual void CloseFolder(RecordNumber folder) = 0;
  // After every folder is closed: one more name for an existing file.
  virtual bool Link(RecordNumber file, RecordNumber folder, std::u16string_view name) = 0;
  // Last of all, so that the freed records stay free between used ones.
  virtual void Delete(RecordNumber file, RecordNumber folder, std::u16string_view name) = 0;
};

}  // namespace lorvane::bench

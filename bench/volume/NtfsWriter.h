#pragma once
// Makes entries on an NTFS image through libntfs-3g directly: no FUSE mount,
// no kernel, about four times faster than going through a mount.
#include <memory>
#include <string>
#include <vector>

#include "EntrySink.h"

struct _ntfs_volume;
struct _ntfs_inode;

namespace lorvane::bench {

class NtfsWriter final : public EntrySink {
 public:
  // Mounts a freshly formatted image; throws when it cannot.
  explicit NtfsWriter(const std::string& image);
  ~NtfsWriter() override;

  [[nodiscard]] RecordNumber Root() const override;
  RecordNumber MakeFolder(RecordNumber parent, std::u16string_view name) override;
  RecordNumber MakeFile(RecordNumber parent, std::u16string_view name) override;
  void CloseFolder(RecordNumber folder) override;
  bool Link(RecordNumber file, RecordNumber folder, std::u16string_view name) override;
  void Delete(RecordNumber file, RecordNumber folder, std::u16string_view name) override;

  // Writes everything out and unmounts; throws when that fails.
  void Finish();

 private:
  _ntfs_inode* OpenFolder(RecordNumber folder) const;
  // Links and deletions open folders by number: none may be open already,
  // or the library would hold two copies of one record.
  void CloseAll();

  _ntfs_volume* volume_ = nullptr;
  // The folders on the path being made, root first: only these are open.
  std::vector<std::pair<RecordNumber, _ntfs_inode*>> open_;
};

}  // namespace lorvane::bench

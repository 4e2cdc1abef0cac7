/*
 * Creates, links and deletes entries on an NTFS image inside this process. The constructor mounts
 * the image and puts the root inode at the bottom of the stack open_; MakeFolder pushes,
 * CloseFolder pops, and new entries go only into the folder on top. Link and Delete empty that
 * stack first, so no entry can be made once either has run. Finish comes last and reports what the
 * destructor would swallow.
 */
#include "NtfsWriter.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <stdexcept>

// The library's headers are C and expect these system types declared first.
// clang-format off
extern "C" {
#include <ntfs-3g/types.h>
#include <ntfs-3g/volume.h>
#include <ntfs-3g/inode.h>
#include <ntfs-3g/dir.h>
}
// clang-format on

namespace lorvane::bench {
namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

// Borrows the view's storage, which need not end in a terminator, so Length must go along with it.
const ntfschar* Chars(std::u16string_view name) {
  static_assert(sizeof(ntfschar) == sizeof(char16_t));
  // ntfschar is little-endian UTF-16, the host's char16_t order on x86.
  return reinterpret_cast<const ntfschar*>(name.data());  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
}

// NTFS keeps a name's length in one byte, counted in UTF-16 units, so a surrogate pair counts as
// two. Without the check, 256 would be cast to 0.
u8 Length(std::u16string_view name) {
  if (name.empty() || name.size() > 255) {
    throw std::invalid_argument("name length out of range");
  }
  return static_cast<u8>(name.size());
}

}  // namespace

NtfsWriter::NtfsWriter(const std::string& image) {
  volume_ = ntfs_mount(image.c_str(), NTFS_MNT_NONE);
  if (volume_ == nullptr) {
    Fail("cannot mount " + image);
  }
  ntfs_inode* root = ntfs_inode_open(volume_, FILE_root);
  if (root == nullptr) {
    Fail("cannot open the root folder");
  }
  open_.emplace_back(FILE_root, root);
}

// Cleans up when Finish was not completed, for instance after an exception. Inodes go innermost
// first, before the volume they belong to, and results are ignored because a destructor must not
// throw.
NtfsWriter::~NtfsWriter() {
  if (volume_ != nullptr) {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
      ntfs_inode_close(it->second);
    }
    ntfs_umount(volume_, TRUE);
  }
}

RecordNumber NtfsWriter::Root() const { return FILE_root; }

// With root, A and B open, only B is accepted; naming A throws, which holds callers to depth-first
// order.
ntfs_inode* NtfsWriter::OpenFolder(RecordNumber folder) const {
  if (open_.empty() || open_.back().first != folder) {
    throw std::logic_error("entries must be made in the innermost open folder");
  }
  return open_.back().second;
}

RecordNumber NtfsWriter::MakeFolder(RecordNumber parent, std::u16string_view name) {
  ntfs_inode* dir = OpenFolder(parent);
  ntfs_inode* made = ntfs_create(dir, 0, Chars(name), Length(name), S_IFDIR);
  if (made == nullptr) {
    Fail("cannot create a folder");
  }
  // The inode stays open for the folder's own entries until CloseFolder.
  open_.emplace_back(made->mft_no, made);
  return made->mft_no;
}

RecordNumber NtfsWriter::MakeFile(RecordNumber parent, std::u16string_view name) {
  ntfs_inode* dir = OpenFolder(parent);
  ntfs_inode* made = ntfs_create(dir, 0, Chars(name), Length(name), S_IFREG);
  if (made == nullptr) {
    Fail("cannot create a file");
  }
  // Read the number now: closing frees the inode.
  const RecordNumber record = made->mft_no;
  if (ntfs_inode_close_in_dir(made, dir) != 0) {
    Fail("cannot write a file record");
  }
  return record;
}

void NtfsWriter::CloseFolder(RecordNumber folder) {
  // The size check keeps the root on the stack; only CloseAll closes it.
  if (open_.size() < 2 || open_.back().first != folder) {
    throw std::logic_error("folders must be closed innermost first");
  }
  ntfs_inode* dir = open_.back().second;
  // Popped before closing, so that back() is then the parent the close needs, and so that the
  // destructor does not close this inode again if the close fails.
  open_.pop_back();
  if (ntfs_inode_close_in_dir(dir, open_.back().second) != 0) {
    Fail("cannot write a folder record");
  }
}

// Does nothing when the stack is already empty, so Link, Delete and Finish can each call it
// freely.
void NtfsWriter::CloseAll() {
  while (open_.size() > 1) {
    CloseFolder(open_.back().first);
  }
  if (!open_.empty()) {
    ntfs_inode* root = open_.back().second;
    open_.clear();
    if (ntfs_inode_close(root) != 0) {
      Fail("cannot write the root folder");
    }
  }
}

bool NtfsWriter::Link(RecordNumber file, RecordNumber folder, std::u16string_view name) {
  CloseAll();
  ntfs_inode* dir = ntfs_inode_open(volume_, folder);
  if (dir == nullptr) {
    Fail("cannot open a folder to link into");
  }
  ntfs_inode* target = ntfs_inode_open(volume_, file);
  if (target == nullptr) {
    ntfs_inode_close(dir);
    Fail("cannot open a file to link");
  }
  // A name the folder already holds refuses the link; the file then keeps one name.
  const bool linked = ntfs_link(target, dir, Chars(name), Length(name)) == 0;
  // The file goes first, while its folder is still open to be passed along. Both closes run before
  // either result is checked, so a failure of the first does not leave the folder open.
  const int closedFile = ntfs_inode_close_in_dir(target, dir);
  const int closedDir = ntfs_inode_close(dir);
  if (closedFile != 0 || closedDir != 0) {
    Fail("cannot write a linked file");
  }
  return linked;
}

// Takes away the one name given; a file with further hard links keeps its record until its last
// name goes.
void NtfsWriter::Delete(RecordNumber file, RecordNumber folder, std::u16string_view name) {
  CloseAll();
  ntfs_inode* dir = ntfs_inode_open(volume_, folder);
  if (dir == nullptr) {
    Fail("cannot open a folder to delete from");
  }
  ntfs_inode* doomed = ntfs_inode_open(volume_, file);
  if (doomed == nullptr) {
    ntfs_inode_close(dir);
    Fail("cannot open a file to delete");
  }
  // Closes both inodes, whatever the outcome.
  if (ntfs_delete(volume_, nullptr, doomed, dir, Chars(name), Length(name)) != 0) {
    Fail("cannot delete a file");
  }
}

void NtfsWriter::Finish() {
  CloseAll();
  ntfs_volume* volume = volume_;
  // Cleared before unmounting, so the destructor does not unmount a second time when this throws.
  volume_ = nullptr;
  if (ntfs_umount(volume, FALSE) != 0) {
    Fail("cannot unmount");
  }
}

}  // namespace lorvane::bench

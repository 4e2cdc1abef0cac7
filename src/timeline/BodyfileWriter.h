#pragma once
// The body file that `fls -r -m MOUNT` prints, one line per row:
// MD5|name|inode|mode|UID|GID|size|atime|mtime|ctime|crtime.
#include <string>

#include "scanner/ByteSink.h"
#include "timeline/Row.h"

namespace lorvane::timeline {

class BodyfileWriter final : public RowWriter {
 public:
  // mountPoint: what the names start with; [T] a '/' is added unless it ends with one.
  BodyfileWriter(ByteSink& sink, std::string mountPoint);
  void Write(const Row& row) override;
  void End() override;

 private:
  void Line(const Row& row);
  ByteSink& sink_;
  std::string prefix_;
  std::string buffer_;
  // The converted path of the last row's name, which its other rows share.
  std::uint64_t pathSerial_ = 0;
  std::string path_;
};

}  // namespace lorvane::timeline

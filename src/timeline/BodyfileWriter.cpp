/*
 * Turns rows into body file lines and gathers them in one buffer, which goes to the sink once it
 * reaches 256 KiB. End must follow the last row, since it sends what is left below that size.
 * Consecutive rows with the same nonzero path serial reuse one converted path.
 */
#include "timeline/BodyfileWriter.h"

#include <charconv>
#include <span>

#include "ntfs/Attributes.h"
#include "timeline/TskText.h"

namespace lorvane::timeline {
namespace {

constexpr std::size_t kFlushAt = 1U << 18;
constexpr std::uint32_t kReadOnly = 0x1;
constexpr std::uint32_t kHidden = 0x2;

// Twenty digits are enough for the largest 64-bit value. to_chars writes no terminator, so its end
// pointer bounds the append.
void AppendNumber(std::uint64_t value, std::string& out) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// The folder's names, each converted on its own as TSK converts them.
void AppendPath(std::u16string_view folder, std::u16string_view name, std::string& out) {
  // Folder "a/b" with name "c" gives "a/b/c"; an empty folder adds no slash. When no slash is
  // left, substr takes the whole rest and the loop ends.
  while (!folder.empty()) {
    const std::size_t slash = folder.find(u'/');
    AppendTskName(folder.substr(0, slash), out);
    out.push_back('/');
    folder = slash == std::u16string_view::npos ? std::u16string_view() : folder.substr(slash + 1);
  }
  AppendTskName(name, out);
}

// [T] Mode: the type, then x for all; r unless read-only, w unless hidden.
void AppendMode(const Row& row, std::string& out) {
  out.push_back(row.nameType);
  out.push_back('/');
  out.push_back(row.record->IsDirectory() ? 'd' : 'r');
  if (!row.record->standard) {
    out.append("---------");
    return;
  }
  const std::uint32_t flags = row.record->standard->flags;
  // Flags 0x1 give -wx three times, flags 0x2 give r-x, and both together give --x.
  const char r = (flags & kReadOnly) != 0 ? '-' : 'r';
  const char w = (flags & kHidden) != 0 ? '-' : 'w';
  for (int i = 0; i < 3; ++i) {
    out.push_back(r);
    out.push_back(w);
    out.push_back('x');
  }
}

// The order is that of the body file's last four columns.
void AppendTimes(const ntfs::StandardTimes& times, std::string& out) {
  for (const std::uint64_t t : {times.accessed, times.modified, times.changed, times.created}) {
    out.push_back('|');
    AppendNumber(BodyTime(t), out);
  }
}

}  // namespace

BodyfileWriter::BodyfileWriter(ByteSink& sink, std::string mountPoint) : sink_(sink), prefix_(std::move(mountPoint)) {
  if (prefix_.empty() || prefix_.back() != '/') {
    prefix_.push_back('/');
  }
  // The room above the limit lets the line that crosses it fit, as a rule, without a reallocation.
  buffer_.reserve(kFlushAt + 4096);
}

void BodyfileWriter::Write(const Row& row) {
  // [T] The root's own name is ".", which fls leaves out but for its $DATA.
  if (row.root && row.kind != RowKind::kDot) {
    return;
  }
  Line(row);
  if (buffer_.size() >= kFlushAt) {
    sink_.Write(std::as_bytes(std::span(buffer_.data(), buffer_.size())));
    buffer_.clear();
  }
}

void BodyfileWriter::End() {
  sink_.Write(std::as_bytes(std::span(buffer_.data(), buffer_.size())));
  buffer_.clear();
}

void BodyfileWriter::Line(const Row& row) {
  std::string& out = buffer_;
  out.append("0|").append(prefix_);
  // Handled before row.record is used: every field but the inode is fixed, and the cached path
  // stays as it was.
  if (row.kind == RowKind::kOrphanFolder) {
    out.append("$OrphanFiles|");
    AppendNumber(row.orphanInode, out);
    out.append("|V/V---------|0|0|0|0|0|0|0\n");
    return;
  }
  // Serial 0 never counts as a match, so such a row always converts its path. Rows that share any
  // other serial must share folder and name too.
  if (row.pathSerial == 0 || row.pathSerial != pathSerial_) {
    path_.clear();
    AppendPath(row.folder, row.listedName, path_);
    pathSerial_ = row.pathSerial;
  }
  out.append(path_);
  const ntfs::StreamDetails* stream = row.stream;
  // [T] A stream's name follows a ':', but for a folder's $I30 index.
  if (stream != nullptr && !stream->name.empty() &&
      !(stream->type == ntfs::kAttrIndexRoot && stream->name == u"$I30")) {
    out.push_back(':');
    AppendTskName(stream->name, out);
  }
  if (row.kind == RowKind::kFileName) {
    out.append(" ($FILE_NAME)");
  }
  if (row.deleted) {
    out.append(" (deleted)");
  }
  out.push_back('|');
  AppendNumber(row.record->index, out);
  if (stream != nullptr) {
    out.push_back('-');
    AppendNumber(stream->type, out);
    out.push_back('-');
    AppendNumber(stream->listedId, out);
  } else if (row.kind == RowKind::kFileName) {
    // 48 is 0x30, the type number of a $FILE_NAME attribute.
    out.append("-48-");
    AppendNumber(row.attribute->listedId, out);
  }
  out.push_back('|');
  AppendMode(row, out);
  out.push_back('|');
  // [D] UID: the owner id of a 72-byte $STANDARD_INFORMATION, 0 without one.
  const auto& si = row.record->standard;
  AppendNumber(si && si->ownerId ? *si->ownerId : 0, out);
  out.append("|0|");
  // [T] Sizes print as signed 64-bit numbers.
  std::int64_t size = 0;
  if (stream != nullptr) {
    size = static_cast<std::int64_t>(stream->size);
  } else if (row.kind == RowKind::kFileName) {
    size = row.attribute->valueLength;
  }
  if (size < 0) {
    out.push_back('-');
    // Negating after the cast is defined even for the lowest value, whose magnitude does not fit a
    // signed number; -5 prints as a minus and then 5.
    AppendNumber(0 - static_cast<std::uint64_t>(size), out);
  } else {
    AppendNumber(static_cast<std::uint64_t>(size), out);
  }
  if (row.kind == RowKind::kFileName) {
    AppendTimes(row.times->times, out);
  } else {
    AppendTimes(si ? si->times : ntfs::StandardTimes{}, out);
  }
  out.push_back('\n');
}

}  // namespace lorvane::timeline

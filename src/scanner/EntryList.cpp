#include "scanner/EntryList.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "base/Utf.h"

namespace lorvane::scanner {
namespace {

// Gathers a listing in large pieces before handing it to the sink.
class ListingBuffer {
 public:
  explicit ListingBuffer(ByteSink& sink) : sink_(sink), data_(std::make_unique_for_overwrite<char[]>(kSize)) {}

  void Put(std::u16string_view text) {
    // Long texts go in slices that fit; a slice never ends between the two
    // halves of a surrogate pair, which would turn a pair into two U+FFFD.
    while (!text.empty()) {
      std::size_t take = std::min(text.size(), kSlice);
      if (take < text.size() && text[take - 1] >= 0xD800 && text[take - 1] <= 0xDBFF) {
        --take;
      }
      Room(MaxUtf8Bytes(take));
      used_ += EncodeUtf8(text.substr(0, take), data_.get() + used_);
      text.remove_prefix(take);
    }
  }

  // Bytes already in UTF-8.
  void PutBytes(std::string_view text) {
    if (text.size() > kSize) {
      Flush();
      sink_.Write(std::as_bytes(std::span(text.data(), text.size())));
      return;
    }
    Room(text.size());
    std::copy(text.begin(), text.end(), data_.get() + used_);
    used_ += text.size();
  }

  void Flush() {
    if (used_ > 0) {
      sink_.Write(std::as_bytes(std::span(data_.get(), used_)));
      used_ = 0;
    }
  }

 private:
  static constexpr std::size_t kSize = std::size_t{1} << 20;
  static constexpr std::size_t kSlice = kSize / 4;

  void Room(std::size_t bytes) {
    if (bytes > kSize - used_) {
      Flush();
    }
  }

  ByteSink& sink_;
  std::unique_ptr<char[]> data_;
  std::size_t used_ = 0;
};

bool SameText(std::u16string_view a, std::u16string_view b) noexcept {
  return (a.data() == b.data() && a.size() == b.size()) || a == b;
}

}  // namespace

void EntryList::ThrowOutOfRange(std::size_t index) {
  throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

void EntryList::CheckRoom() const {
  // Line indices are kept in 32 bits; kNoLine is never a line.
  if (lines_.size() >= kNoLine) {
    throw std::length_error("too many lines for the entry list");
  }
}

std::size_t EntryList::AddObject(std::u16string_view text, TUsnFileEntry* object) {
  CheckRoom();
  std::size_t at = lines_.size();
  if (sorted_) {
    std::size_t low = 0;
    std::size_t high = lines_.size();
    while (low < high) {
      const std::size_t mid = low + (high - low) / 2;
      if (text < Text(mid)) {
        high = mid;
      } else {
        low = mid + 1;
      }
    }
    at = low;
  }
  const Line line{arena_.Add(text), kNoLine};
  const std::size_t slot = lines_.size();
  if (at != slot) {
    KeepNodeNames();
    if (order_.empty()) {
      order_.resize(slot);
      std::iota(order_.begin(), order_.end(), std::uint32_t{0});
    }
  }
  // The new line goes to the end of the columns, and to its place in the
  // order when it is not the last line.
  if (!order_.empty()) {
    order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint32_t>(slot));
  }
  try {
    lines_.push_back(line);
    try {
      objects_.push_back(object);
    } catch (...) {
      lines_.pop_back();
      throw;
    }
  } catch (...) {
    // The columns and the order stay the same length whatever fails.
    if (!order_.empty()) {
      order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(at));
    }
    throw;
  }
  return at;
}

void EntryList::Ancestors(const Line& line, std::vector<std::uint32_t>& ancestors) const {
  ancestors.clear();
  std::uint32_t k = nodeParent_[line.node];
  for (std::uint32_t left = nodeDepth_[line.node]; left > 0; --left) {
    ancestors.push_back(k);
    k = nodeParent_[k];
  }
  std::reverse(ancestors.begin(), ancestors.end());
}

void EntryList::KeepNodeNames() {
  if (nodeParent_.empty() || !nodeNames_.empty()) {
    return;
  }
  std::vector<TextSpan> names(nodeParent_.size());
  for (std::size_t k = 0; k < names.size(); ++k) {
    names[k] = LineAt(k).text;
  }
  nodeNames_ = std::move(names);
}

std::u16string EntryList::Text(std::size_t index) const {
  CheckIndex(index);
  const Line& line = LineAt(index);
  const std::u16string_view own = arena_.View(line.text);
  if (line.node == kNoLine) {
    return std::u16string(own);
  }
  std::vector<std::uint32_t> ancestors;
  Ancestors(line, ancestors);
  std::size_t length = 3 + own.size();
  for (const std::uint32_t k : ancestors) {
    length += NodeName(k).length + 1;
  }
  std::u16string text;
  text.reserve(length);
  text.push_back(driveLetter_);
  text.append(u":\\");
  for (const std::uint32_t k : ancestors) {
    text.append(arena_.View(NodeName(k)));
    text.push_back(u'\\');
  }
  text.append(own);
  return text;
}

std::u16string_view EntryList::StoredText(std::size_t index) const {
  CheckIndex(index);
  return arena_.View(LineAt(index).text);
}

void EntryList::SetText(std::size_t index, std::u16string_view text) {
  if (sorted_) {
    throw std::logic_error("Operation not allowed on sorted list");
  }
  CheckIndex(index);
  const TextSpan added = arena_.Add(text);
  KeepNodeNames();
  LineAt(index) = Line{added, kNoLine};
}

void EntryList::SetObject(std::size_t index, TUsnFileEntry* object) {
  CheckIndex(index);
  objects_[Slot(index)] = object;
}

void EntryList::ClearObjects() noexcept { std::fill(objects_.begin(), objects_.end(), nullptr); }

void EntryList::Reserve(std::size_t lines) {
  // The columns grow a block at a time and never move: nothing to set aside.
  static_cast<void>(lines);
}

void EntryList::Clear() noexcept {
  lines_.clear();
  objects_.clear();
  order_.clear();
  nodeParent_.clear();
  nodeDepth_.clear();
  nodeNames_.clear();
  arena_.Clear();
}

void EntryList::SetSorted(bool sorted) {
  if (sorted && !sorted_) {
    std::vector<std::u16string> texts;
    texts.reserve(lines_.size());
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      texts.push_back(Text(i));
    }
    std::vector<std::uint32_t> order(lines_.size());
    std::iota(order.begin(), order.end(), std::uint32_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&texts](std::uint32_t a, std::uint32_t b) { return texts[a] < texts[b]; });
    Permute(std::move(order));
  }
  sorted_ = sorted;
}

void EntryList::CustomSort(EntryCompare compare) {
  if (sorted_ || lines_.size() < 2) {
    return;
  }
  std::vector<std::uint32_t> order(lines_.size());
  std::iota(order.begin(), order.end(), std::uint32_t{0});
  std::sort(order.begin(), order.end(),
            [this, compare](std::uint32_t a, std::uint32_t b) { return compare(*this, a, b) < 0; });
  Permute(std::move(order));
}

void EntryList::Reorder(std::span<const std::uint32_t> order) {
  if (sorted_) {
    return;
  }
  CheckOrder(order);
  Permute(std::vector<std::uint32_t>(order.begin(), order.end()));
}

void EntryList::Reorder(std::vector<std::uint32_t>&& order) {
  if (sorted_) {
    return;
  }
  CheckOrder(order);
  Permute(std::move(order));
}

void EntryList::CheckOrder(std::span<const std::uint32_t> order) const {
  if (order.size() != lines_.size()) {
    throw std::invalid_argument("an order must name every line");
  }
  std::vector<bool> seen(order.size(), false);
  for (const std::uint32_t from : order) {
    if (from >= order.size() || seen[from]) {
      throw std::invalid_argument("an order must name every line once");
    }
    seen[from] = true;
  }
}

void EntryList::Permute(std::vector<std::uint32_t> order) {
  std::size_t k = 0;
  while (k < order.size() && order[k] == k) {
    ++k;
  }
  if (k == order.size()) {
    return;  // every line stays where it is
  }
  KeepNodeNames();
  // Line k becomes the line that stood at order[k]: its slot is that line's.
  if (!order_.empty()) {
    for (std::uint32_t& from : order) {
      from = order_[from];
    }
  }
  order_ = std::move(order);
}

void EntryList::JoinPaths(char16_t driveLetter, std::span<const std::uint32_t> parent,
                          std::span<const std::uint32_t> depth) {
  Join(driveLetter, std::vector<std::uint32_t>(parent.begin(), parent.end()),
       std::vector<std::uint32_t>(depth.begin(), depth.end()));
}

void EntryList::JoinPaths(char16_t driveLetter, std::vector<std::uint32_t>&& parent,
                          std::vector<std::uint32_t>&& depth) {
  Join(driveLetter, std::move(parent), std::move(depth));
}

void EntryList::Join(char16_t driveLetter, std::vector<std::uint32_t> parent, std::vector<std::uint32_t> depth) {
  if (sorted_) {
    throw std::logic_error("Operation not allowed on sorted list");
  }
  const std::size_t n = lines_.size();
  if (parent.size() != n || depth.size() != n) {
    throw std::invalid_argument("a parent and a depth for every line");
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (depth[i] == 0) {
      continue;
    }
    const std::uint32_t p = parent[i];
    if (p >= n || depth[p] + std::uint64_t{1} < depth[i] || objects_[Slot(p)] == nullptr) {
      throw std::invalid_argument("an ancestor outside the list or without a record");
    }
  }
  // The arrays are this call's own: a line without ancestors keeps no parent.
  for (std::size_t i = 0; i < n; ++i) {
    if (depth[i] == 0) {
      parent[i] = kNoLine;
    }
  }
  // Lines already joined become whole texts first: their current text is
  // what the new paths end in.
  if (std::any_of(lines_.begin(), lines_.end(), [](const Line& line) { return line.node != kNoLine; })) {
    std::vector<TextSpan> whole(n);
    for (std::size_t i = 0; i < n; ++i) {
      whole[i] = LineAt(i).node == kNoLine ? LineAt(i).text : arena_.Add(Text(i));
    }
    for (std::size_t i = 0; i < n; ++i) {
      LineAt(i) = Line{whole[i], kNoLine};
    }
    nodeParent_.clear();
    nodeDepth_.clear();
    nodeNames_.clear();
  }
  // An ancestor's part of a path is its record's name, which is nearly
  // always the line's own text, often its very characters: then the two
  // share them, and no name is kept apart.
  std::vector<TextSpan> names;
  for (std::size_t i = 0; i < n; ++i) {
    const TUsnFileEntry* record = objects_[Slot(i)];
    if (record == nullptr || SameText(record->Name.View(), arena_.View(LineAt(i).text))) {
      continue;
    }
    if (names.empty()) {
      names.resize(n);
      for (std::size_t k = 0; k < n; ++k) {
        names[k] = LineAt(k).text;
      }
    }
    names[i] = arena_.Add(record->Name.View());
  }
  for (std::size_t i = 0; i < n; ++i) {
    LineAt(i).node = static_cast<std::uint32_t>(i);
  }
  nodeParent_ = std::move(parent);
  nodeDepth_ = std::move(depth);
  nodeNames_ = std::move(names);
  driveLetter_ = driveLetter;
}

void EntryList::WriteListing(ByteSink& sink) const {
  ListingBuffer buffer(sink);
  buffer.PutBytes("\xEF\xBB\xBF");
  // Lines in reference order mostly come folder by folder, so a line nearly
  // always has the same ancestors as the line before it: their part of the
  // path is encoded once and copied for the lines after. Two lines with the
  // same parent and the same number of ancestors have the same ancestors.
  // When the folder changes, the new one mostly shares its upper ancestors
  // with the last: the walk up from the new folder stops at the first
  // ancestor the prefix already holds at that height (everything above it is
  // then the same), and only the ancestors below are encoded.
  std::string prefix;
  std::uint32_t prefixParent = kNoLine;
  std::uint32_t prefixDepth = 0;
  bool havePrefix = false;
  // The ancestors the prefix holds, topmost first, and where each one's
  // part of the prefix ends.
  std::vector<std::uint32_t> held;
  std::vector<std::size_t> heldEnd;
  std::vector<std::uint32_t> below;  // the new ancestors, lowest first
  const char16_t drive[] = {driveLetter_, u':', u'\\'};
  AppendUtf8(std::u16string_view(drive, 3), prefix);
  const std::size_t driveBytes = prefix.size();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = LineAt(i);
    if (line.node != kNoLine) {
      const std::uint32_t nodeParent = nodeParent_[line.node];
      const std::uint32_t nodeDepth = nodeDepth_[line.node];
      if (!havePrefix || nodeParent != prefixParent || nodeDepth != prefixDepth) {
        below.clear();
        std::size_t shared = nodeDepth;
        for (std::uint32_t k = nodeParent; shared > 0; k = nodeParent_[k]) {
          if (shared - 1 < held.size() && held[shared - 1] == k) {
            break;
          }
          below.push_back(k);
          --shared;
        }
        held.resize(shared);
        heldEnd.resize(shared);
        prefix.resize(shared == 0 ? driveBytes : heldEnd.back());
        for (std::size_t a = below.size(); a-- > 0;) {
          const std::uint32_t k = below[a];
          AppendUtf8(arena_.View(NodeName(k)), prefix);
          prefix.push_back('\\');
          held.push_back(k);
          heldEnd.push_back(prefix.size());
        }
        prefixParent = nodeParent;
        prefixDepth = nodeDepth;
        havePrefix = true;
      }
      buffer.PutBytes(prefix);
    }
    buffer.Put(arena_.View(line.text));
    buffer.PutBytes("\r\n");
  }
  buffer.Flush();
}

}  // namespace lorvane::scanner

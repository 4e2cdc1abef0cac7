#include "scanner/EntryList.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "base/Utf.h"

namespace lorvane::scanner {

std::size_t EntryList::AddObject(std::u16string_view text, TUsnFileEntry* object) {
  std::size_t at = texts_.size();
  if (sorted_) {
    at = static_cast<std::size_t>(std::upper_bound(texts_.begin(), texts_.end(), text) - texts_.begin());
  }
  const auto offset = static_cast<std::ptrdiff_t>(at);
  texts_.insert(texts_.begin() + offset, std::u16string(text));
  try {
    objects_.insert(objects_.begin() + offset, object);
  } catch (...) {
    // Keep the two columns paired when the second one cannot grow.
    texts_.erase(texts_.begin() + offset);
    throw;
  }
  return at;
}

void EntryList::CheckIndex(std::size_t index) const {
  if (index >= texts_.size()) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  }
}

const std::u16string& EntryList::Text(std::size_t index) const {
  CheckIndex(index);
  return texts_[index];
}

TUsnFileEntry* EntryList::Object(std::size_t index) const {
  CheckIndex(index);
  return objects_[index];
}

void EntryList::SetText(std::size_t index, std::u16string text) {
  if (sorted_) {
    throw std::logic_error("Operation not allowed on sorted list");
  }
  CheckIndex(index);
  texts_[index] = std::move(text);
}

void EntryList::SetObject(std::size_t index, TUsnFileEntry* object) {
  CheckIndex(index);
  objects_[index] = object;
}

void EntryList::Reserve(std::size_t lines) {
  texts_.reserve(lines);
  objects_.reserve(lines);
}

void EntryList::Clear() noexcept {
  texts_.clear();
  objects_.clear();
}

void EntryList::SetSorted(bool sorted) {
  if (sorted && !sorted_) {
    std::vector<std::size_t> order(texts_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [this](std::size_t a, std::size_t b) { return texts_[a] < texts_[b]; });
    Permute(order);
  }
  sorted_ = sorted;
}

void EntryList::CustomSort(EntryCompare compare) {
  if (sorted_ || texts_.size() < 2) {
    return;
  }
  std::vector<std::size_t> order(texts_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(),
            [this, compare](std::size_t a, std::size_t b) { return compare(*this, a, b) < 0; });
  Permute(order);
}

void EntryList::Permute(const std::vector<std::size_t>& order) {
  std::vector<std::u16string> texts;
  std::vector<TUsnFileEntry*> objects;
  texts.reserve(order.size());
  objects.reserve(order.size());
  for (const std::size_t from : order) {
    objects.push_back(objects_[from]);
  }
  // Moving the strings cannot fail once the vector has its room.
  for (const std::size_t from : order) {
    texts.push_back(std::move(texts_[from]));
  }
  texts_ = std::move(texts);
  objects_ = std::move(objects);
}

void EntryList::WriteListing(ByteSink& sink) const {
  constexpr std::size_t kChunk = 1U << 18;
  std::string buffer;
  buffer.reserve(kChunk + 1024);
  buffer.append("\xEF\xBB\xBF");
  auto flush = [&] {
    if (buffer.empty()) {
      return;
    }
    sink.Write(std::as_bytes(std::span(buffer.data(), buffer.size())));
    buffer.clear();
  };
  for (const std::u16string& text : texts_) {
    AppendUtf8(text, buffer);
    buffer.append("\r\n");
    if (buffer.size() >= kChunk) {
      flush();
    }
  }
  flush();
}

}  // namespace lorvane::scanner

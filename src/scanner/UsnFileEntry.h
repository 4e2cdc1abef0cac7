#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace lorvane::scanner {

// A record's bare name. It reads like the string it stands for. Made from a
// string it keeps a copy; the scan, which keeps a million names in a few
// large blocks for as long as their records live, lends it its characters
// instead (Borrowed), sparing a heap block per name. Three words, so that a
// million records stay small.
class BareName {
 public:
  BareName() = default;
  BareName(const char16_t* text) : BareName(std::u16string_view(text)) {}  // NOLINT: reads like a string by design
  BareName(const std::u16string& text) : BareName(std::u16string_view(text)) {}  // NOLINT
  BareName(std::u16string_view text) { Keep(text); }                             // NOLINT
  BareName(const BareName& other) { *this = other; }
  BareName(BareName&& other) noexcept { *this = std::move(other); }
  BareName& operator=(const BareName& other) {
    if (this != &other) {
      if (other.owned_) {
        Keep(other.View());
      } else {
        owned_.reset();
        data_ = other.data_;
        size_ = other.size_;
      }
    }
    return *this;
  }
  BareName& operator=(BareName&& other) noexcept {
    owned_ = std::move(other.owned_);
    data_ = std::exchange(other.data_, u"");
    size_ = std::exchange(other.size_, 0);
    return *this;
  }
  ~BareName() = default;

  // Characters kept elsewhere for at least as long as this name and its copies.
  static BareName Borrowed(std::u16string_view text) {
    BareName name;
    name.data_ = text.data();
    name.size_ = text.size();
    return name;
  }

  [[nodiscard]] std::u16string_view View() const noexcept { return {data_, size_}; }
  operator std::u16string_view() const noexcept { return View(); }    // NOLINT
  operator std::u16string() const { return std::u16string(View()); }  // NOLINT

  friend bool operator==(const BareName& a, const BareName& b) noexcept { return a.View() == b.View(); }

 private:
  void Keep(std::u16string_view text) {
    auto copy = std::make_unique_for_overwrite<char16_t[]>(text.size());
    std::copy(text.begin(), text.end(), copy.get());
    owned_ = std::move(copy);
    data_ = owned_.get();
    size_ = text.size();
  }

  const char16_t* data_ = u"";
  std::size_t size_ = 0;
  std::unique_ptr<char16_t[]> owned_;  // null when borrowed
};

// What the scan keeps of one enumerated entry while it rebuilds paths. Name
// stays the bare name for the record's whole life; only the line's text is
// rewritten into the full path.
struct TUsnFileEntry {
  BareName Name;
  std::uint64_t FileRef = 0;
  std::uint64_t ParentRef = 0;
};

}  // namespace lorvane::scanner

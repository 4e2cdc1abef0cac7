#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace lorvane::scanner {

// A record's bare name. It reads like the string it stands for, but its
// characters belong to whoever made the record, who keeps them for the
// record's whole life: the scan keeps a million names in a few large blocks
// instead of a heap block each. A temporary string would leave it dangling,
// so it cannot be made from one.
class BareName {
 public:
  BareName() = default;
  BareName(std::u16string_view text) : text_(text) {}    // NOLINT: reads like a string by design
  BareName(const std::u16string& text) : text_(text) {}  // NOLINT
  BareName(const char16_t* text) : text_(text) {}        // NOLINT
  BareName(std::u16string&&) = delete;

  operator std::u16string_view() const noexcept { return text_; }    // NOLINT
  operator std::u16string() const { return std::u16string(text_); }  // NOLINT
  [[nodiscard]] std::u16string_view View() const noexcept { return text_; }

  friend bool operator==(const BareName& a, const BareName& b) noexcept { return a.text_ == b.text_; }

 private:
  std::u16string_view text_;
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

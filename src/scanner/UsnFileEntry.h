#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace lorvane::scanner {

// A record's bare name. It reads like the string it stands for. Made from a
// string it keeps a copy; the scan, which keeps a million names in a few
// large blocks for as long as their records live, lends it its characters
// instead (Borrowed), sparing a heap block per name.
class BareName {
 public:
  BareName() = default;
  BareName(const char16_t* text) : text_(std::u16string(text)) {}      // NOLINT: reads like a string by design
  BareName(const std::u16string& text) : text_(text) {}                // NOLINT
  BareName(std::u16string&& text) : text_(std::move(text)) {}          // NOLINT
  BareName(std::u16string_view text) : text_(std::u16string(text)) {}  // NOLINT

  // Characters kept elsewhere for at least as long as this name and its copies.
  static BareName Borrowed(std::u16string_view text) {
    BareName name;
    name.text_ = text;
    return name;
  }

  [[nodiscard]] std::u16string_view View() const noexcept {
    if (const auto* borrowed = std::get_if<std::u16string_view>(&text_)) {
      return *borrowed;
    }
    return std::get<std::u16string>(text_);
  }
  operator std::u16string_view() const noexcept { return View(); }    // NOLINT
  operator std::u16string() const { return std::u16string(View()); }  // NOLINT

  friend bool operator==(const BareName& a, const BareName& b) noexcept { return a.View() == b.View(); }

 private:
  std::variant<std::u16string_view, std::u16string> text_;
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

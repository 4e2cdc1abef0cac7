#pragma once
// The layout description of a form: a small text format, UTF-8, one
// statement a line.
//
//   # comment
//   object Panel1 Panel        opens a control: its name and kind
//     Align = left             a property: a key and one or more values
//     Bounds = 0 0 170 720     (integers, identifiers or "quoted strings")
//     Caption = "text \"quoted\" \\ \u{3000}"
//   end                        closes the innermost object
//
// Nesting gives the parent; the one outermost object is the form itself.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane::forms {

class LayoutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct LayoutValue {
  enum class Kind { Integer, Identifier, String };
  Kind kind = Kind::Identifier;
  long long integer = 0;
  std::string text;  // identifier or string contents, UTF-8
};

struct LayoutProperty {
  std::string key;
  std::vector<LayoutValue> values;
  int line = 0;
};

struct LayoutNode {
  std::string name;
  std::string kind;
  std::vector<LayoutProperty> properties;
  std::vector<LayoutNode> children;
  int line = 0;

  const LayoutProperty* Find(std::string_view key) const;
  // Typed readers: nullopt when the key is absent; LayoutError when present
  // with values of another shape.
  std::optional<long long> Integer(std::string_view key) const;
  std::optional<std::string> Identifier(std::string_view key) const;
  std::optional<std::string> String(std::string_view key) const;
  std::optional<bool> Boolean(std::string_view key) const;
  std::optional<std::vector<long long>> Integers(std::string_view key, std::size_t count) const;
};

// Parses a whole description; LayoutError names the line of the first fault.
LayoutNode ParseLayout(std::string_view text);

}  // namespace lorvane::forms

/*
 * Turns the text of a form description into a tree of nodes and answers typed questions about
 * their properties. ParseLayout walks the text line by line and keeps the objects still open on a
 * stack; ParseValues splits what follows a key or the word object into typed values. A finished
 * node moves into its parent when its end line is read, so the tree is built from the inside out.
 * The readers on LayoutNode check shape only when asked, using the line numbers stored while
 * parsing. Faults in either phase leave through Fail as a LayoutError.
 */
#include "forms/LayoutDescription.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace lorvane::forms {
namespace {

// Being noreturn lets callers such as Boolean end in a call to Fail without a return statement
// after it.
[[noreturn]] void Fail(int line, const std::string& what) {
  throw LayoutError("Layout description, line " + std::to_string(line) + ": " + what);
}

// The cast to unsigned char is needed because the ctype functions are undefined for negative
// values, which bytes above 0x7F become where char is signed.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.'; }

// Appends cp as one to four UTF-8 bytes. Surrogates and values above 0x10FFFF are refused first,
// so the branches below see only encodable values.
void AppendCodePoint(std::string& out, char32_t cp, int line) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) Fail(line, "escape names no Unicode scalar value");
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // For example, 0x3000 gives 0xE0 | 3, then 0x80 and 0x80, which are the bytes E3 80 80.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Splits the rest of a statement into values.
std::vector<LayoutValue> ParseValues(std::string_view s, int line) {
  // Each pass of the loop skips blanks, reads one value chosen by its first character, and then
  // insists on a blank or the end. Blank input gives an empty vector, which the callers turn into
  // their own errors.
  std::vector<LayoutValue> values;
  std::size_t i = 0;
  while (true) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i == s.size()) break;
    LayoutValue v;
    const char c = s[i];
    if (c == '"') {
      v.kind = LayoutValue::Kind::String;
      ++i;
      // Tells a string ended by its quote from one that ran off the end of the line; both leave
      // the loop below.
      bool closed = false;
      while (i < s.size()) {
        const char d = s[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d != '\\') {
          v.text += d;
          continue;
        }
        // A backslash as the last character has nothing to escape, so the string is reported as
        // unclosed.
        if (i == s.size()) break;
        const char e = s[i++];
        if (e == '"' || e == '\\') {
          v.text += e;
        } else if (e == 'n') {
          v.text += '\n';
        } else if (e == 't') {
          v.text += '\t';
        } else if (e == 'u' && i < s.size() && s[i] == '{') {
          const auto close = s.find('}', i);
          if (close == std::string_view::npos) Fail(line, "unclosed \\u{...} escape");
          unsigned long cp = 0;
          const auto digits = s.substr(i + 1, close - i - 1);
          const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, 16);
          // The whole text between the braces must be hexadecimal: from_chars stops at the first
          // other character, so "30g" leaves end short of the last digit and fails.
          if (ec != std::errc{} || end != digits.data() + digits.size() || digits.empty()) {
            Fail(line, "bad \\u{...} escape");
          }
          // Clamping comes before the cast because unsigned long may be wider than char32_t:
          // 0x100000041 would otherwise shrink to 0x41 and pass as a letter. 0x110000 is the first
          // value that AppendCodePoint refuses for being too large.
          AppendCodePoint(v.text, static_cast<char32_t>(cp > 0x110000 ? 0x110000 : cp), line);
          i = close + 1;
        } else {
          Fail(line, std::string("unknown escape \\") + e);
        }
      }
      if (!closed) Fail(line, "unclosed string");
    } else if (c == '-' || c == '+' || std::isdigit(static_cast<unsigned char>(c)) != 0) {
      v.kind = LayoutValue::Kind::Integer;
      std::size_t j = i + 1;
      while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])) != 0) ++j;
      auto digits = s.substr(i, j - i);
      // from_chars accepts a leading minus but no plus, so the plus is dropped here. A sign with
      // no digits after it still fails below, as does a number too large for long long.
      if (digits.front() == '+') digits.remove_prefix(1);
      const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v.integer);
      if (ec != std::errc{} || end != digits.data() + digits.size()) Fail(line, "bad number");
      i = j;
    } else if (IsIdentStart(c)) {
      std::size_t j = i + 1;
      while (j < s.size() && IsIdentChar(s[j])) ++j;
      // The kind stays at its default, Identifier.
      v.text = std::string(s.substr(i, j - i));
      i = j;
    } else {
      Fail(line, std::string("unexpected character '") + c + "'");
    }
    // Stops values from running together: 12abc would otherwise read as the number 12 followed by
    // the name abc.
    if (i < s.size() && s[i] != ' ' && s[i] != '\t') Fail(line, "values must be separated by blanks");
    values.push_back(std::move(v));
  }
  return values;
}

// A carriage return is removed only at the end, which is where it remains when a CR LF file is
// split at line feeds.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Returns its argument so that a caller can check the count and index the values in one
// expression; with a count of 1, values[0] is sure to exist.
const LayoutProperty& Only(const LayoutProperty& p, std::size_t count) {
  if (p.values.size() != count) Fail(p.line, p.key + " takes " + std::to_string(count) + " value(s)");
  return p;
}

}  // namespace

// The result points into properties and stays valid only while that vector is unchanged.
const LayoutProperty* LayoutNode::Find(std::string_view key) const {
  const LayoutProperty* found = nullptr;
  for (const auto& p : properties) {
    if (p.key == key) found = &p;  // the last statement wins
  }
  return found;
}

std::optional<long long> LayoutNode::Integer(std::string_view key) const {
  const auto* p = Find(key);
  if (p == nullptr) return std::nullopt;
  if (Only(*p, 1).values[0].kind != LayoutValue::Kind::Integer) Fail(p->line, p->key + " takes a number");
  return p->values[0].integer;
}

std::optional<std::string> LayoutNode::Identifier(std::string_view key) const {
  const auto* p = Find(key);
  if (p == nullptr) return std::nullopt;
  if (Only(*p, 1).values[0].kind != LayoutValue::Kind::Identifier) Fail(p->line, p->key + " takes a name");
  return p->values[0].text;
}

std::optional<std::string> LayoutNode::String(std::string_view key) const {
  const auto* p = Find(key);
  if (p == nullptr) return std::nullopt;
  if (Only(*p, 1).values[0].kind != LayoutValue::Kind::String) Fail(p->line, p->key + " takes a quoted text");
  return p->values[0].text;
}

// Reads through Identifier, so a quoted "true" is an error, and the spelling must be lower case.
std::optional<bool> LayoutNode::Boolean(std::string_view key) const {
  const auto word = Identifier(key);
  if (!word) return std::nullopt;
  if (*word == "true") return true;
  if (*word == "false") return false;
  // Find cannot return null here, because Identifier has just found the key.
  Fail(Find(key)->line, std::string(key) + " takes true or false");
}

// The count must match exactly: Bounds = 0 0 170 720 read with a count of 4 yields those four
// numbers in order.
std::optional<std::vector<long long>> LayoutNode::Integers(std::string_view key, std::size_t count) const {
  const auto* p = Find(key);
  if (p == nullptr) return std::nullopt;
  std::vector<long long> out;
  for (const auto& v : Only(*p, count).values) {
    if (v.kind != LayoutValue::Kind::Integer) Fail(p->line, p->key + " takes numbers");
    out.push_back(v.integer);
  }
  return out;
}

LayoutNode ParseLayout(std::string_view text) {
  // Skips a UTF-8 byte order mark, which would otherwise become part of the first statement.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<LayoutNode> stack;
  std::optional<LayoutNode> root;
  int line = 0;
  for (std::size_t pos = 0, eol = 0; eol != std::string_view::npos; pos = eol + 1) {
    ++line;
    eol = text.find('\n', pos);
    const auto s = Trim(text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos));
    // A # opens a comment only as the first character of a trimmed line, not after a value.
    if (s.empty() || s.front() == '#') continue;
    if (s == "end") {
      if (stack.empty()) Fail(line, "'end' without 'object'");
      // The node is moved out before the pop destroys its slot; the new top of the stack is then
      // its parent.
      LayoutNode done = std::move(stack.back());
      stack.pop_back();
      if (stack.empty()) {
        root = std::move(done);
      } else {
        stack.back().children.push_back(std::move(done));
      }
    } else if (s.substr(0, 7) == "object ") {
      // root is set only when the outermost object closes, so nested objects pass and a second
      // outermost one fails.
      if (root) Fail(line, "only one outermost object");
      const auto values = ParseValues(s.substr(7), line);
      if (values.size() != 2 || values[0].kind != LayoutValue::Kind::Identifier ||
          values[1].kind != LayoutValue::Kind::Identifier) {
        Fail(line, "expected: object <name> <kind>");
      }
      LayoutNode node;
      node.name = values[0].text;
      node.kind = values[1].text;
      node.line = line;
      stack.push_back(std::move(node));
    } else {
      // Splitting at the first equals sign leaves later ones to the value, as in Caption = "a=b".
      const auto eq = s.find('=');
      if (eq == std::string_view::npos) Fail(line, "expected: <key> = <values>");
      if (stack.empty()) Fail(line, "property outside an object");
      LayoutProperty p;
      p.key = std::string(Trim(s.substr(0, eq)));
      p.line = line;
      if (p.key.empty() || !IsIdentStart(p.key.front()) ||
          !std::all_of(p.key.begin(), p.key.end(), [](char c) { return IsIdentChar(c); })) {
        Fail(line, "bad property name");
      }
      p.values = ParseValues(s.substr(eq + 1), line);
      if (p.values.empty()) Fail(line, p.key + " has no value");
      stack.back().properties.push_back(std::move(p));
    }
  }
  // The top of the stack is the innermost open object, and the error names the line that opened
  // it.
  if (!stack.empty()) Fail(stack.back().line, "object " + stack.back().name + " has no 'end'");
  if (!root) Fail(line, "no object");
  return std::move(*root);
}

}  // namespace lorvane::forms

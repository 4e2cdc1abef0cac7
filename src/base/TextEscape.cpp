/*
 * Escapes text for CSV and JSON, appending to the caller's string. Both JSON forms share one table
 * of ASCII escapes; the UTF-16 form also converts to UTF-8, copying whole runs between escapes,
 * while the UTF-8 form copies byte by byte.
 */
#include "base/TextEscape.h"

#include <array>

#include "base/Utf.h"

namespace lorvane {
namespace {

constexpr std::array<char, 16> kHex{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};

void AppendUnicodeEscape(char16_t unit, std::string& out) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) {
    out += kHex[(unit >> shift) & 0xF];
  }
}

// Escapes one ASCII character where JSON needs it; false where it stands as is.
bool AppendAsciiEscape(char16_t c, std::string& out) {
  switch (c) {
    case u'"':
      out += "\\\"";
      return true;
    case u'\\':
      out += "\\\\";
      return true;
    case u'\b':
      out += "\\b";
      return true;
    case u'\f':
      out += "\\f";
      return true;
    case u'\n':
      out += "\\n";
      return true;
    case u'\r':
      out += "\\r";
      return true;
    case u'\t':
      out += "\\t";
      return true;
    default:
      break;
  }
  // Control characters without a short form end up here, as JSON allows none of them unescaped.
  if (c < 0x20) {
    AppendUnicodeEscape(c, out);
    return true;
  }
  return false;
}

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

void AppendCsvField(std::string_view utf8, std::string& out) {
  if (utf8.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += utf8;
    return;
  }
  out += '"';
  for (const char c : utf8) {
    // A quote is written twice, so a"b becomes "a""b".
    if (c == '"') {
      out += '"';
    }
    out += c;
  }
  out += '"';
}

void AppendJsonString(std::u16string_view text, std::string& out) {
  out += '"';
  std::size_t plain = 0;  // start of the run of characters that need no escape
  // Converts the pending run up to end. After each escape the caller must move plain past the
  // escaped character, or it would be written again.
  const auto flush = [&](std::size_t end) {
    if (end > plain) {
      AppendUtf8(text.substr(plain, end - plain), out);
    }
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // A valid pair stays in the run and is skipped whole, so its low half is not taken for a lone
    // surrogate.
    if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) {
      ++i;
      continue;
    }
    if (IsHigh(c) || IsLow(c)) {
      // A lone surrogate must not reach AppendUtf8, which would replace it with U+FFFD and lose
      // its value.
      flush(i);
      AppendUnicodeEscape(c, out);
      plain = i + 1;
      continue;
    }
    if (c < 0x20 || c == u'"' || c == u'\\') {
      flush(i);
      AppendAsciiEscape(c, out);
      plain = i + 1;
    }
  }
  flush(text.size());
  out += '"';
}

void AppendJsonString(std::string_view utf8, std::string& out) {
  out += '"';
  for (const char c : utf8) {
    const auto unit = static_cast<unsigned char>(c);
    // Bytes from 0x80 up belong to multi-byte characters and pass unchanged.
    if (unit >= 0x80 || !AppendAsciiEscape(unit, out)) {
      out += c;
    }
  }
  out += '"';
}

}  // namespace lorvane

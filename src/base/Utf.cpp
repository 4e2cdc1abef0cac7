/*
 * Converts between UTF-16 and UTF-8 without ever failing: what is malformed becomes U+FFFD and the
 * conversion goes on. Encoding writes into a buffer the caller has sized, with fast paths for
 * ASCII, and the string-returning forms build on it. Decoding checks each sequence for length,
 * range and shortest form before accepting it.
 */
#include "base/Utf.h"

#include <cstdint>
#include <cstring>

namespace lorvane {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Above U+FFFF the value less 0x10000 is split into two ten-bit halves: U+1F600 leaves 0xF600,
// which gives D83D and DE00.
void AppendUtf16(char32_t cp, std::u16string& out) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

}  // namespace

// out must have room for the longest result, which AppendUtf8 provides through MaxUtf8Bytes. The
// return value is the number of bytes written; no terminator is added.
std::size_t EncodeUtf8(std::u16string_view text, char* out) noexcept {
  const char16_t* in = text.data();
  const std::size_t n = text.size();
  char* const start = out;
  std::size_t i = 0;
  while (i < n) {
    // Paths are mostly ASCII: take eight code units at a time while they
    // are, tested as two words, then four.
    while (i + 8 <= n) {
      std::uint64_t low = 0;
      std::uint64_t high = 0;
      std::memcpy(&low, in + i, sizeof low);
      std::memcpy(&high, in + i + 4, sizeof high);
      // The mask covers every bit above the low seven in each 16-bit unit, so one non-ASCII unit
      // among the eight stops the fast loop before anything is written.
      if (((low | high) & 0xFF80FF80FF80FF80ULL) != 0) {
        break;
      }
      for (std::size_t k = 0; k < 8; ++k) {
        out[k] = static_cast<char>(in[i + k]);
      }
      out += 8;
      i += 8;
    }
    while (i + 4 <= n && (in[i] | in[i + 1] | in[i + 2] | in[i + 3]) < 0x80) {
      out[0] = static_cast<char>(in[i]);
      out[1] = static_cast<char>(in[i + 1]);
      out[2] = static_cast<char>(in[i + 2]);
      out[3] = static_cast<char>(in[i + 3]);
      out += 4;
      i += 4;
    }
    // The fast loops may have used up the text, and reading in[i] would then pass its end.
    if (i >= n) {
      break;
    }
    const char16_t c = in[i];
    char32_t cp = c;
    if (c < 0x80) {
      *out++ = static_cast<char>(c);
      ++i;
      continue;
    }
    if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(in[i + 1])) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The low half is stepped over here, the
      // high half by the common increment below.
      cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (static_cast<char32_t>(in[i + 1]) - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      cp = kReplacement;
    }
    ++i;
    // The value picks the length: U+00E9 is below 0x800 and becomes the two bytes C3 A9.
    if (cp < 0x800) {
      out[0] = static_cast<char>(0xC0 | (cp >> 6));
      out[1] = static_cast<char>(0x80 | (cp & 0x3F));
      out += 2;
    } else if (cp < 0x10000) {
      out[0] = static_cast<char>(0xE0 | (cp >> 12));
      out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out[2] = static_cast<char>(0x80 | (cp & 0x3F));
      out += 3;
    } else {
      out[0] = static_cast<char>(0xF0 | (cp >> 18));
      out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out[3] = static_cast<char>(0x80 | (cp & 0x3F));
      out += 4;
    }
  }
  return static_cast<std::size_t>(out - start);
}

void AppendUtf8(std::u16string_view text, std::string& out) {
  const std::size_t at = out.size();
  // Grows to the worst case so that the encoder can write in place, then shrinks to the bytes
  // really written.
  out.resize(at + MaxUtf8Bytes(text.size()));
  out.resize(at + EncodeUtf8(text, out.data() + at));
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendUtf8(text, out);
  return out;
}

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  const std::size_t n = text.size();
  std::size_t i = 0;
  auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  // The bounds test comes first, so a sequence cut off by the end of the text is rejected without
  // reading past it.
  auto cont = [&](std::size_t k) { return k < n && (byte(k) & 0xC0) == 0x80; };
  while (i < n) {
    const std::uint8_t b = byte(i);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    // These defaults stand unless a sequence proves valid, so a bad one uses up a single byte and
    // decoding resumes at the next: a final E2 82 yields two U+FFFD.
    char32_t cp = kReplacement;
    std::size_t len = 1;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (b >= 0xC2 && b <= 0xDF && cont(i + 1)) {
      cp = (static_cast<char32_t>(b & 0x1F) << 6) | (byte(i + 1) & 0x3F);
      len = 2;
    } else if (b >= 0xE0 && b <= 0xEF && cont(i + 1) && cont(i + 2)) {
      const char32_t v = (static_cast<char32_t>(b & 0x0F) << 12) | (static_cast<char32_t>(byte(i + 1) & 0x3F) << 6) |
                         (byte(i + 2) & 0x3F);
      // Refuses overlong forms and encoded surrogates; ED A0 80 would be D800.
      if (v >= 0x800 && (v < 0xD800 || v > 0xDFFF)) {
        cp = v;
        len = 3;
      }
    } else if (b >= 0xF0 && b <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      const char32_t v = (static_cast<char32_t>(b & 0x07) << 18) | (static_cast<char32_t>(byte(i + 1) & 0x3F) << 12) |
                         (static_cast<char32_t>(byte(i + 2) & 0x3F) << 6) | (byte(i + 3) & 0x3F);
      // Refuses overlong forms and values past the last code point; F4 90 80 80 would be 0x110000.
      if (v >= 0x10000 && v <= 0x10FFFF) {
        cp = v;
        len = 4;
      }
    }
    AppendUtf16(cp, out);
    i += len;
  }
  return out;
}

std::u16string DecodeUtf8File(std::span<const std::byte> bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());  // NOLINT
  // Only a byte order mark at the very start is dropped; it would otherwise become the first
  // character of the text.
  if (text.starts_with("\xEF\xBB\xBF")) {
    text.remove_prefix(3);
  }
  return FromUtf8(text);
}

}  // namespace lorvane

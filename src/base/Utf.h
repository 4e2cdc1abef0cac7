#pragma once
// Conversions between the UTF-16 used in memory and the UTF-8 of files and
// terminals. Unpaired surrogates become U+FFFD on the way to UTF-8; invalid
// UTF-8 becomes U+FFFD on the way back.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace lorvane {

// Appends the UTF-8 form of text to out.
void AppendUtf8(std::u16string_view text, std::string& out);

// The most bytes EncodeUtf8 writes for a text of `units` UTF-16 code units.
constexpr std::size_t MaxUtf8Bytes(std::size_t units) noexcept { return 3 * units; }

// Writes the UTF-8 form of text at out, which has room for
// MaxUtf8Bytes(text.size()) bytes, and returns the number of bytes written.
std::size_t EncodeUtf8(std::u16string_view text, char* out) noexcept;
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// A text file's bytes as UTF-16: a leading UTF-8 byte-order mark is taken as
// the encoding's sign and is not part of the text.
std::u16string DecodeUtf8File(std::span<const std::byte> bytes);

}  // namespace lorvane

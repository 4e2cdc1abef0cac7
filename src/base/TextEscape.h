#pragma once
// Fields of the machine-readable outputs: CSV (RFC 4180) and JSON strings.
#include <string>
#include <string_view>

namespace lorvane {

// Appends a CSV field holding utf8, quoted (with quotes doubled) only where
// it holds a comma, a quote, a CR or an LF, as RFC 4180 asks.
void AppendCsvField(std::string_view utf8, std::string& out);

// Appends text as a JSON string, quotes included. Control characters, the
// quote and the backslash are escaped; a surrogate without its pair is kept
// as a \udXXX escape, so a name that is not valid UTF-16 comes back unchanged
// from any JSON reader that keeps lone surrogates.
void AppendJsonString(std::u16string_view text, std::string& out);

// The same for text that is already UTF-8 (numbers, flag names, paths made
// of valid characters).
void AppendJsonString(std::string_view utf8, std::string& out);

}  // namespace lorvane

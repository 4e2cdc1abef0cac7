/*
 * Prints table rows as CSV or JSON Lines into a buffer that goes to the sink in large pieces. Both
 * writers skip the rows IsTableRow turns down, let FillFields set the values and then walk
 * kFields, so header, columns and keys share one order. End must follow the last row, since
 * destroying a writer does not flush what is still buffered.
 */
#include "timeline/TableWriters.h"

#include <span>

#include "base/TextEscape.h"
#include "base/Utf.h"

namespace lorvane::timeline {
namespace {

constexpr std::size_t kFlushAt = 1U << 18;

}  // namespace

// The size is checked only after a whole row, so the spare 4096 bytes let a usual last row fit
// without the buffer growing.
BufferedWriter::BufferedWriter(ByteSink& sink) : sink_(sink) { buffer_.reserve(kFlushAt + 4096); }

void BufferedWriter::MaybeFlush() {
  if (buffer_.size() >= kFlushAt) {
    Flush();
  }
}

void BufferedWriter::Flush() {
  sink_.Write(std::as_bytes(std::span(buffer_.data(), buffer_.size())));
  buffer_.clear();
}

void CsvWriter::Begin() {
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    buffer_.append(i == 0 ? "" : ",").append(kFields[i].key);
  }
  buffer_.append("\r\n");
}

void CsvWriter::Write(const Row& row) {
  if (!IsTableRow(row)) {
    return;
  }
  FillFields(row, letter_, values_);
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    if (i != 0) {
      buffer_.push_back(',');
    }
    // The comma is already written, so a missing value leaves an empty column and later ones keep
    // their place.
    if (!values_.present[i]) {
      continue;
    }
    if (kFields[i].kind == FieldKind::kName) {
      // Lone surrogates become U+FFFD, as in the paths listing.
      scratch_.clear();
      AppendUtf8(values_.names[i], scratch_);
      AppendCsvField(scratch_, buffer_);
    } else {
      // Numbers, booleans and the program's own names need no quotes.
      buffer_.append(values_.text[i]);
    }
  }
  buffer_.append("\r\n");
  MaybeFlush();
}

void JsonlWriter::Write(const Row& row) {
  if (!IsTableRow(row)) {
    return;
  }
  FillFields(row, letter_, values_);
  buffer_.push_back('{');
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    if (i != 0) {
      buffer_.push_back(',');
    }
    buffer_.push_back('"');
    buffer_.append(kFields[i].key);
    buffer_.append("\":");
    // A missing value still gets its key, so each object has the same keys.
    if (!values_.present[i]) {
      buffer_.append("null");
    } else if (kFields[i].kind == FieldKind::kName) {
      AppendJsonString(std::u16string_view(values_.names[i]), buffer_);
    } else if (kFields[i].kind == FieldKind::kText) {
      buffer_.push_back('"');
      buffer_.append(values_.text[i]);
      buffer_.push_back('"');
    } else {
      buffer_.append(values_.text[i]);
    }
  }
  buffer_.append("}\n");
  MaybeFlush();
}

}  // namespace lorvane::timeline

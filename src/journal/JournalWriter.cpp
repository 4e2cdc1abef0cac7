/*
 * Formats stored records as text, CSV or JSON lines and passes them to the sink in large pieces.
 * Write appends one record to buffer_ in the chosen format and flushes once the buffer is large
 * enough; the caller ends with Finish. Paths come from the PathRewind and names from the state's
 * store, so the records must be resolved before they are written. field_ is scratch space for a
 * value that needs escaping or checking, and is cleared before each use.
 */
#include "journal/JournalWriter.h"

#include "base/FileTime.h"
#include "base/FlagNames.h"
#include "base/TextEscape.h"
#include "base/Utf.h"
#include "journal/UsnNames.h"

namespace lorvane::journal {
namespace {

constexpr std::size_t kFlushBytes = 1U << 18;

constexpr std::string_view kCsvHeader =
    "usn,timestamp,reasons,source_info,attributes,entry,sequence,parent_entry,parent_sequence,security_id,name,path,"
    "path_resolved,version,extents\r\n";

std::u16string_view NameOf(const StoredRecord& record, const NameState& state) {
  return std::u16string_view(state.Names()).substr(static_cast<std::size_t>(record.nameOffset), record.nameLength);
}

// Version 4 records describe changed extents and carry no time, attributes, security id or name.
// The formats leave those values out and give the number of extents instead.
bool Named(const StoredRecord& record) { return record.version != 4; }

}  // namespace

JournalWriter::JournalWriter(JournalFormat format, ByteSink& sink) : format_(format), sink_(sink) {
  // The size is checked only after a whole record is appended, so the buffer may pass the limit by
  // one record. The extra room usually spares a reallocation then.
  buffer_.reserve(kFlushBytes + 8192);
  if (format_ == JournalFormat::kCsv) {
    // Goes through the buffer like any row, so a journal without records still gives a header once
    // Finish runs.
    buffer_ += kCsvHeader;
  }
}

void JournalWriter::Write(const StoredRecord& record, const NameState& state, const PathRewind& paths) {
  switch (format_) {
    case JournalFormat::kText:
      Text(record, state, paths);
      break;
    case JournalFormat::kCsv:
      Csv(record, state, paths);
      break;
    case JournalFormat::kJsonl:
      Json(record, state, paths);
      break;
  }
  FlushIfFull();
}

// Also serves as the flush between records, so it closes nothing and may be called repeatedly.
// With an empty buffer the sink gets a write of zero bytes.
void JournalWriter::Finish() {
  sink_.Write(std::as_bytes(std::span(buffer_.data(), buffer_.size())));
  buffer_.clear();
}

void JournalWriter::FlushIfFull() {
  if (buffer_.size() >= kFlushBytes) {
    Finish();
  }
}

void JournalWriter::Text(const StoredRecord& record, const NameState& /*state*/, const PathRewind& paths) {
  // USN, time, reasons, path: what a reader scans for first.
  buffer_ += std::to_string(record.usn);
  buffer_ += ' ';
  // A dash stands for an absent value, so the columns before the path keep their places.
  if (Named(record) && record.timestamp != 0) {
    AppendIsoFileTime(record.timestamp, buffer_);
  } else {
    buffer_ += '-';
  }
  buffer_ += ' ';
  if (record.reasons != 0) {
    AppendFlagNames(record.reasons, UsnReasonNames(), buffer_);
  } else {
    buffer_ += '-';
  }
  buffer_ += ' ';
  // A name may hold any character but '\0' and '/': control characters
  // would move the terminal's cursor or start a line of their own.
  field_.clear();
  paths.AppendPath(record, field_);
  for (char& c : field_) {
    // The cast matters where char is signed: bytes of 0x80 and above would be negative, and every
    // non-ASCII letter in UTF-8 would turn into question marks.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      c = '?';
    }
  }
  buffer_ += field_;
  if (!Named(record)) {
    buffer_ += " (";
    buffer_ += std::to_string(record.extents);
    buffer_ += record.extents == 1 ? " extent)" : " extents)";
  }
  buffer_ += '\n';
}

// Writes the columns in the order of kCsvHeader; the two must change together. A value the record
// lacks leaves its column empty, but the comma is still written, so each row has 15 columns.
void JournalWriter::Csv(const StoredRecord& record, const NameState& state, const PathRewind& paths) {
  const bool named = Named(record);
  buffer_ += std::to_string(record.usn);
  buffer_ += ',';
  if (named) {
    AppendIsoFileTime(record.timestamp, buffer_);
  }
  buffer_ += ',';
  field_.clear();
  // Flag names go in without quoting, here and in the next two flag columns, so neither they nor
  // what joins them may hold a comma, a quote or a line break.
  AppendFlagNames(record.reasons, UsnReasonNames(), field_);
  buffer_ += field_;
  buffer_ += ',';
  field_.clear();
  AppendFlagNames(record.sourceInfo, UsnSourceNames(), field_);
  buffer_ += field_;
  buffer_ += ',';
  if (named) {
    field_.clear();
    AppendFlagNames(record.attributes, FileAttributeNames(), field_);
    buffer_ += field_;
  }
  buffer_ += ',';
  buffer_ += std::to_string(EntryOf(record.file));
  buffer_ += ',';
  buffer_ += std::to_string(SequenceOf(record.file));
  buffer_ += ',';
  buffer_ += std::to_string(EntryOf(record.parent));
  buffer_ += ',';
  buffer_ += std::to_string(SequenceOf(record.parent));
  buffer_ += ',';
  if (named) {
    buffer_ += std::to_string(record.securityId);
  }
  buffer_ += ',';
  if (named) {
    field_.clear();
    // AppendCsvField gets UTF-8, so the name is converted in field_ first and quoted from there.
    AppendUtf8(NameOf(record, state), field_);
    AppendCsvField(field_, buffer_);
  }
  buffer_ += ',';
  field_.clear();
  paths.AppendPath(record, field_);
  AppendCsvField(field_, buffer_);
  // The literal brings the commas on both sides of path_resolved.
  buffer_ += record.resolved ? ",true," : ",false,";
  buffer_ += std::to_string(record.version);
  buffer_ += ',';
  // The reverse of the other optional columns: only version 4 records fill it.
  if (!named) {
    buffer_ += std::to_string(record.extents);
  }
  buffer_ += "\r\n";  // RFC 4180's line end, as the timeline's CSV
}

// Writes one object per line with the same keys for each record. What a record lacks is null
// rather than an empty string or 0, so a reader can tell it from a real value.
void JournalWriter::Json(const StoredRecord& record, const NameState& state, const PathRewind& paths) {
  const bool named = Named(record);
  buffer_ += "{\"usn\":";
  buffer_ += std::to_string(record.usn);
  buffer_ += ",\"timestamp\":";
  field_.clear();
  if (named) {
    AppendIsoFileTime(record.timestamp, field_);
  }
  // Empty for a version 4 record, and also when AppendIsoFileTime adds nothing for the time; both
  // become null.
  if (field_.empty()) {
    buffer_ += "null";
  } else {
    AppendJsonString(field_, buffer_);
  }
  buffer_ += ",\"reasons\":";
  field_.clear();
  AppendFlagNames(record.reasons, UsnReasonNames(), field_);
  AppendJsonString(field_, buffer_);
  buffer_ += ",\"source_info\":";
  field_.clear();
  AppendFlagNames(record.sourceInfo, UsnSourceNames(), field_);
  AppendJsonString(field_, buffer_);
  buffer_ += ",\"attributes\":";
  if (named) {
    field_.clear();
    AppendFlagNames(record.attributes, FileAttributeNames(), field_);
    AppendJsonString(field_, buffer_);
  } else {
    buffer_ += "null";
  }
  buffer_ += ",\"entry\":";
  buffer_ += std::to_string(EntryOf(record.file));
  buffer_ += ",\"sequence\":";
  buffer_ += std::to_string(SequenceOf(record.file));
  buffer_ += ",\"parent_entry\":";
  buffer_ += std::to_string(EntryOf(record.parent));
  buffer_ += ",\"parent_sequence\":";
  buffer_ += std::to_string(SequenceOf(record.parent));
  buffer_ += ",\"security_id\":";
  buffer_ += named ? std::to_string(record.securityId) : "null";
  buffer_ += ",\"name\":";
  if (named) {
    // Passes the UTF-16 name directly, without the step through field_ that the CSV needs.
    AppendJsonString(NameOf(record, state), buffer_);
  } else {
    buffer_ += "null";
  }
  buffer_ += ",\"path\":";
  field_.clear();
  paths.AppendPath(record, field_);
  AppendJsonString(field_, buffer_);
  buffer_ += record.resolved ? ",\"path_resolved\":true" : ",\"path_resolved\":false";
  buffer_ += ",\"version\":";
  buffer_ += std::to_string(record.version);
  buffer_ += ",\"extents\":";
  buffer_ += named ? "null" : std::to_string(record.extents);
  buffer_ += "}\n";
}

}  // namespace lorvane::journal

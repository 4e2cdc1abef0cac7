#pragma once
// The journal's records as text: a line per record for reading in a
// terminal, CSV with a header row, or JSON Lines with the CSV's column names
// as keys.
#include <string>

#include "journal/JournalRecords.h"
#include "journal/PathRewind.h"
#include "scanner/ByteSink.h"

namespace lorvane::journal {

enum class JournalFormat { kText, kCsv, kJsonl };

class JournalWriter {
 public:
  JournalWriter(JournalFormat format, ByteSink& sink);
  JournalWriter(const JournalWriter&) = delete;
  JournalWriter& operator=(const JournalWriter&) = delete;
  ~JournalWriter() = default;

  void Write(const StoredRecord& record, const NameState& state, const PathRewind& paths);
  // Writes what is still buffered.
  void Finish();

 private:
  void Text(const StoredRecord& record, const NameState& state, const PathRewind& paths);
  void Csv(const StoredRecord& record, const NameState& state, const PathRewind& paths);
  void Json(const StoredRecord& record, const NameState& state, const PathRewind& paths);
  void FlushIfFull();

  JournalFormat format_;
  ByteSink& sink_;
  std::string buffer_;
  std::string field_;
};

}  // namespace lorvane::journal

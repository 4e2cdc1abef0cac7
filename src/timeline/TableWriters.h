#pragma once
// CSV (RFC 4180, UTF-8, a header row) and JSON Lines (one object a line)
// of the same fields.
#include <string>

#include "scanner/ByteSink.h"
#include "timeline/Fields.h"
#include "timeline/Row.h"

namespace lorvane::timeline {

class BufferedWriter : public RowWriter {
 public:
  explicit BufferedWriter(ByteSink& sink);
  void End() override { Flush(); }

 protected:
  void MaybeFlush();
  void Flush();
  std::string buffer_;

 private:
  ByteSink& sink_;
};

class CsvWriter final : public BufferedWriter {
 public:
  CsvWriter(ByteSink& sink, char16_t letter) : BufferedWriter(sink), letter_(letter) {}
  void Begin() override;
  void Write(const Row& row) override;

 private:
  char16_t letter_;
  FieldValues values_;
  std::string scratch_;
};

class JsonlWriter final : public BufferedWriter {
 public:
  JsonlWriter(ByteSink& sink, char16_t letter) : BufferedWriter(sink), letter_(letter) {}
  void Write(const Row& row) override;

 private:
  char16_t letter_;
  FieldValues values_;
};

}  // namespace lorvane::timeline

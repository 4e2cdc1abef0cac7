#pragma once
// The fields of a CSV or JSON Lines row, named once for both writers.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "timeline/Row.h"

namespace lorvane::timeline {

// kText is written by the program itself (times, flag and attribute type
// names): printable ASCII with no quote or backslash, needing no escapes.
enum class FieldKind { kNumber, kBool, kText, kName };

struct FieldSpec {
  std::string_view key;
  FieldKind kind;
};

inline constexpr std::array<FieldSpec, 26> kFields{{
    {"entry", FieldKind::kNumber},        {"sequence", FieldKind::kNumber},
    {"parent_entry", FieldKind::kNumber}, {"parent_sequence", FieldKind::kNumber},
    {"in_use", FieldKind::kBool},         {"is_directory", FieldKind::kBool},
    {"path", FieldKind::kName},           {"name", FieldKind::kName},
    {"stream", FieldKind::kName},         {"stream_type", FieldKind::kText},
    {"size", FieldKind::kNumber},         {"allocated_size", FieldKind::kNumber},
    {"si_created", FieldKind::kText},     {"si_modified", FieldKind::kText},
    {"si_changed", FieldKind::kText},     {"si_accessed", FieldKind::kText},
    {"fn_created", FieldKind::kText},     {"fn_modified", FieldKind::kText},
    {"fn_changed", FieldKind::kText},     {"fn_accessed", FieldKind::kText},
    {"flags", FieldKind::kText},          {"usn", FieldKind::kNumber},
    {"security_id", FieldKind::kNumber},  {"owner_id", FieldKind::kNumber},
    {"links", FieldKind::kNumber},        {"damaged", FieldKind::kBool},
}};

// One row's values, field by field; a field with no value is empty (CSV)
// or null (JSON).
struct FieldValues {
  std::array<std::string, kFields.size()> text;      // kNumber, kBool, kText
  std::array<std::u16string, kFields.size()> names;  // kName
  std::array<bool, kFields.size()> present{};
  // The last times written as text: a record's times repeat among its
  // names and rows, and writing one is the dearest part of a row.
  static constexpr std::size_t kRecentTimes = 8;
  std::array<std::uint64_t, kRecentTimes> recentTimes{};
  std::array<std::string, kRecentTimes> recentText;
  std::size_t nextRecent = 0;
};

// Whether the CSV and JSON Lines outputs show a row: one per name and
// attribute; the body file's own lines ($FILE_NAME, ".", $OrphanFiles) are not.
bool IsTableRow(const Row& row);

void FillFields(const Row& row, char16_t letter, FieldValues& out);

}  // namespace lorvane::timeline

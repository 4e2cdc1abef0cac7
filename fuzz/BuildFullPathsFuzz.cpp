// BuildFullPaths on arbitrary graphs of reference numbers: self-parents,
// rings, numbers shared by several lines, very deep chains, top bits set.
// Checks that it ends, keeps every line with its own record and bare name,
// orders the lines by number, and writes each line's path as the literal
// walk does; where the literal walk would never end (a ring), as the walk
// that stops at the first entry it has already passed.
//
// Input: one byte of setup (drive letter, whether the list starts ordered by
// text), then entries: a number, a parent number (one byte each, or 0xFF and
// eight bytes), a name length byte and that many name units of one byte each.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "scanner/uSearchNTFS.h"

namespace {

using lorvane::fuzz::FuzzInput;
using lorvane::scanner::EntryList;
using lorvane::scanner::TUsnFileEntry;

constexpr char16_t kLetters[] = u"CDEFKXYZcdkz0_\\:";
constexpr std::size_t kMaxEntries = 2000;

std::uint64_t TakeReference(FuzzInput& in) {
  const auto small = in.Take<std::uint8_t>();
  if (small != 0xFF) {
    return small;
  }
  return in.Take<std::uint64_t>();
}

// Units that matter to paths (separators, the drive colon, surrogates, a
// zero) beside plain letters.
char16_t NameUnit(std::uint8_t byte) {
  switch (byte) {
    case 0xF0:
      return u'\\';
    case 0xF1:
      return u':';
    case 0xF2:
      return u'\0';
    case 0xF3:
      return 0xD800;
    case 0xF4:
      return 0xDC00;
    case 0xF5:
      return 0xFFFF;
    default:
      return static_cast<char16_t>(byte);
  }
}

// The parent lookup as documented: a binary search over the whole array for
// the lowest index whose element is not below the number sought.
bool LookUp(const std::vector<std::uint64_t>& refs, std::uint64_t number, std::size_t& index) {
  std::size_t low = 0;
  std::size_t high = refs.size();
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (refs[mid] < number) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  index = low;
  return low < refs.size() && refs[low] == number;
}

// Steps 4.1 to 4.4 for one line. Prepending each ancestor's name to the text
// gives the names from the topmost down; they are gathered first and joined
// once, which writes the same text. False when the walk passes more parents
// than there are lines, which only a ring allows.
bool LiteralWalk(char16_t letter, const std::vector<const TUsnFileEntry*>& records,
                 const std::vector<std::uint64_t>& refs, std::size_t i, std::u16string& text) {
  std::vector<std::size_t> ancestors;
  std::uint64_t p = records[i]->ParentRef;
  std::size_t k = 0;
  while (LookUp(refs, p, k)) {
    if (ancestors.size() == records.size()) {
      return false;
    }
    ancestors.push_back(k);
    p = records[k]->ParentRef;
  }
  text.assign(1, letter);
  text.append(u":\\");
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
    text.append(records[*it]->Name);
    text.push_back(u'\\');
  }
  text.append(records[i]->Name);
  return true;
}

// The bound this code base chose for rings: the walk of a line stops at the
// first entry it has already passed, the line itself included.
std::u16string StoppingWalk(char16_t letter, const std::vector<const TUsnFileEntry*>& records,
                            const std::vector<std::uint64_t>& refs, std::size_t i) {
  std::vector<bool> passed(records.size(), false);
  passed[i] = true;
  std::vector<std::size_t> ancestors;
  std::size_t k = 0;
  for (std::uint64_t p = records[i]->ParentRef; LookUp(refs, p, k) && !passed[k]; p = records[k]->ParentRef) {
    passed[k] = true;
    ancestors.push_back(k);
  }
  std::u16string text(1, letter);
  text.append(u":\\");
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
    text.append(records[*it]->Name.View());
    text.push_back(u'\\');
  }
  text.append(records[i]->Name.View());
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const auto setup = in.Take<std::uint8_t>();
  const char16_t letter = kLetters[setup & 15U];
  const bool startsSorted = (setup & 0x10U) != 0;

  std::deque<TUsnFileEntry> records;
  std::vector<std::u16string> names;
  while (!in.Empty() && records.size() < kMaxEntries) {
    TUsnFileEntry entry;
    entry.FileRef = TakeReference(in);
    entry.ParentRef = TakeReference(in);
    const auto length = in.Take<std::uint8_t>() % 16U;
    std::u16string name;
    for (std::size_t u = 0; u < length; ++u) {
      name.push_back(NameUnit(in.Take<std::uint8_t>()));
    }
    entry.Name = name;
    names.push_back(name);
    records.push_back(std::move(entry));
  }

  EntryList list;
  list.SetSorted(startsSorted);
  for (TUsnFileEntry& record : records) {
    list.AddObject(record.Name, &record);
  }
  lorvane::scanner::BuildFullPaths(letter, list);

  // The same lines, each with its own record, whose bare name is unchanged.
  const std::size_t n = records.size();
  FUZZ_CHECK(list.Count() == n);
  FUZZ_CHECK(!list.Sorted());
  std::unordered_map<const TUsnFileEntry*, std::size_t> indexOf;
  for (std::size_t k = 0; k < n; ++k) {
    indexOf.emplace(&records[k], k);
  }
  std::vector<bool> carried(n, false);
  std::vector<const TUsnFileEntry*> order(n);
  std::vector<std::uint64_t> refs(n);
  for (std::size_t i = 0; i < n; ++i) {
    const TUsnFileEntry* record = list.Object(i);
    FUZZ_CHECK(record != nullptr);
    const auto found = indexOf.find(record);
    FUZZ_CHECK(found != indexOf.end());
    const std::size_t at = found->second;
    FUZZ_CHECK(!carried[at]);
    carried[at] = true;
    FUZZ_CHECK(record->Name == names[at]);
    order[i] = record;
    refs[i] = record->FileRef;
    FUZZ_CHECK(i == 0 || refs[i - 1] <= refs[i]);
  }

  const std::u16string prefix = std::u16string(1, letter) + u":\\";
  std::u16string literal;
  for (std::size_t i = 0; i < n; ++i) {
    const std::u16string& text = list.Text(i);
    FUZZ_CHECK(text.compare(0, prefix.size(), prefix) == 0);
    const std::u16string_view name = order[i]->Name.View();
    FUZZ_CHECK(text.size() >= prefix.size() + name.size());
    FUZZ_CHECK(text.compare(text.size() - name.size(), name.size(), name) == 0);
    if (LiteralWalk(letter, order, refs, i, literal)) {
      FUZZ_CHECK(text == literal);
    } else {
      FUZZ_CHECK(text == StoppingWalk(letter, order, refs, i));
    }
  }
  return 0;
}

/*
 * Runs whole scans against a scripted platform and records which phase reports arrive, in what
 * order, and how many lines the list holds at each.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scanner/uSearchNTFS.h"
#include "support/FakeVolumePlatform.h"

namespace lorvane::scanner {
namespace {

using testing::AnswerBuilder;
using testing::FakeVolumePlatform;

class Recorder final : public ScanPhases {
 public:
  void Finished(std::string_view phase) override {
    seen.emplace_back(phase);
    // Counted inside the callback, so it shows the list as it stood when that phase was reported,
    // not after the scan.
    linesThen.push_back(list != nullptr ? list->Count() : 0);
  }
  const EntryList* list = nullptr;
  std::vector<std::string> seen;
  std::vector<std::size_t> linesThen;
};

TEST(ScanPhases, ReportedOnceEachInOrderAfterTheEnumerationEnds) {
  FakeVolumePlatform fake;
  // Record 41 names 40 as its parent, so the second line's path must join both names. Further
  // requests find the queue empty and get ERROR_HANDLE_EOF.
  fake.enumAnswers = {FakeVolumePlatform::Answer(AnswerBuilder(100).Record(40, 7, u"a").Record(41, 40, u"b"))};
  EntryList list;
  Recorder phases;
  phases.list = &list;
  ASSERT_TRUE(GetNtfsFileList(fake, u'D', list, &phases));
  EXPECT_EQ(phases.seen, (std::vector<std::string>{"enumeration", "sort", "paths"}));
  EXPECT_EQ(phases.linesThen, (std::vector<std::size_t>{2, 2, 2}));
  EXPECT_EQ(list.Text(1), u"D:\\a\\b");
}

TEST(ScanPhases, NoneForAScanRefusedBeforeItsEnumeration) {
  FakeVolumePlatform fake;
  fake.fileSystemName = u"FAT32";
  EntryList list;
  Recorder phases;
  EXPECT_FALSE(GetNtfsFileList(fake, u'D', list, &phases));
  EXPECT_TRUE(phases.seen.empty());
}

}  // namespace
}  // namespace lorvane::scanner

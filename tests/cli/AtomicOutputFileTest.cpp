/*
 * Output must appear under its final name only once it is committed. Each test works in a folder
 * of its own, so counting the entries there shows whether a temporary file was left behind. An
 * object destroyed without a commit, here through an exception, must leave nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "cli/AtomicOutputFile.h"
#include "support/FileText.h"

namespace lorvane::cli {
namespace {

namespace fs = std::filesystem;

void Put(AtomicOutputFile& file, std::string_view text) {
  file.Sink().Write(std::as_bytes(std::span(text.data(), text.size())));
}

class AtomicOutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("atomic-output-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The same seed and test give the same name, so a run that was stopped may have left this
    // folder filled.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  [[nodiscard]] std::size_t Files() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
  }
  fs::path folder_;
};

TEST_F(AtomicOutputFileTest, CommitGivesTheWholeFileItsName) {
  const fs::path target = folder_ / "out.csv";
  {
    // The temporary stream is closed at the end of this statement, so the old text is in the file
    // before the new one is opened.
    std::ofstream(target) << "old";
    AtomicOutputFile file(target.string());
    Put(file, "new ");
    Put(file, "text");
    EXPECT_EQ(testing::ReadFileText(target), "old") << "the old file stays until the new one is whole";
    file.Commit();
  }
  EXPECT_EQ(testing::ReadFileText(target), "new text");
  EXPECT_EQ(Files(), 1U) << "nothing left beside it";
}

TEST_F(AtomicOutputFileTest, AFailedRunLeavesNoPartialFile) {
  const fs::path target = folder_ / "out.jsonl";
  try {
    // The throw destroys this object without a commit, so its destructor has to clean up.
    AtomicOutputFile file(target.string());
    Put(file, "half a line");
    throw std::runtime_error("the volume could not be read");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(Files(), 0U);
}

TEST_F(AtomicOutputFileTest, AFolderThatIsNotThereIsAWriteFailure) {
  EXPECT_THROW(AtomicOutputFile((folder_ / "missing" / "out.csv").string()), WriteFailed);
}

}  // namespace
}  // namespace lorvane::cli

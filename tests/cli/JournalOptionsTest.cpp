// What the command line may hold with --journal, and what --format means
// without it.
#include <gtest/gtest.h>

#include "cli/Options.h"

namespace lorvane::cli {
namespace {

TEST(JournalOptions, FillsTheVolumeTheFormatAndTheJournalCopy) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string volume;
    bool mftFile;
    std::optional<OutputFormat> format;
    // Filled when --journal is used together with --mft. With `--journal v.img` alone, v.img is
    // the volume and this stays empty; with `--mft m.mft --journal j.bin`, m.mft is the volume and
    // j.bin lands here.
    std::optional<std::string> journalFile;
    bool journal;
  };
  const Case cases[] = {
      {"a volume's journal, as text unless told",
       {"--journal", "v.img"},
       "v.img",
       false,
       OutputFormat::kText,
       std::nullopt,
       true},
      {"with a partition",
       {"--journal", "--partition", "2", "--format", "csv", "d.img"},
       "d.img",
       false,
       OutputFormat::kCsv,
       std::nullopt,
       true},
      {"the journal of copies",
       {"--format=jsonl", "--mft", "m.mft", "--journal", "j.bin"},
       "m.mft",
       true,
       OutputFormat::kJsonl,
       "j.bin",
       true},
      {"the paths format is the listing's own",
       {"--format", "paths", "v.img"},
       "v.img",
       false,
       OutputFormat::kPaths,
       std::nullopt,
       false},
  };
  for (const Case& c : cases) {
    const auto parsed = ParseOptions(c.args);
    // The text after << is evaluated only when the assertion fails. On success the variant holds
    // Options, and asking it for a UsageError would throw.
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << c.what << ": " << std::get<UsageError>(parsed).message;
    const Options& o = std::get<Options>(parsed);
    EXPECT_EQ(o.volume, c.volume) << c.what;
    EXPECT_EQ(o.mftFile, c.mftFile) << c.what;
    EXPECT_EQ(o.format, c.format) << c.what;
    // An expected nullopt demands that the field is unset, so a parser that stored an empty string
    // here would fail.
    EXPECT_EQ(o.journalFile, c.journalFile) << c.what;
    EXPECT_EQ(o.journal, c.journal) << c.what;
  }
}

}  // namespace
}  // namespace lorvane::cli

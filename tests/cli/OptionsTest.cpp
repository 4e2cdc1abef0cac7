/*
 * Feeds argument lists to ParseOptions and checks the variant it returns, which holds either the
 * filled Options or a UsageError. The main table compares the result with an Options built by
 * Make, so fields a case does not name are held to their defaults. Partition and offset have a
 * table of their own, because the main test does not compare them. The last test pins the wording
 * of the help and version texts that users and the benchmark see.
 */
#include <gtest/gtest.h>

#include "cli/Options.h"

namespace lorvane::cli {
namespace {

struct OptionsCase {
  const char* what;
  std::vector<std::string> args;
  bool usageError;
  // Ignored when usageError is true; those cases pass {} here.
  Options expected;
};

// Starts from a default Options and lets the lambda change it in place, so a case states just the
// fields its arguments should set. A flag switched on by mistake then differs from the default and
// fails the comparison.
Options Make(auto change) {
  Options o;
  change(o);
  return o;
}

class ParseOptionsTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(ParseOptionsTest, Parses) {
  const OptionsCase& c = GetParam();
  const auto parsed = ParseOptions(c.args);
  if (c.usageError) {
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << c.what;
    // A refusal must say something, but the wording is left free here.
    EXPECT_FALSE(std::get<UsageError>(parsed).message.empty());
    // A refused command line has no Options to compare, and std::get would throw below.
    return;
  }
  ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << c.what << ": " << std::get<UsageError>(parsed).message;
  const Options& o = std::get<Options>(parsed);
  EXPECT_EQ(o.help, c.expected.help) << c.what;
  EXPECT_EQ(o.version, c.expected.version) << c.what;
  EXPECT_EQ(o.volume, c.expected.volume) << c.what;
  EXPECT_EQ(o.mftFile, c.expected.mftFile) << c.what;
  EXPECT_EQ(o.letter, c.expected.letter) << c.what;
  EXPECT_EQ(o.nulTerminated, c.expected.nulTerminated) << c.what;
  EXPECT_EQ(o.listingFile, c.expected.listingFile) << c.what;
  EXPECT_EQ(o.seek, c.expected.seek) << c.what;
  EXPECT_EQ(o.timings, c.expected.timings) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseOptionsTest,
    ::testing::Values(OptionsCase{"volume alone", {"v.img"}, false, Make([](Options& o) { o.volume = "v.img"; })},
                      OptionsCase{"every option",
                                  {"--letter", "c", "-0", "--listing-file", "out.txt", "--seek", "中文", "/dev/sdb1"},
                                  false,
                                  Make([](Options& o) {
                                    o.volume = "/dev/sdb1";
                                    // The letter keeps the case it was typed in: "c" stays u'c',
                                    // and "E" in the next case stays u'E'.
                                    o.letter = u'c';
                                    o.nulTerminated = true;
                                    o.listingFile = "out.txt";
                                    // Arguments arrive as UTF-8 and the text to seek is kept as
                                    // UTF-16, so this also checks the conversion beyond ASCII.
                                    o.seek = u"中文";
                                  })},
                      OptionsCase{"values after =", {"--letter=E", "--seek=a=b", "v.img"}, false, Make([](Options& o) {
                                    o.volume = "v.img";
                                    o.letter = u'E';
                                    // Only the first = parts the option from its value:
                                    // "--seek=a=b" seeks "a=b".
                                    o.seek = u"a=b";
                                  })},
                      OptionsCase{"empty seek text is a text", {"--seek", "", "v.img"}, false, Make([](Options& o) {
                                    o.volume = "v.img";
                                    // An empty value is accepted for --seek, whereas
                                    // --listing-file and --mft refuse one, as the cases further
                                    // down show.
                                    o.seek = u"";
                                  })},
                      OptionsCase{"a volume after --", {"--", "-odd.img"}, false, Make([](Options& o) {
                                    // After -- a leading dash no longer marks an option, so a file
                                    // named "-odd.img" can be reached.
                                    o.volume = "-odd.img";
                                  })},
                      OptionsCase{"help needs no volume", {"--help"}, false, Make([](Options& o) { o.help = true; })},
                      OptionsCase{"-h", {"-h", "v.img"}, false, Make([](Options& o) {
                                    o.help = true;
                                    // Asking for help leaves the volume empty even though v.img
                                    // was given.
                                    o.volume = "";
                                  })},
                      OptionsCase{"version", {"--version"}, false, Make([](Options& o) { o.version = true; })},
                      OptionsCase{"no volume", {}, true, {}}, OptionsCase{"two volumes", {"a.img", "b.img"}, true, {}},
                      OptionsCase{"unknown option", {"--fast", "v.img"}, true, {}},
                      OptionsCase{"letter missing its value", {"v.img", "--letter"}, true, {}},
                      OptionsCase{"letter of two characters", {"--letter", "CD", "v.img"}, true, {}},
                      OptionsCase{"letter not a letter", {"--letter", "1", "v.img"}, true, {}},
                      OptionsCase{"letter beyond ASCII", {"--letter", "é", "v.img"}, true, {}},
                      OptionsCase{"listing file without a name", {"--listing-file=", "v.img"}, true, {}},
                      OptionsCase{"-0 with a value", {"-0=x", "v.img"}, true, {}},
                      OptionsCase{"timings", {"v.img", "--timings"}, false, Make([](Options& o) {
                                    // Options may follow the volume as well as precede it.
                                    o.volume = "v.img";
                                    o.timings = true;
                                  })},
                      OptionsCase{"timings with a value", {"--timings=yes", "v.img"}, true, {}},
                      OptionsCase{"a $MFT file", {"--mft", "copy.mft", "-0"}, false, Make([](Options& o) {
                                    // The $MFT copy takes the place of the volume and mftFile
                                    // tells the two apart. That is why a second name, whether a
                                    // plain volume or another --mft, is refused as one too many.
                                    o.volume = "copy.mft";
                                    o.mftFile = true;
                                    o.nulTerminated = true;
                                  })},
                      OptionsCase{"a $MFT file after =", {"--mft=copy.mft"}, false, Make([](Options& o) {
                                    o.volume = "copy.mft";
                                    o.mftFile = true;
                                  })},
                      OptionsCase{"a $MFT file and a volume", {"--mft", "copy.mft", "v.img"}, true, {}},
                      OptionsCase{"two $MFT files", {"--mft", "a.mft", "--mft", "b.mft"}, true, {}},
                      OptionsCase{"--mft missing its file", {"--mft"}, true, {}},
                      OptionsCase{"--mft with an empty name", {"--mft="}, true, {}}));

// Where the volume lies in a disk image: a partition number or a byte offset,
// not both, whole decimal numbers without sign or overflow.
TEST(ParseOptions, PartitionAndOffset) {
  const struct {
    std::vector<std::string> args;
    // Partitions count from 1, so 0 is refused, as are a plus sign and 99999999999, which does not
    // fit an int.
    std::optional<int> partition;
    // Being optional, it tells --offset=0, a real offset, from no offset given. The upper bound is
    // exact: 18446744073709551615, the largest 64-bit value, is taken, and one more is refused
    // instead of wrapping to 0.
    std::optional<std::uint64_t> offset;
    bool usageError;
  } cases[] = {
      {{"--partition", "5", "d.img"}, 5, std::nullopt, false},
      {{"--partition=2", "d.img"}, 2, std::nullopt, false},
      {{"--offset", "1048576", "d.img"}, std::nullopt, 1048576, false},
      {{"--offset=0", "d.img"}, std::nullopt, 0, false},
      {{"--offset", "18446744073709551615", "d.img"}, std::nullopt, UINT64_MAX, false},
      {{"--offset", "18446744073709551616", "d.img"}, std::nullopt, std::nullopt, true},
      {{"--offset", "-1", "d.img"}, std::nullopt, std::nullopt, true},
      {{"--offset", "1M", "d.img"}, std::nullopt, std::nullopt, true},
      {{"--offset", "", "d.img"}, std::nullopt, std::nullopt, true},
      {{"d.img", "--offset"}, std::nullopt, std::nullopt, true},
      {{"--partition", "0", "d.img"}, std::nullopt, std::nullopt, true},
      {{"--partition", "+1", "d.img"}, std::nullopt, std::nullopt, true},
      {{"--partition", "99999999999", "d.img"}, std::nullopt, std::nullopt, true},
      {{"--partition", "1", "--offset", "512", "d.img"}, std::nullopt, std::nullopt, true},
      // A $MFT copy has no volume around it to find inside an image.
      {{"--mft", "m.bin", "--partition", "1"}, std::nullopt, std::nullopt, true},
      {{"--offset", "512", "--mft", "m.bin"}, std::nullopt, std::nullopt, true},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseOptions(c.args);
    // These cases have no description, so the arguments themselves name the one that failed.
    const std::string what = ::testing::PrintToString(c.args);
    if (c.usageError) {
      EXPECT_TRUE(std::holds_alternative<UsageError>(parsed)) << what;
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << what;
    EXPECT_EQ(std::get<Options>(parsed).partition, c.partition) << what;
    EXPECT_EQ(std::get<Options>(parsed).offset, c.offset) << what;
    // The accepted cases all use d.img, so one constant serves. It also shows that an option's
    // value was not mistaken for the volume.
    EXPECT_EQ(std::get<Options>(parsed).volume, "d.img") << what;
  }
}

TEST(HelpText, NamesTheUsage) {
  // The usage line has to open the text, whereas the two searches below accept their text at any
  // place.
  EXPECT_EQ(HelpText().rfind("Usage: lorvane-scan [options] VOLUME\n", 0), 0U);
  EXPECT_NE(HelpText().find("--timings"), std::string::npos) << "the benchmark looks for it";
  EXPECT_NE(HelpText().find("lorvane-scan [options] --mft FILE\n"), std::string::npos);
  EXPECT_EQ(VersionText().rfind("lorvane-scan ", 0), 0U);
}

}  // namespace
}  // namespace lorvane::cli

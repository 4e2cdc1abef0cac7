// The texts the form layer makes: the error report's full-stop rule and the
// line breaks of the text pane.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "forms/ErrorReport.h"
#include "forms/Memo.h"

namespace lorvane::forms {
namespace {

// The last character decides: a full stop follows only if its code is above 0x2E. '-' is 0x2D and
// gets none, '/' is 0x2F and gets one. An empty message has no last character and stays empty.
TEST(ErrorReport, FullStopIsAddedOnlyAfterCharactersBeyondItInCodeOrder) {
  struct Case {
    const char16_t* message;
    const char16_t* text;
  };
  const Case cases[] = {
      {u"Stream write error", u"Stream write error."},
      {u"Out of memory.", u"Out of memory."},
      {u"Cannot open file \"C:\\x\"", u"Cannot open file \"C:\\x\""},  // '"' comes before '.'
      {u"Done!", u"Done!"},
      {u"(a)", u"(a)"},
      {u"a-", u"a-"},
      {u"a/", u"a/."},  // '/' comes right after '.'
      {u"9", u"9."},
      {u"拒绝访问", u"拒绝访问."},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorReportText(c.message), c.text);
}

TEST(ErrorReport, FailureMessageComesFromTheFailure) {
  EXPECT_EQ(FailureMessage(std::make_exception_ptr(std::runtime_error("Text exceeds memo capacity"))),
            u"Text exceeds memo capacity");
  // The exception's bytes are read as UTF-8, so these six make two characters.
  EXPECT_EQ(FailureMessage(std::make_exception_ptr(std::runtime_error("\xE6\x89\xAB\xE6\x8F\x8F"))), u"扫描");
  EXPECT_EQ(FailureMessage(std::make_exception_ptr(std::bad_alloc())), u"Out of memory");
  // An int carries no what(), so a fixed text is expected.
  EXPECT_EQ(FailureMessage(std::make_exception_ptr(42)), u"Unknown failure");
}

TEST(Memo, EveryLineBreakBecomesCrLf) {
  EXPECT_EQ(NormalizeLineBreaks(u"a\r\nb\rc\nd"), u"a\r\nb\r\nc\r\nd");
  // CR LF is one break but LF CR is two, so this splits into LF, CR, CR LF, CR: four breaks.
  EXPECT_EQ(NormalizeLineBreaks(u"\n\r\r\n\r"), u"\r\n\r\n\r\n\r\n");
  EXPECT_EQ(NormalizeLineBreaks(u"\n\r"), u"\r\n\r\n");
  EXPECT_EQ(NormalizeLineBreaks(u"plain"), u"plain");
}

}  // namespace
}  // namespace lorvane::forms

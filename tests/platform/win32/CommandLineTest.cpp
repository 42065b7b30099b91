// The Windows command line split by the program's own rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/CommandLine.h"

namespace {

// `args` holds what is expected after the program's name has been dropped.
struct SplitCase {
  const char* name;
  // A std::string and not a char pointer, because one case has a NUL inside the line.
  std::string line;
  std::vector<std::string> args;
};

class WinCommandLine : public ::testing::TestWithParam<SplitCase> {};

// The line is streamed into the failure message, since the case name alone does not show its
// quotes and blanks.
TEST_P(WinCommandLine, SplitsAfterTheProgramsName) {
  EXPECT_EQ(platform::SplitArguments(GetParam().line), GetParam().args) << GetParam().line;
}

using V = std::vector<std::string>;

// A quote only switches quoting on or off, even inside a word: a"b c"d is read as a, then b c with
// its blank kept, then d, giving "ab cd". A backslash is an ordinary character, so \" keeps the
// backslash and still switches. An argument that ends up empty is dropped. The literal with \xA0
// is written in two pieces because the hex escape would otherwise take in the following b. The
// line "p a\0b" is given with its length of 5, so the b really is there to be ignored.
INSTANTIATE_TEST_SUITE_P(
    Lines, WinCommandLine,
    ::testing::Values(
        SplitCase{"Empty", "", V{}},
        SplitCase{"ProgramOnly", "Orvello.exe", V{}},
        SplitCase{"QuotedProgramWithBlanks", "\"C:\\Program Files\\Orvello.exe\" a b", V{"a", "b"}},
        SplitCase{"BlanksBeforeTheProgram", "  Orvello.exe  a", V{"a"}},
        SplitCase{"TwoArguments", "Orvello.exe page.html page.txt", V{"page.html", "page.txt"}},
        SplitCase{"RunsOfControlBytes", std::string("p \t\r\n\x01 a\x1f\x1f b \x7f", 17),
                  V{"a", "b", "\x7f"}},
        SplitCase{"ByteAbove32IsNoSeparator", "p a\xA0" "b", V{"a\xA0" "b"}},
        SplitCase{"QuotedBlanks", "p \"my page.html\" out", V{"my page.html", "out"}},
        SplitCase{"QuotesInsideAWord", "p a\"b c\"d", V{"ab cd"}},
        SplitCase{"QuotedBlankIsAnArgument", "p \" \" out", V{" ", "out"}},
        SplitCase{"EmptyQuotesAreNoArgument", "p \"\" a \"\" b \"\"", V{"a", "b"}},
        SplitCase{"OnlyEmptyQuotes", "p \"\" \"\"\"\"", V{}},
        SplitCase{"EmptyQuotesThenAWord", "p \"\"a", V{"a"}},
        SplitCase{"EmptyQuotesInsideAWord", "p a\"\"b", V{"ab"}},
        SplitCase{"UnclosedQuoteRunsToTheEnd", "p \"a b", V{"a b"}},
        SplitCase{"LoneQuoteAtTheEnd", "p a \"", V{"a"}},
        SplitCase{"NoBackslashEscapes", "p \"C:\\dir\\\" b", V{"C:\\dir\\", "b"}},
        SplitCase{"BackslashBeforeQuoteInAWord", "p a\\\"b c\"", V{"a\\b c"}},
        SplitCase{"TabInsideQuotesStays", "p \"a\tb\"", V{"a\tb"}},
        // The C runtime's argv finds four arguments here ("a", "", "b", "c d"):
        // it counts "" and reads \" as a quote.
        SplitCase{"NotTheCRuntimesRule", "p a \"\" b \\\"c d\\\"", V{"a", "b", "\\c d\\"}},
        SplitCase{"NulEndsTheLine", std::string("p a\0b", 5), V{"a"}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

}  // namespace

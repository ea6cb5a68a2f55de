/*
 * Checks that SplitCommandLine cuts a line into arguments by the Windows quoting rules, and that
 * QuoteCommandArgument writes a word so that the splitter gives it back unchanged.
 */
#include "base/command_line.h"

#include <gtest/gtest.h>

namespace vestrant {
namespace {

using Args = std::vector<std::string>;

struct SplitCase {
  const char* line;
  Args args;
  // GoogleTest finds this through argument-dependent lookup and shows the line, not the raw bytes
  // of the struct, when a case fails.
  friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.line; }
};

class CommandLineSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CommandLineSplit, MatchesWindowsRules) { EXPECT_EQ(SplitCommandLine(GetParam().line), GetParam().args); }

// Backslashes are special only before a quote: a\\b keeps both, but in a\\"b c" the pair gives one
// backslash and the quote opens a quoted part, so the word is a\b c. In the first word a backslash
// never escapes, so C:\a\"b c gives C:\a\b c.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineSplit,
    ::testing::Values(SplitCase{"", {}}, SplitCase{"   ", {}}, SplitCase{"\r\n", {}},
                      SplitCase{"java -jar s.jar", {"java", "-jar", "s.jar"}},
                      SplitCase{"\"C:\\Program Files\\J\\bin\\javaw.exe\" -Xms512M -Xmx1024M "
                                "-Djline.terminal=jline.UnsupportedTerminal -jar server.jar",
                                {"C:\\Program Files\\J\\bin\\javaw.exe", "-Xms512M", "-Xmx1024M",
                                 "-Djline.terminal=jline.UnsupportedTerminal", "-jar", "server.jar"}},
                      SplitCase{"\"\" -x", {"", "-x"}}, SplitCase{"prog \"a b\" c", {"prog", "a b", "c"}},
                      SplitCase{"prog a\\\\b", {"prog", "a\\\\b"}}, SplitCase{"prog a\\\"b", {"prog", "a\"b"}},
                      SplitCase{"prog a\\\\\"b c\"", {"prog", "a\\b c"}},
                      SplitCase{"prog \"a\"\"b\"", {"prog", "a\"b"}}, SplitCase{"prog \"\"", {"prog", ""}},
                      SplitCase{"C:\\a\\\"b c", {"C:\\a\\b c"}}, SplitCase{"prog\t-a\r\n-b\n", {"prog", "-a", "-b"}},
                      SplitCase{"prog \"unterminated arg", {"prog", "unterminated arg"}}));

// Words with blanks that end in a backslash are the hard case: left single, that backslash would
// escape the closing quote.
TEST(CommandLineQuoteTest, QuotedWordSplitsBackWhole) {
  for (const char* word : {"server.jar", "my server.jar", "", "tab\there", "say \"hi\"", "C:\\dir with blank\\",
                           "a\\\"b", "end\\", "\xE6\x9C\x8D \xE5\x8A\xA1.jar"}) {
    const std::string quoted = QuoteCommandArgument(word);
    EXPECT_EQ(SplitCommandLine("java -jar " + quoted), (std::vector<std::string>{"java", "-jar", word})) << quoted;
  }
  EXPECT_EQ(QuoteCommandArgument("server.jar"), "server.jar");
  EXPECT_EQ(QuoteCommandArgument("my server.jar"), "\"my server.jar\"");
}

}  // namespace
}  // namespace vestrant

/*
 * Checks how custom arguments come back from an edit box into their file. EditedCustomArgs
 * compares what the box showed once filled with what it returns, so changes the box made by itself
 * do not count as edits, and it applies the user's change to the file's own bytes.
 */
#include "config/custom_args_edit.h"

#include <gtest/gtest.h>

namespace vestrant {
namespace {

struct Case {
  const char* name;
  std::string file;
  std::string shown;     // what the box gave back once filled
  std::string returned;  // what it gives at "确定"
  // Empty optional means that the file is left alone; an empty string is a real write that clears
  // it.
  std::optional<std::string> written;
};

TEST(CustomArgsEditTest, OnlyAnEditIsWrittenAndOnlyWhereItIs) {
  const std::string gbk = "\xC4\xE3\xBA\xC3";  // bytes a UTF-8 locale cannot show
  // Where the box shows gbk as EF BF BD and the user turns -Xmx1G into -Xmx3G, only the digit
  // differs between shown and returned, so the four original bytes stay. An edit that touches the
  // replaced character itself has to take the box's text.
  const Case cases[] = {
      {"untouched, CR LF file through an LF box", "java -jar a.jar\r\nnogui\r\n", "java -jar a.jar\nnogui\n",
       "java -jar a.jar\nnogui\n", std::nullopt},
      {"untouched, LF file through a CR LF box", "java -jar a.jar\nnogui\n", "java -jar a.jar\r\nnogui\r\n",
       "java -jar a.jar\r\nnogui\r\n", std::nullopt},
      {"untouched, bytes the locale replaced", "java -Dn=" + gbk + " -jar a.jar", "java -Dn=\xEF\xBF\xBD -jar a.jar",
       "java -Dn=\xEF\xBF\xBD -jar a.jar", std::nullopt},
      {"untouched template, no file: stored", "", "\"j\" -jar <x>", "\"j\" -jar <x>", "\"j\" -jar <x>"},
      {"CR LF file edited in an LF box", "java -Xmx1G -jar a.jar\r\nnogui\r\n", "java -Xmx1G -jar a.jar\nnogui\n",
       "java -Xmx2G -jar a.jar\nnogui\n", "java -Xmx2G -jar a.jar\r\nnogui\r\n"},
      {"LF file edited in a CR LF box", "java -Xmx1G\nnogui\n", "java -Xmx1G\r\nnogui\r\n",
       "java -Xmx1G\r\nnogui\r\n--port 1\r\n", "java -Xmx1G\nnogui\n--port 1\n"},
      {"a line added to a CR LF file", "a\r\nb", "a\nb", "a\n\nb", "a\r\n\r\nb"},
      {"bytes outside the edit kept", "java -Dn=" + gbk + " -Xmx1G", "java -Dn=\xEF\xBF\xBD -Xmx1G",
       "java -Dn=\xEF\xBF\xBD -Xmx3G", "java -Dn=" + gbk + " -Xmx3G"},
      {"bytes before the edit kept", "java -Xmx1G -Dn=" + gbk, "java -Xmx1G -Dn=\xEF\xBF\xBD",
       "java -Xmx4G -Dn=\xEF\xBF\xBD", "java -Xmx4G -Dn=" + gbk},
      {"an edit of the altered bytes takes the box's text", "a " + gbk + " b", "a \xEF\xBF\xBD b", "a X b", "a X b"},
      {"mixed line ends outside the edit kept", "a\r\nb\nc", "a\nb\nc", "a\nb\nd", "a\r\nb\nd"},
      {"everything removed", "a\r\nb\r\n", "a\nb\n", "", ""},
      {"template edited, no file: as the box holds it", "", "x", "x\ny", "x\ny"},
      {"one-line file, a line added: the new line end", "a", "a", "a\nb", "a\r\nb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last argument serves a file without any line end: "a" edited to "a\nb" is written as
    // "a\r\nb".
    EXPECT_EQ(EditedCustomArgs(c.file, c.shown, c.returned, "\r\n"), c.written);
  }
}

TEST(CustomArgsEditTest, LineEnds) {
  EXPECT_EQ(NormalizeLineEnds("a\r\nb\rc\nd\r"), "a\nb\nc\nd\n");
  // A CR LF anywhere decides, even after a plain LF; the second argument is the answer only when
  // no line end is found.
  EXPECT_EQ(LineEndOf("a\nb\r\n", "?"), "\r\n");
  EXPECT_EQ(LineEndOf("a\nb", "?"), "\n");
  EXPECT_EQ(LineEndOf("ab", "?"), "?");
}

}  // namespace
}  // namespace vestrant

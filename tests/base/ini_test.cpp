/*
 * Checks INI handling at two levels: functions and a Document that work on text in memory, and
 * IniFile, which reads and replaces a file on disk. The free functions and Document get the same
 * input and must agree, so each is a check on the other. Edits must leave the bytes around the
 * changed line as they were, including comments, garbage and line ends. The file tests work in a
 * temporary directory, compare whole files, and clear the simulated write failure before going on.
 */
#include "base/ini.h"
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/fs.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

struct ReadCase {
  const char* what;
  // A std::string with an explicit length, where needed, lets a case hold a NUL byte, at which a
  // plain literal would be cut off.
  std::string text;
  const char* section;
  const char* key;
  // DEF here means that nothing was found; an empty string means that the key is there with an
  // empty value.
  const char* expected;
  friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }
};

class IniRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, GivesValueOrDefault) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(ini::GetValue(c.text, c.section, c.key, "DEF"), c.expected) << c.what;
  EXPECT_EQ(ini::Document(c.text).Get(c.section, c.key, "DEF"), c.expected) << c.what;
}

// Reading stops at the first match, so later duplicates of a key or section are ignored. A line
// such as [T without its bracket opens no section, so the k=1 below it still belongs to S. A value
// is split off at the first =, which makes k=a=b give a=b, and quotes go only as a pair.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    ::testing::Values(
        ReadCase{"plain", "[Vestrant]\njava=/usr/bin/java\n", "Vestrant", "java", "/usr/bin/java"},
        ReadCase{"crlf", "[Vestrant]\r\njava=C:\\J\\javaw.exe\r\n", "Vestrant", "java", "C:\\J\\javaw.exe"},
        ReadCase{"names ignore case", "[vestrant]\nJAVA=x\n", "Vestrant", "java", "x"},
        ReadCase{"blanks around names and value", "  [ Vestrant ]  \n  java  =  x y  \n", "Vestrant", "java", "x y"},
        ReadCase{"enclosing quotes removed", "[S]\nk=\"a b\"\n", "S", "k", "a b"},
        ReadCase{"single quote kept", "[S]\nk=\"a\n", "S", "k", "\"a"},
        ReadCase{"missing key", "[S]\nother=1\n", "S", "k", "DEF"},
        ReadCase{"missing section", "[T]\nk=1\n", "S", "k", "DEF"},
        ReadCase{"key in another section", "[T]\nk=1\n[S]\nj=2\n", "S", "k", "DEF"},
        ReadCase{"empty value is a value", "[S]\nk=\n", "S", "k", ""},
        ReadCase{"first of duplicate keys", "[S]\nk=1\nk=2\n", "S", "k", "1"},
        ReadCase{"first of duplicate sections", "[S]\nk=1\n[S]\nk=2\n", "S", "k", "1"},
        ReadCase{"value holds =", "[S]\nk=a=b\n", "S", "k", "a=b"},
        ReadCase{"no trailing line end", "[S]\nk=last", "S", "k", "last"},
        ReadCase{"unclosed section header is no header", "[S]\n[T\nk=1\n", "S", "k", "1"},
        ReadCase{"garbage lines skipped", "\x01\x02 junk\n[S]\n!!!\nk=1\n", "S", "k", "1"},
        ReadCase{"NUL byte in another value", std::string("[S]\na=x\0y\nk=1\n", 15), "S", "k", "1"},
        ReadCase{"key before any section", "k=0\n[S]\nk=1\n", "S", "k", "1"},
        ReadCase{"GBK value bytes", "[S]\nk=\xB7\xFE\xCE\xF1\n", "S", "k", "\xB7\xFE\xCE\xF1"}));

struct WriteCase {
  const char* what;
  std::string before;
  const char* section;
  const char* key;
  const char* value;
  std::string after;
  friend void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.what; }
};

class IniWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWrite, ChangesOnlyItsOwnLine) {
  const WriteCase& c = GetParam();
  // The line end passed in is used only when the text has none of its own: the CR LF case gets
  // "\n" here and still adds its new line with CR LF.
  EXPECT_EQ(ini::SetValue(c.before, c.section, c.key, c.value, "\n"), c.after) << c.what;
  // Reads from the expected text, not from the result, so it also proves that the case itself is
  // consistent.
  EXPECT_EQ(ini::GetValue(c.after, c.section, c.key, "DEF"), c.value) << c.what;
  ini::Document document(c.before, "\n");
  document.Set(c.section, c.key, c.value);
  EXPECT_EQ(document.Text(), c.after) << c.what;
  EXPECT_EQ(document.Get(c.section, c.key, "DEF"), c.value) << c.what;
}

// Many edits on one document end in the text the same edits one by one on
// the text give, and every read between them agrees.
TEST(IniDocument, ManyEditsGiveTheTextOfOneByOneEdits) {
  struct Edit {
    const char *section, *key, *value;
  };
  // Several edits name the same place in different spellings, so later ones must find lines that
  // earlier ones made. Starting from the empty text, "s"/"NEW" adds a key to the section made by
  // "S"/"a", and "S"/"new" later replaces that same line. " T " and "t" likewise mean T.
  const std::vector<Edit> edits = {{"S", "a", "2"},  {"s", "NEW", "x"}, {"T", "b", "1"},   {" T ", "c", "2"},
                                   {"U", "k", "v"},  {"S", "a", "3"},   {"t", "B", "9"},   {"V", "z", ""},
                                   {"U", "k2", "w"}, {"S", "new", "y"}, {"[W", "k", "[x]"}};
  // The starting texts cover no content, CR LF, duplicate sections with comments and blank lines,
  // a header without a line end, a NUL with an unclosed header, and a line that is neither header
  // nor key.
  const std::string texts[] = {
      "",    "[S]\r\na=1\r\n\r\n[T]\r\nx=1\r\n",      "; head\nk=0\n[S]\na=1\n[S]\na=dup\n\n\n[t]\n  B = old \n# tail",
      "[S]", std::string("[S]\na=\0\n[T\nb=1\n", 15), "just one line",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    std::string expected = text;
    // One document lives through all the edits, so whatever it remembers about positions must stay
    // right as lines are added and replaced.
    ini::Document document(text, "\r\n");
    for (const Edit& e : edits) {
      expected = ini::SetValue(expected, e.section, e.key, e.value, "\r\n");
      document.Set(e.section, e.key, e.value);
      // Stops at the first difference, since every later comparison would build on it.
      ASSERT_EQ(document.Text(), expected) << e.section << "/" << e.key;
      // Reads the keys of all the edits, also those not yet made, so that a key still missing must
      // give the default in both.
      for (const Edit& r : edits) {
        EXPECT_EQ(document.Get(r.section, r.key, "DEF"), ini::GetValue(expected, r.section, r.key, "DEF"));
      }
    }
  }
}

// A replaced line keeps the key's spelling from the file but loses the blanks: "  Java = old " set
// through java becomes Java=new. A new key goes after the last key of its section, ahead of the
// blank line that separates the next one. If the last line has no end, adding a line first
// completes it, while replacing that line leaves it without one.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWrite,
    ::testing::Values(WriteCase{"new file", "", "Vestrant", "java", "/j", "[Vestrant]\njava=/j\n"},
                      WriteCase{"replace keeps comments and spelling",
                                "; mine\n[vestrant]\n  Java = old \n# keep\nname=s.jar\n", "Vestrant", "java", "new",
                                "; mine\n[vestrant]\nJava=new\n# keep\nname=s.jar\n"},
                      WriteCase{"crlf file keeps crlf", "[S]\r\na=1\r\n", "S", "b", "2", "[S]\r\na=1\r\nb=2\r\n"},
                      WriteCase{"added after last key, before blank line", "[S]\na=1\n\n[T]\nx=1\n", "S", "b", "2",
                                "[S]\na=1\nb=2\n\n[T]\nx=1\n"},
                      WriteCase{"new section appended", "[S]\na=1\n", "T", "b", "2", "[S]\na=1\n[T]\nb=2\n"},
                      WriteCase{"no trailing line end, new key", "[S]\na=1", "S", "b", "2", "[S]\na=1\nb=2\n"},
                      WriteCase{"no trailing line end, new section", "[S]\na=1", "T", "b", "2", "[S]\na=1\n[T]\nb=2\n"},
                      WriteCase{"no trailing line end, replace", "[S]\na=1", "S", "a", "9", "[S]\na=9"},
                      WriteCase{"empty section at end", "[S]\n", "S", "a", "1", "[S]\na=1\n"},
                      WriteCase{"garbage and NUL survive", std::string("\x01junk\n[S]\nz=\0\na=1\n", 19), "S", "a", "2",
                                std::string("\x01junk\n[S]\nz=\0\na=2\n", 19)},
                      WriteCase{"unclosed header is kept", "[S]\n[T\na=1\n", "S", "a", "2", "[S]\n[T\na=2\n"}));

// Unlike a write, which changes the first match, removal has to take the duplicates in the section
// too: with k=1 and k=2, dropping only the first would make the next read give 2.
TEST(IniRemove, TakesOutEveryLineOfTheKeyInItsSectionOnly) {
  struct Case {
    const char* what;
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"only its line", "[A]\r\nx=1\r\nk=2\r\ny=3\r\n", "[A]\r\nx=1\r\ny=3\r\n"},
      {"names match without case, blanks ignored", "[ a ]\nK = 2\nkk=3\n", "[ a ]\nkk=3\n"},
      {"a duplicate does not show through", "[A]\nk=1\nk=2\n", "[A]\n"},
      {"other sections keep theirs", "[B]\nk=1\n[A]\nk=2\n", "[B]\nk=1\n[A]\n"},
      {"a later section of the same name is not read, so stays", "[A]\nk=1\n[B]\n[A]\nk=2\n", "[A]\n[B]\n[A]\nk=2\n"},
      {"a last line without its end", "[A]\nx=1\nk=2", "[A]\nx=1\n"},
      {"nothing to remove", "[A]\nx=1\n", "[A]\nx=1\n"},
      {"comments and values holding the key stay", "[A]\n;k=1\nx=k=2\n", "[A]\n;k=1\nx=k=2\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(ini::RemoveKey(c.before, "A", "k"), c.after) << c.what;
}

// A line break in a value would start a new line in the file, an = in a key would move the point
// where key and value are split, and a ] in a section name would end the header early. An empty
// value can be stored, an empty key cannot.
TEST(IniStorable, RefusesWhatWouldBreakTheFile) {
  EXPECT_TRUE(ini::IsStorableValue("C:\\Program Files\\Java\\bin\\javaw.exe"));
  EXPECT_TRUE(ini::IsStorableValue(""));
  EXPECT_FALSE(ini::IsStorableValue("a\nb"));
  EXPECT_FALSE(ini::IsStorableValue("a\rb"));
  EXPECT_FALSE(ini::IsStorableValue(std::string("a\0b", 3)));
  EXPECT_FALSE(ini::IsStorableKey("a=b"));
  EXPECT_FALSE(ini::IsStorableKey(""));
  EXPECT_FALSE(ini::IsStorableSection("a]b"));
  EXPECT_FALSE(ini::IsStorableSection("a\nb"));
}

TEST(IniFileTest, MissingFileReadsDefaultAndWriteCreatesIt) {
  TempDir dir;
  IniFile f(dir.File("x.cfg"));
  // Creating the IniFile object touches nothing on disk; the first successful Write makes the
  // file.
  EXPECT_FALSE(f.Exists());
  EXPECT_EQ(f.Read("S", "k", "d"), "d");
  ASSERT_TRUE(f.Write("S", "k", "v"));
  EXPECT_TRUE(f.Exists());
  // A new file gets the system's own line end.
  const std::string eol(platform::NativeLineEnd());
  EXPECT_EQ(ReadFile(f.Path()), "[S]" + eol + "k=v" + eol);
  EXPECT_EQ(f.Read("S", "k", "d"), "v");
}

TEST(IniFileTest, WriteAllWritesEveryEntryOrNone) {
  TempDir dir;
  IniFile f(dir.File("x.cfg"));
  WriteFile(f.Path(), "; kept\r\n[S]\r\na=1\r\n[T]\r\nz=9\r\n");
  const std::string before = ReadFile(f.Path());
  // The bad entry comes last: nothing before it may have been written.
  EXPECT_FALSE(f.WriteAll({{"S", "a", "2"}, {"S", "b", "3"}, {"S", "c", "x\ny"}}));
  EXPECT_EQ(ReadFile(f.Path()), before);
  // Makes the write itself fail although the entries are valid, the other way in which a partial
  // result could arise.
  platform::SetWriteFailureForTesting("x.cfg");
  EXPECT_FALSE(f.WriteAll({{"S", "a", "2"}, {"S", "b", "3"}}));
  platform::SetWriteFailureForTesting("");
  EXPECT_EQ(ReadFile(f.Path()), before);

  ASSERT_TRUE(f.WriteAll({{"S", "a", "2"}, {"S", "b", "3"}, {"U", "n", "4"}}));
  // The new key b lands inside S, before [T], and the unknown section U is appended, both with the
  // file's CR LF.
  EXPECT_EQ(ReadFile(f.Path()), "; kept\r\n[S]\r\na=2\r\nb=3\r\n[T]\r\nz=9\r\n[U]\r\nn=4\r\n");
}

// A value or key that cannot be stored makes Write return false and leaves the old bytes in place.
TEST(IniFileTest, RefusedValueLeavesFileUntouched) {
  TempDir dir;
  IniFile f(dir.File("x.cfg"));
  WriteFile(f.Path(), "[S]\r\nk=old\r\n");
  EXPECT_FALSE(f.Write("S", "k", "two\r\nlines"));
  EXPECT_FALSE(f.Write("S", "bad=key", "v"));
  EXPECT_EQ(ReadFile(f.Path()), "[S]\r\nk=old\r\n");
}

TEST(IniFileTest, DamagedFileIsReadAndNotDamagedFurther) {
  TempDir dir;
  IniFile f(dir.File("x.cfg"));
  // A value of 1 MiB (1 << 20 bytes) shows that long lines are not cut when read or when the file
  // is rewritten.
  std::string big(1 << 20, 'v');
  std::string damaged = std::string("\xff\xfe garbage\n[Unclosed\n[S]\nbig=") + big + "\nnul=a" + std::string(1, '\0') +
                        "b\nk=1";  // no trailing line end
  WriteFile(f.Path(), damaged);
  EXPECT_EQ(f.Read("S", "big"), big);
  EXPECT_EQ(f.Read("S", "k"), "1");
  ASSERT_TRUE(f.Write("T", "other", "x"));
  std::string after = ReadFile(f.Path());
  EXPECT_EQ(after.substr(0, damaged.size()), damaged);
  // T is not in the file, so it is appended. The old last line k=1 had no end and gets one first,
  // as LF, since that is what the file uses.
  EXPECT_EQ(after.substr(damaged.size()), "\n[T]\nother=x\n");
  EXPECT_EQ(f.Read("S", "big"), big);
}

// Several keys in one replace of the file: all of them, or none.
TEST(IniFileTest, WriteAllStoresEveryEntryOrNone) {
  TempDir dir;
  IniFile f(dir.File("x.cfg"));
  const std::string before = "[A]\r\nk=1\r\n";
  struct Case {
    const char* what;
    std::vector<IniFile::Entry> entries;
    // Null when the write should go through.
    const char* fail_path;  // a write to this path fails
    bool ok;
    std::string after;
  };
  // In the first case the entry for B stands between two for A: k is replaced in place, B is
  // appended, and j still goes into A, ahead of B.
  const Case cases[] = {
      {"all stored, in order",
       {{"A", "k", "2"}, {"B", "x", "y"}, {"A", "j", "3"}},
       nullptr,
       true,
       "[A]\r\nk=2\r\nj=3\r\n[B]\r\nx=y\r\n"},
      {"a later entry that cannot be stored", {{"A", "k", "2"}, {"B", "x", "two\nlines"}}, nullptr, false, before},
      {"a later key that cannot be stored", {{"A", "k", "2"}, {"B", "x=y", "v"}}, nullptr, false, before},
      {"the write fails", {{"A", "k", "2"}, {"B", "x", "y"}}, "x.cfg", false, before},
      {"nothing to store", {}, nullptr, true, before},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Put back for each case, because a successful one changes the file.
    WriteFile(f.Path(), before);
    if (c.fail_path) platform::SetWriteFailureForTesting(c.fail_path);
    const bool ok = f.WriteAll(c.entries);
    // Cleared before the checks and before the next case, which must start with working writes.
    platform::SetWriteFailureForTesting("");
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(ReadFile(f.Path()), c.after);
  }
}

TEST(IniFileTest, LoadAndSaveReadAndReplaceTheFileOnce) {
  TempDir dir;
  IniFile f(dir.File("x.cfg"));
  // Load tells a missing file apart by an empty optional, where Read would just give its default.
  EXPECT_FALSE(f.Load()) << "a missing file";
  WriteFile(f.Path(), "[A]\r\nk=1\r\n");
  std::string text;
  std::optional<ini::Document> document = f.Load(&text);
  ASSERT_TRUE(document);
  EXPECT_EQ(text, "[A]\r\nk=1\r\n");
  // Set changes only the document in memory; both edits reach the disk together in Save.
  document->Set("A", "k", "2");
  document->Set("B", "j", "3");
  ASSERT_TRUE(f.Save(*document));
  EXPECT_EQ(ReadFile(f.Path()), "[A]\r\nk=2\r\n[B]\r\nj=3\r\n");
  platform::SetWriteFailureForTesting("x.cfg");
  document->Set("A", "k", "4");
  EXPECT_FALSE(f.Save(*document));
  platform::SetWriteFailureForTesting("");
  // The failed Save leaves the earlier content, so the document, with k=4, is now ahead of the
  // file.
  EXPECT_EQ(ReadFile(f.Path()), "[A]\r\nk=2\r\n[B]\r\nj=3\r\n");
}

// Success means that the file is gone afterwards, so one that never existed counts as removed.
TEST(IniFileTest, RemoveOfMissingFileIsFine) {
  TempDir dir;
  IniFile f(dir.File("none.cfg"));
  EXPECT_TRUE(f.Remove());
}

}  // namespace
}  // namespace vestrant

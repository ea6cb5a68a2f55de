/*
 * Checks the editing of server.properties as text in memory and its way from and to the disk.
 * SetText or LoadProperties fills the text, GetPropertyValue and SetPropertyValue work on it, and
 * SaveProperties writes it out. An edit replaces one value and leaves the other bytes alone:
 * comments, order, line ends and encoding. A load that finds no file, a refused value or a failed
 * save leaves the text as it was.
 */
#include "properties/properties_file.h"

#include <gtest/gtest.h>

#include "platform/fs.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// One edit, checked from the value found before it to the whole text after it.
struct TextCase {
  const char* name;
  std::string text;
  std::string key;
  std::string old_value;  // what GetPropertyValue finds before the set
  std::string new_value;
  std::string expected;  // the whole text afterwards
};

TEST(PropertiesFileTest, UnescapeUndoesJavasEscapesAndKeepsTheRest) {
  struct Case {
    std::string raw, value;
  } cases[] = {
      {"plain", "plain"},
      {" \t\f lead", "lead"},   // blanks before the value go
      {R"(\tlead)", "\tlead"},  // an escaped one stays
      {R"(a\\b\:c\=d)", R"(a\b:c=d)"},
      {R"(x\ty\nz\r\f)", "x\ty\nz\r\f"},
      {R"(\u4E16\u754c!)", "世界!"},
      {R"(w\u00e9lt)", "wélt"},
      // Not four hex digits: the letter stays, the backslash goes.
      {R"(\u12G4)", "u12G4"},
      {R"(\u12)", "u12"},
      {R"(end\)", R"(end\)"},
      {R"(end\\)", R"(end\)"},
  };
  // Takes the raw text after the separator. Only unescaped blanks at the front are dropped, and a
  // lone backslash at the end stays, so "end\" and "end\\" both give "end\".
  for (const Case& c : cases) EXPECT_EQ(UnescapePropertyValue(c.raw), c.value) << c.raw;
}

TEST(PropertiesFileTest, GetAndSetEditOnlyTheValue) {
  const TextCase cases[] = {
      {"crlf", "a=1\r\nb=2\r\n", "a", "1", "100", "a=100\r\nb=2\r\n"},
      {"crlf shorter", "#c\r\na=100\r\nb=2\r\n", "a", "100", "", "#c\r\na=\r\nb=2\r\n"},
      {"lf keeps lf", "#Minecraft\nmotd=A\nport=1\n", "motd", "A", "B C", "#Minecraft\nmotd=B C\nport=1\n"},
      {"longer key first", "x-gamemode=5\r\ngamemode=0\r\n", "gamemode", "0", "1", "x-gamemode=5\r\ngamemode=1\r\n"},
      {"key only inside others", "motd=pvp=true\r\n#pvp=true\r\n", "pvp", "", "false",
       "motd=pvp=true\r\n#pvp=true\r\npvp=false\r\n"},
      {"the last of two counts", "a=1\r\na=2\r\n", "a", "2", "3", "a=1\r\na=3\r\n"},
      {"last line without end", "a=1\r\nb=2", "b", "2", "33", "a=1\r\nb=33"},
      {"escapes undone and written", "motd= A\\:b \r\nx=1\r\n", "motd", "A:b ", " z\\", "motd= \\ z\\\\\r\nx=1\r\n"},
      {"cr only", "a=1\rb=2\rc=3\r", "b", "2", "20", "a=1\rb=20\rc=3\r"},
      {"missing key cr only", "a=1\rc=3", "b", "", "2", "a=1\rc=3\rb=2\r"},
      {"continued value becomes one line", "motd=a\\\r\n   b\r\nx=1\r\n", "motd", "ab", "c", "motd=c\r\nx=1\r\n"},
      {"spaced separator kept", "pvp = true\n", "pvp", "true", "false", "pvp = false\n"},
      {"key without separator", "pvp\nx=1\n", "pvp", "", "true", "pvp=true\nx=1\n"},
      {"after a dangling backslash", "x=0\na=1\\", "b", "", "2", "x=0\na=1\\\n\nb=2\n"},
      {"empty value", "level-seed=\r\npvp=true\r\n", "level-seed", "", "42", "level-seed=42\r\npvp=true\r\n"},
      {"case sensitive", "PVP=x\r\npvp=true\r\n", "pvp", "true", "false", "PVP=x\r\npvp=false\r\n"},
      {"missing key crlf", "a=1\r\n", "b", "", "2", "a=1\r\nb=2\r\n"},
      {"missing key lf", "a=1\n", "b", "", "2", "a=1\nb=2\n"},
      {"missing key after unended line", "a=1\r\nc=3", "b", "", "2", "a=1\r\nc=3\r\nb=2\r\n"},
      {"missing key in empty text", "", "b", "", "2", "b=2" + std::string(platform::NativeLineEnd())},
  };
  // One folder serves all cases, because nothing here is loaded or saved.
  TempDir dir;
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    PropertiesFile file{RunDir(dir.Path())};
    file.SetText(c.text);
    EXPECT_EQ(file.GetPropertyValue(c.key), c.old_value);
    EXPECT_TRUE(file.SetPropertyValue(c.key, c.new_value));
    EXPECT_EQ(file.Text(), c.expected);
    // Reading the value back shows that what was escaped on writing is undone again.
    EXPECT_EQ(file.GetPropertyValue(c.key), c.new_value);
  }
}

TEST(PropertiesFileTest, ValueWithLineBreakIsRefusedAndChangesNothing) {
  TempDir dir;
  PropertiesFile file{RunDir(dir.Path())};
  const std::string text = "a=1\r\nb=2\r\n";
  // A raw line break would end the value and let the rest pass as a property of its own, such as
  // op=evil. A lone CR counts too, since it also ends a line. Existing and new keys are both
  // tried, as one is replaced and the other appended.
  for (const char* value : {"1\r\nop=evil", "1\nop=evil", "1\r"}) {
    file.SetText(text);
    EXPECT_FALSE(file.SetPropertyValue("a", value));
    EXPECT_FALSE(file.SetPropertyValue("new", value));
    EXPECT_EQ(file.Text(), text);
  }
}

TEST(PropertiesFileTest, LoadReadsTheBytesOrReportsTheMissingFile) {
  TempDir dir;
  PropertiesFile file{RunDir(dir.Path())};
  file.SetText("kept=1\r\n");
  EXPECT_EQ(file.LoadProperties(), PropertiesLoad::kMissing);
  // A failed load does not clear what was there before.
  EXPECT_EQ(file.Text(), "kept=1\r\n");
  {
    TempDir other;
    platform::MakeDirectory(other.File("server.properties"));  // not a file either
    EXPECT_EQ(PropertiesFile{RunDir(other.Path())}.LoadProperties(), PropertiesLoad::kMissing);
  }

  // The bytes are not valid UTF-8, so a conversion on loading would show up in both checks below.
  const std::string bytes = "#\xB7\xFE\xCE\xF1\xC6\xF7\r\nmotd=\xC4\xE3\xBA\xC3\r\n";  // GBK stays GBK
  WriteFile(dir.File("server.properties"), bytes);
  EXPECT_EQ(file.LoadProperties(), PropertiesLoad::kLoaded);
  EXPECT_EQ(file.Text(), bytes);
  EXPECT_EQ(file.GetPropertyValue("motd"), "\xC4\xE3\xBA\xC3");
}

TEST(PropertiesFileTest, SaveWritesTheText) {
  TempDir dir;
  PropertiesFile file{RunDir(dir.Path())};
  WriteFile(dir.File("server.properties"), "#generated\nserver-port=25565\nmotd=x\n");
  ASSERT_EQ(file.LoadProperties(), PropertiesLoad::kLoaded);
  file.SetPropertyValue("server-port", "25570");
  EXPECT_EQ(file.SaveProperties(), PropertiesSave::kSaved);
  // The line ends stay LF whatever the platform's own are.
  EXPECT_EQ(ReadFile(dir.File("server.properties")), "#generated\nserver-port=25570\nmotd=x\n");
}

TEST(PropertiesFileTest, FailedSaveKeepsTheOldFileAndTheTextAndSaysSo) {
  TempDir dir;
  PropertiesFile file{RunDir(dir.Path())};
  const std::string old = "a=1\r\nb=2\r\n";
  WriteFile(dir.File("server.properties"), old);
  ASSERT_EQ(file.LoadProperties(), PropertiesLoad::kLoaded);
  file.SetPropertyValue("a", "100");

  // Makes the write of this file fail until it is cleared with an empty name. The result is kept
  // and the failure cleared before the checks, so it can't reach the second save or another test.
  platform::SetWriteFailureForTesting("server.properties");
  const PropertiesSave saved = file.SaveProperties();
  platform::SetWriteFailureForTesting("");

  EXPECT_EQ(saved, PropertiesSave::kWriteFailed);
  // The old content must still be whole, not emptied or half written.
  EXPECT_EQ(ReadFile(dir.File("server.properties")), old);
  EXPECT_EQ(file.Text(), "a=100\r\nb=2\r\n");

  // The edit survives, so pressing save again works.
  EXPECT_EQ(file.SaveProperties(), PropertiesSave::kSaved);
  EXPECT_EQ(ReadFile(dir.File("server.properties")), "a=100\r\nb=2\r\n");
}

}  // namespace
}  // namespace vestrant

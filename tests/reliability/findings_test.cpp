// Faults the fuzzing and the sanitizers found, each kept mended by a test.
#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// A name with blanks around it was written, but no read found it again and
// every further write added another line.
TEST(FindingsIni, NamesWithBlanksAroundAreTheNamesWithout) {
  TempDir dir;
  IniFile file(dir.File("a.ini"));
  WriteFile(file.Path(), "[Vestrant]\njava=/old\n");
  ASSERT_TRUE(file.Write(" Vestrant ", " java ", "/new"));
  ASSERT_TRUE(file.Write(" Vestrant ", " java ", "/new"));
  EXPECT_EQ(ReadFile(file.Path()), "[Vestrant]\njava=/new\n");
  EXPECT_EQ(file.Read(" Vestrant", "java  ", "DEF"), "/new");

  ASSERT_TRUE(file.Write("  Other ", "\tkey ", "1"));
  EXPECT_EQ(file.Read("Other", "key", "DEF"), "1");
  EXPECT_EQ(ReadFile(file.Path()), "[Vestrant]\njava=/new\n[Other]\nkey=1\n");
}

// A key opening with "[" and a value closing with "]" made a line that reads
// as a section header: the value was lost and the keys after it moved into
// another section.
TEST(FindingsIni, KeyOpeningWithBracketIsRefused) {
  TempDir dir;
  IniFile file(dir.File("a.ini"));
  const std::string before = "[S]\na=1\n";
  WriteFile(file.Path(), before);
  EXPECT_FALSE(file.Write("S", "[x", "y]"));
  EXPECT_FALSE(file.Write("S", " [x", "y"));
  EXPECT_EQ(ReadFile(file.Path()), before);
  EXPECT_TRUE(file.Write("S", "x[", "y]"));
  EXPECT_EQ(file.Read("S", "x[", "DEF"), "y]");
  EXPECT_EQ(file.Read("S", "a", "DEF"), "1");
}

}  // namespace
}  // namespace vestrant

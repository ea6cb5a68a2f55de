// Our INI access against the system's own profile-string functions: the same
// values read from the same files, and files we write read back by the system
// as we meant them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ini_file.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

std::string SystemRead(const std::string& path, const std::string& section, const std::string& key,
                       const std::string& def) {
  char buf[4096];
  DWORD n = ::GetPrivateProfileStringA(section.c_str(), key.c_str(), def.c_str(), buf, sizeof buf, path.c_str());
  return std::string(buf, n);
}

struct ReadCase {
  const char* name;
  std::string text;
  std::string section;
  std::string key;
};

// What a user's settings file may look like.
const std::vector<ReadCase>& ReadCases() {
  static const std::vector<ReadCase> cases = {
      {"plain", "[main]\r\njava=C:\\Java\\bin\\javaw.exe\r\nname=server.jar\r\n", "main", "name"},
      {"lf endings", "[main]\nname=server.jar\n", "main", "name"},
      {"no final line end", "[main]\r\nname=server.jar", "main", "name"},
      {"names ignore case", "[Main]\r\nNAME=x\r\n", "mAIN", "name"},
      {"blanks around", "  [ main ]  \r\n  name  =  spaced value  \r\n", "main", "name"},
      {"double quotes removed", "[main]\r\nname=\"quoted\"\r\n", "main", "name"},
      {"single quotes removed", "[main]\r\nname='quoted'\r\n", "main", "name"},
      {"lone quote kept", "[main]\r\nname=\"half\r\n", "main", "name"},
      {"empty value", "[main]\r\nname=\r\n", "main", "name"},
      {"missing key", "[main]\r\nother=1\r\n", "main", "name"},
      {"missing section", "[other]\r\nname=1\r\n", "main", "name"},
      {"key of another section", "[a]\r\nname=1\r\n[main]\r\nx=2\r\n", "main", "name"},
      {"first of two keys", "[main]\r\nname=1\r\nname=2\r\n", "main", "name"},
      {"equals in value", "[main]\r\nargs=-Da=b -Dc=d\r\n", "main", "args"},
      {"gbk value", "[main]\r\nname=\xBF\xAA\xB7\xFE.jar\r\n", "main", "name"},
      {"gbk section", "[\xC8\xCE\xCE\xF1]\r\nname=1\r\n", "\xC8\xCE\xCE\xF1", "name"},
      {"line before any section", "name=0\r\n[main]\r\nname=1\r\n", "main", "name"},
      {"empty file", "", "main", "name"},
  };
  return cases;
}

TEST(IniWindowsTest, ReadsWhatTheSystemReads) {
  TempDir dir;
  int i = 0;
  for (const ReadCase& c : ReadCases()) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("read" + std::to_string(i++) + ".ini");
    WriteFile(path, c.text);
    EXPECT_EQ(IniFile(path).Read(c.section, c.key, "dflt"), SystemRead(path, c.section, c.key, "dflt"));
  }
  EXPECT_EQ(IniFile(dir.File("absent.ini")).Read("main", "name", "dflt"),
            SystemRead(dir.File("absent.ini"), "main", "name", "dflt"));
}

struct WriteCase {
  const char* name;
  std::string text;  // the file before, when `exists`
  bool exists;
  std::string section, key, value;
};

// Everything the file holds that a test probes, as the system reads it.
std::vector<std::string> Probe(const std::string& path) {
  const char* sections[] = {"main", "Main", "other", "\xC8\xCE\xCE\xF1", "a"};
  const char* keys[] = {"java", "name", "new", "x", "k", "\xC3\xFB"};
  std::vector<std::string> seen;
  for (const char* s : sections) {
    for (const char* k : keys) seen.push_back(std::string(s) + "/" + k + "=" + SystemRead(path, s, k, "<none>"));
  }
  return seen;
}

TEST(IniWindowsTest, WritesReadBackAsTheSystemsOwnWrites) {
  const std::vector<WriteCase> cases = {
      {"creates the file", "", false, "main", "name", "server.jar"},
      {"creates the section", "[other]\r\nx=1\r\n", true, "main", "name", "server.jar"},
      {"replaces a value", "[main]\r\njava=a\r\nname=old\r\n[other]\r\nx=1\r\n", true, "main", "name", "new.jar"},
      {"adds a key to its section", "[main]\r\njava=a\r\n\r\n[other]\r\nx=1\r\n", true, "main", "new", "v"},
      {"section named in other case", "[Main]\r\nname=old\r\n", true, "main", "NAME", "v"},
      {"last line without end", "[main]\r\nname=old", true, "main", "new", "v"},
      {"lf file", "[main]\nname=old\n[other]\nx=1\n", true, "other", "x", "2"},
      {"empty value", "[main]\r\nname=old\r\n", true, "main", "name", ""},
      {"blanks inside value", "[main]\r\n", true, "main", "name", "my server.jar"},
      {"gbk names and value", "", false, "\xC8\xCE\xCE\xF1", "\xC3\xFB", "\xBF\xAA\xB7\xFE"},
      {"second section of many", "[a]\r\nk=1\r\n[main]\r\nk=2\r\n[other]\r\nk=3\r\n", true, "main", "k", "9"},
  };
  TempDir dir;
  int i = 0;
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string ours = dir.File("ours" + std::to_string(i) + ".ini");
    const std::string theirs = dir.File("theirs" + std::to_string(i) + ".ini");
    ++i;
    if (c.exists) {
      WriteFile(ours, c.text);
      WriteFile(theirs, c.text);
    }
    ASSERT_TRUE(IniFile(ours).Write(c.section, c.key, c.value));
    ASSERT_TRUE(::WritePrivateProfileStringA(c.section.c_str(), c.key.c_str(), c.value.c_str(), theirs.c_str()));
    EXPECT_EQ(Probe(ours), Probe(theirs));
    EXPECT_EQ(SystemRead(ours, c.section, c.key, "<none>"), c.value);
    // And we read the system's file as the system does.
    EXPECT_EQ(IniFile(theirs).Read(c.section, c.key, "<none>"), c.value);
  }
}

TEST(IniWindowsTest, NewFilesGetWindowsLineEnds) {
  TempDir dir;
  IniFile f(dir.File("new.cfg"));
  ASSERT_TRUE(f.Write("S", "k", "v"));
  ASSERT_TRUE(f.Write("S", "k2", "v2"));
  EXPECT_EQ(ReadFile(f.Path()), "[S]\r\nk=v\r\nk2=v2\r\n");
}

}  // namespace
}  // namespace vestrant

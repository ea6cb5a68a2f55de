// Java detection without a registry: JAVA_HOME, then "java" on PATH, with
// small launcher scripts standing in for a runtime. (Windows reads the
// registry instead; its build leaves this file out.)
#if !defined(_WIN32)
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/java_runtime.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

using testing::TempDir;
using testing::WriteFile;

// Resolves links, because the temporary folder may itself lie behind one and the expected folder
// would then differ in spelling only. Gives an empty string if the path does not exist.
std::string Real(const std::string& path) {
  char buf[PATH_MAX];
  return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

// A launcher that prints `stderr_text` for "-version" and exits with `code`.
void WriteLauncher(const std::string& dir, const std::string& stderr_text, int code = 0) {
  ::mkdir(dir.c_str(), 0755);
  // mkdir makes one level only, so the parent of `dir` must exist already. If `dir` is there from
  // an earlier call, the launcher in it is simply rewritten.
  const std::string path = dir + "/java";
  // The text stands between single quotes in the script, so it must not contain one. It goes to
  // stderr, where "java -version" prints.
  WriteFile(path, "#!/bin/sh\nprintf '%s' '" + stderr_text + "' >&2\nexit " + std::to_string(code) + "\n");
  ::chmod(path.c_str(), 0755);
}

// Detection reads JAVA_HOME and PATH, which belong to the whole process. Each test therefore
// starts with JAVA_HOME unset and PATH naming a folder that is never created, so a Java installed
// on the machine is not found by accident. The launchers still start, since their first line names
// /bin/sh by its full path.
class JavaRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"JAVA_HOME", "PATH"}) {
      const char* v = std::getenv(name);
      // The value is copied because getenv's pointer may not outlive the setenv and unsetenv calls
      // that follow. nullopt keeps "not set" apart from "set but empty".
      saved_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    }
    ::unsetenv("JAVA_HOME");
    ::setenv("PATH", dir_.File("empty").c_str(), 1);
  }
  void TearDown() override {
    // A variable that was not set is removed again rather than set to an empty text, which a later
    // test could tell apart.
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }

  TempDir dir_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The second line holds a version too, 17.0.9+9, so the expected 17.0.9 shows that the first line
// is used.
const char* const kOpenJdk = "openjdk version \"17.0.9\" 2023-10-17\nOpenJDK Runtime Environment (build 17.0.9+9)\n";

TEST_F(JavaRuntimeTest, JavaHomeGivesItsBinFolder) {
  const std::string home = dir_.File("jdk");
  ::mkdir(home.c_str(), 0755);
  WriteLauncher(home + "/bin", kOpenJdk);
  // Both spellings must end in one "/bin/", without a doubled slash. The folder is expected as
  // JAVA_HOME spells it, with links not resolved.
  for (const std::string& value : {home, home + "/"}) {
    ::setenv("JAVA_HOME", value.c_str(), 1);
    const JavaRuntimeInfo info = DetectJavaRuntime();
    EXPECT_EQ(info.version, "17.0.9") << value;
    EXPECT_EQ(info.binDir, home + "/bin/") << value;
  }
}

TEST_F(JavaRuntimeTest, PathEntryIsFollowedToTheRealRuntime) {
  const std::string jdk = dir_.File("jdk");
  ::mkdir(jdk.c_str(), 0755);
  WriteLauncher(jdk + "/bin", kOpenJdk);
  const std::string links = dir_.File("links");
  ::mkdir(links.c_str(), 0755);
  // The links folder holds nothing but this link, so an answer built from the PATH entry itself
  // would name the wrong folder.
  ASSERT_EQ(::symlink((jdk + "/bin/java").c_str(), (links + "/java").c_str()), 0);
  // A "java" that cannot be run comes first and is passed over.
  const std::string not_executable = dir_.File("plain");
  ::mkdir(not_executable.c_str(), 0755);
  // Unlike WriteLauncher, nothing here sets the execute permission.
  WriteFile(not_executable + "/java", "not a program");
  // The search must get past two useless entries, a folder that does not exist and a file that
  // cannot be run, before it reaches the link.
  const std::string path = dir_.File("empty") + ":" + not_executable + ":" + links;
  ::setenv("PATH", path.c_str(), 1);

  const JavaRuntimeInfo info = DetectJavaRuntime();
  EXPECT_EQ(info.version, "17.0.9");
  EXPECT_EQ(info.binDir, Real(jdk + "/bin") + "/");
}

TEST_F(JavaRuntimeTest, BrokenJavaHomeFallsBackToPath) {
  const std::string home = dir_.File("broken");
  ::mkdir(home.c_str(), 0755);
  // Fails in both ways at once: the exit code is 1 and the line names no version.
  WriteLauncher(home + "/bin", "Error: could not create the Java Virtual Machine.\n", 1);
  const std::string other = dir_.File("other");
  // The version is expected back as printed, 1.8.0_381; turning it into release 8 is a separate
  // step.
  WriteLauncher(other, "java version \"1.8.0_381\"\n");
  ::setenv("JAVA_HOME", home.c_str(), 1);
  ::setenv("PATH", other.c_str(), 1);

  const JavaRuntimeInfo info = DetectJavaRuntime();
  EXPECT_EQ(info.version, "1.8.0_381");
  EXPECT_EQ(info.binDir, Real(other) + "/");
}

// A quoted version is taken from between its quotes. Without quotes the whole line serves, trimmed
// of blanks and the carriage return. The JVM's "Picked up" line and empty lines are skipped.
TEST_F(JavaRuntimeTest, VersionComesFromTheFirstLineOfItsOwn) {
  struct Case {
    const char* output;
    const char* version;
  } cases[] = {
      {"Picked up JAVA_TOOL_OPTIONS: -Xmx1g\nopenjdk version \"21.0.2\" 2024-01-16\n", "21.0.2"},
      {"  custom runtime 11  \r\nsecond line\n", "custom runtime 11"},
      {"\n\njava version \"1.7.0\"\n", "1.7.0"},
  };
  const std::string home = dir_.File("jdk");
  ::mkdir(home.c_str(), 0755);
  ::setenv("JAVA_HOME", home.c_str(), 1);
  for (const Case& c : cases) {
    // The launcher changes while JAVA_HOME stays the same, so each call has to run it again; a
    // remembered version would fail from the second case on.
    WriteLauncher(home + "/bin", c.output);
    const JavaRuntimeInfo info = DetectJavaRuntime();
    EXPECT_EQ(info.version, c.version) << c.output;
    EXPECT_EQ(info.binDir, home + "/bin/") << c.output;
  }
}

TEST_F(JavaRuntimeTest, NothingFoundGivesEmptyTexts) {
  // JAVA_HOME without a launcher, and a launcher that prints nothing: no version, so no folder either.
  ::setenv("JAVA_HOME", dir_.File("nowhere").c_str(), 1);
  const std::string silent = dir_.File("silent");
  WriteLauncher(silent, "");
  ::setenv("PATH", silent.c_str(), 1);
  const JavaRuntimeInfo info = DetectJavaRuntime();
  EXPECT_EQ(info.version, "");
  EXPECT_EQ(info.binDir, "");

  ::setenv("PATH", dir_.File("empty").c_str(), 1);
  EXPECT_EQ(DetectJavaRuntime().binDir, "");
}

// Callers can use the registry functions on this platform too: they answer with empty texts, as
// for a value that is not there.
TEST_F(JavaRuntimeTest, NoRegistryHere) {
  EXPECT_EQ(JavaLauncherName(), "java");
  EXPECT_FALSE(IsWow64());
  EXPECT_EQ(
      ReadRegistryString32("HKEY_LOCAL_MACHINE", "SOFTWARE\\JavaSoft\\Java Runtime Environment", "CurrentVersion"), "");
  EXPECT_EQ(
      ReadRegistryString64("HKEY_LOCAL_MACHINE", "SOFTWARE\\JavaSoft\\Java Runtime Environment", "CurrentVersion"), "");
}

}  // namespace
}  // namespace vestrant

#endif  // !_WIN32

/*
 * Checks the two steps that lead to a Java for a server: reading the version a server jar asks
 * for, and choosing among the installed runtimes. The first test writes each case's bytes to a
 * temporary file and asks ServerJarJavaVersion about it. The second hands ChooseJavaForServer its
 * inputs directly and passes the result on to JavaChoiceText, so it needs neither a jar nor an
 * installed Java. The two tests share no state.
 */
#include "config/java_choice.h"

#include <gtest/gtest.h>

#include "config/server_jar.h"
#include "support/stored_zip.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

using testing::StoredZip;
using testing::TempDir;
using testing::WriteFile;
using testing::ZipEntry;

// Other numbers (3700, 765, 22, 26) stand beside java_version, so a reader that picked the wrong
// field would not answer 17.
const std::string kModern = R"({
    "id": "1.20.4",
    "name": "1.20.4",
    "world_version": 3700,
    "protocol_version": 765,
    "pack_version": {"resource": 22, "data": 26},
    "java_component": "java-runtime-gamma",
    "java_version": 17,
    "stable": true
})";

TEST(ServerJarTest, JavaVersionComesFromVersionJsonAndNothingElse) {
  struct Case {
    const char* name;
    std::string jar;  // the file's bytes
    // nullopt means the jar gives no usable version; a missing field and a damaged file look the
    // same to the caller.
    std::optional<int> expected;
  };
  // One byte past the limit already. Put after the 19 bytes of a complete object it is still valid
  // JSON with trailing blanks, so the size is the reason for refusing that case.
  const std::string huge(kMaxVersionJsonBytes + 1, ' ');
  // The manifest comes first, so version.json has to be found behind another entry. The text is
  // kept in a variable because the "cut in half" case reuses its first half.
  const std::string good = StoredZip({{"META-INF/MANIFEST.MF", "Main-Class: x\n"}, {"version.json", kModern}});
  // Sizes are tested from both sides: 0xFFFFFFF0 claims 4294967280 bytes for a short text, and 5
  // claims fewer than are there. The value 99999999999 does not fit a 32-bit int, and the 30000
  // opening brackets are all closed, so that text is well formed and tests depth rather than
  // syntax.
  const Case cases[] = {
      {"a modern server jar", good, 17},
      {"paper's bundler form", StoredZip({{"version.json", R"({"id":"1.21","java_version":21})"}}), 21},
      {"no version.json (an old server)", StoredZip({{"net/minecraft/server/Main.class", "\xca\xfe\xba\xbe"}}),
       std::nullopt},
      {"version.json only in a folder", StoredZip({{"data/version.json", kModern}}), std::nullopt},
      {"no java_version (1.16 and before)", StoredZip({{"version.json", R"({"id":"1.16.5","stable":true})"}}),
       std::nullopt},
      {"broken JSON", StoredZip({{"version.json", R"({"java_version": 17,)"}}), std::nullopt},
      {"not an object", StoredZip({{"version.json", "[17]"}}), std::nullopt},
      {"java_version as text", StoredZip({{"version.json", R"({"java_version":"17"})"}}), std::nullopt},
      {"java_version 0", StoredZip({{"version.json", R"({"java_version":0})"}}), std::nullopt},
      {"java_version absurd", StoredZip({{"version.json", R"({"java_version":99999999999})"}}), std::nullopt},
      {"java_version a fraction", StoredZip({{"version.json", R"({"java_version":17.5})"}}), std::nullopt},
      {"deeply nested", StoredZip({{"version.json", std::string(30000, '[') + std::string(30000, ']')}}), std::nullopt},
      {"too large", StoredZip({{"version.json", "{\"java_version\":17}" + huge}}), std::nullopt},
      {"claims 4 GB", StoredZip({{"version.json", kModern, 0xFFFFFFF0LL}}), std::nullopt},
      {"claims less than it holds", StoredZip({{"version.json", kModern, 5}}), std::nullopt},
      {"damaged (CRC)", StoredZip({{"version.json", kModern, -1, true}}), std::nullopt},
      {"cut in half", good.substr(0, good.size() / 2), std::nullopt},
      {"not a ZIP file", "java_version=17\n", std::nullopt},
      {"empty file", "", std::nullopt},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases write to one path, so the answer has to come from the bytes now in the file and
    // not from an earlier look at the same name.
    const std::string path = dir.File("server.jar");
    WriteFile(path, c.jar);
    EXPECT_EQ(ServerJarJavaVersion(path), c.expected);
  }
  // A file that is not there gives the same answer as one that cannot be read, not an error of its
  // own.
  EXPECT_EQ(ServerJarJavaVersion(dir.File("missing.jar")), std::nullopt);
}

// The folder must end in a slash, because L() appends the launcher's name to it without adding
// one.
JavaRuntimeInfo Jre(const char* version, const char* bin) { return {version, bin}; }
// Takes the launcher's name from JavaLauncherName() so that the expected paths follow the platform
// the test is built for.
std::string L(const char* bin) { return bin + std::string(JavaLauncherName()); }

TEST(JavaChoiceTest, TheJarsNeedThenTheLastRuntimeThenJava8) {
  // Deliberately unsorted, with 17.0.1 ahead of 17.0.9: taking the first match for Java 17 would
  // give /j17a/bin/ and fail.
  const std::vector<JavaRuntimeInfo> all = {Jre("21.0.2", "/j21/bin/"), Jre("1.8.0_392", "/j8/bin/"),
                                            Jre("17.0.1", "/j17a/bin/"), Jre("17.0.9", "/j17b/bin/")};
  const std::vector<JavaRuntimeInfo> no8 = {Jre("21.0.2", "/j21/bin/"), Jre("17.0.9", "/j17b/bin/")};
  struct Case {
    const char* name;
    // The values are, in order: the runtimes found, the version the jar needs, the path the user
    // chose and the path that last started the server. An empty path means there is none.
    JavaChoiceInput in;
    JavaChoice::Reason reason;
    std::string path;
    std::string text;
  };
  using R = JavaChoice::Reason;
  // The order of precedence is the user's choice, the jar's need, the last runtime, Java 8, then
  // the newest. A need of 16 rules out 8, leaves 17, 17 and 21, takes the lower release and then
  // its later update, 17.0.9. A need of 25 leaves nothing, so the newest, 21, is used with
  // kJarNeedsUnmet as the reason.
  const Case cases[] = {
      {"the jar needs 17: the lowest enough, its latest update",
       {all, 17, "", ""},
       R::kJarNeeds,
       L("/j17b/bin/"),
       "将使用 Java 17（服务端要求 Java 17）"},
      {"the jar needs 21", {all, 21, "", ""}, R::kJarNeeds, L("/j21/bin/"), "将使用 Java 21（服务端要求 Java 21）"},
      {"the jar needs 16: 17 it is",
       {all, 16, "", ""},
       R::kJarNeeds,
       L("/j17b/bin/"),
       "将使用 Java 17（服务端要求 Java 16）"},
      {"the need beats the runtime that last started it",
       {all, 21, "", L("/j8/bin/")},
       R::kJarNeeds,
       L("/j21/bin/"),
       "将使用 Java 21（服务端要求 Java 21）"},
      {"nothing new enough",
       {all, 25, "", ""},
       R::kJarNeedsUnmet,
       L("/j21/bin/"),
       "将使用 Java 21（服务端要求 Java 25，但未找到这个或更新版本的 Java）"},
      {"no need: the one that last started it",
       {all, std::nullopt, "", L("/j8/bin/")},
       R::kLastStarted,
       L("/j8/bin/"),
       "将使用 Java 8（上次启动此服务端所用的 Java）"},
      {"no need, last one not detected",
       {all, std::nullopt, "", "/custom/java"},
       R::kLastStarted,
       "/custom/java",
       "将使用上次启动此服务端所用的 Java"},
      {"no need, no record: Java 8",
       {all, std::nullopt, "", ""},
       R::kJava8,
       L("/j8/bin/"),
       "将使用 Java 8（服务端未注明所需版本，优先使用 Java 8）"},
      {"no need, no Java 8: the newest",
       {no8, std::nullopt, "", ""},
       R::kNewest,
       L("/j21/bin/"),
       "将使用 Java 21（服务端未注明所需版本）"},
      {"the user's choice stays",
       {all, 17, L("/j8/bin/"), L("/j21/bin/")},
       R::kUserChosen,
       L("/j8/bin/"),
       "将使用您选择的 Java 8（服务端要求 Java 17，可能无法启动；清空并保存即由开服器选择）"},
      {"the user's choice, enough",
       {all, 8, L("/j21/bin/"), ""},
       R::kUserChosen,
       L("/j21/bin/"),
       "将使用您选择的 Java 21（清空并保存即由开服器选择）"},
      {"nothing installed",
       {{}, std::nullopt, "", ""},
       R::kNone,
       "",
       "未找到 Java，请安装 Java 后重新打开开服器，或在上方设置java路径"},
      {"nothing installed, the jar needs 21",
       {{}, 21, "", ""},
       R::kNone,
       "",
       "未找到 Java（服务端要求 Java 21），请安装 Java 后重新打开开服器，或在上方设置java路径"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const JavaChoice got = ChooseJavaForServer(c.in);
    EXPECT_EQ(got.reason, c.reason);
    EXPECT_EQ(got.path, c.path);
    // The text is made from the choice alone, so JavaChoice has to carry the needed version along
    // with the chosen runtime's.
    EXPECT_EQ(JavaChoiceText(got), c.text);
  }
}

}  // namespace
}  // namespace vestrant

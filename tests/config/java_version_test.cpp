#include "config/java_version.h"

#include <gtest/gtest.h>

namespace vestrant {
namespace {

TEST(JavaVersionTest, ReleasesCompareAsNumbers) {
  struct Case {
    const char* version;
    int release;
  };
  for (Case c : {Case{"1.8.0_392", 8}, Case{"1.8", 8}, Case{"1.7.0_80", 7}, Case{"17.0.9", 17}, Case{"21", 21},
                 Case{"25", 25}, Case{"17.0.9+9", 17}, Case{"", 0}, Case{"  ", 0}, Case{"jdk", 0}}) {
    EXPECT_EQ(JavaFeatureVersion(c.version), c.release) << c.version;
  }
  // In ascending order.
  const std::vector<const char*> ordered = {"1.7.0_80", "1.8",    "1.8.0_45", "1.8.0_392", "9", "11.0.21",
                                            "17",       "17.0.9", "17.0.10",  "21",        "25"};
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    for (std::size_t j = 0; j < ordered.size(); ++j) {
      const int cmp = CompareJavaVersions(ordered[i], ordered[j]);
      EXPECT_EQ(cmp < 0, i < j) << ordered[i] << " vs " << ordered[j];
      EXPECT_EQ(cmp == 0, i == j) << ordered[i] << " vs " << ordered[j];
    }
  }
  EXPECT_EQ(CompareJavaVersions("17", "17.0.0"), 0);
}

TEST(JavaVersionTest, NewestSixtyFourBitRuntimeIsChosen) {
  using C = JavaCandidate;
  struct Case {
    const char* what;
    std::vector<JavaCandidate> candidates;
    std::optional<std::size_t> chosen;
  };
  const std::vector<Case> cases = {
      {"none", {}, std::nullopt},
      {"blank versions are none", {C{"  ", "C:\\J", true}, C{"", "C:\\K", false}}, std::nullopt},
      {"a 64-bit JDK 17 beats a leftover 32-bit JRE 8",
       {C{"1.8", "C:\\x86\\jre8", false}, C{"17", "C:\\jdk17", true}},
       1},
      {"64-bit before newer 32-bit", {C{"21", "C:\\x86\\jdk21", false}, C{"1.8", "C:\\jre8", true}}, 1},
      {"newest of the 64-bit ones",
       {C{"1.8", "C:\\jre8", true}, C{"21", "C:\\jdk21", true}, C{"17", "C:\\jdk17", true}},
       1},
      {"a runtime with a home before one without", {C{"25", "", true}, C{"1.8", "C:\\x86\\jre8", false}}, 1},
      {"without a home it is still a runtime", {C{"1.8", "", true}}, 0},
      {"of equal ones the first", {C{"17", "C:\\a", true}, C{"17.0.0", "C:\\b", true}}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseJavaRuntime(c.candidates), c.chosen) << c.what;
}

TEST(JavaVersionTest, ServerThatNeedsANewerJava) {
  struct Case {
    const char* output;
    std::optional<int> release;
  };
  const std::vector<Case> cases = {
      {"Error: LinkageError occurred while loading main class net.minecraft.bundler.Main\r\n"
       "\tjava.lang.UnsupportedClassVersionError: net/minecraft/bundler/Main has been compiled by a more recent "
       "version of the Java Runtime (class file version 65.0), this version of the Java Runtime only recognizes "
       "class file versions up to 52.0\r\n",
       21},
      {"Exception in thread \"main\" java.lang.UnsupportedClassVersionError: org/bukkit/craftbukkit/Main has been "
       "compiled by a more recent version of the Java Runtime (class file version 61.0), this version of the Java "
       "Runtime only recognizes class file versions up to 55.0",
       17},
      {"Exception in thread \"main\" java.lang.UnsupportedClassVersionError: net/minecraft/server/MinecraftServer : "
       "Unsupported major.minor version 52.0",
       8},
      {"[12:00:00 INFO]: <Steve> class file version 65.0", std::nullopt},
      {"java.lang.UnsupportedClassVersionError: something else", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(RequiredJavaRelease(c.output), c.release) << c.output;
  EXPECT_EQ(
      RequiredJavaNotice(21, "C:\\Program Files\\Java\\jre1.8.0_392\\bin\\javaw.exe"),
      "此服务端需要 Java 21 或更新版本，当前使用的 Java 为：C:\\Program Files\\Java\\jre1.8.0_392\\bin\\javaw.exe");
}

}  // namespace
}  // namespace vestrant

/*
 * Checks how Java versions are compared, how one of several detected runtimes is chosen, and how a
 * server's output reveals that it or a plugin needs a newer Java. Most tests are tables of inputs
 * and answers for plain functions. JavaTooOldWatch is the exception: it keeps state between calls
 * to Feed, so each run of output gets a watch of its own, fed once as a whole and once in small
 * pieces.
 */
#include "config/java_version.h"

#include <gtest/gtest.h>

namespace vestrant {
namespace {

TEST(JavaVersionTest, ReleasesCompareAsNumbers) {
  struct Case {
    const char* version;
    int release;
  };
  // Up to Java 8 the release is the second number (1.8.0_392 is 8), later it is the first (17.0.9
  // is 17). A build number after "+" does not count, and a text without digits gives 0.
  for (Case c : {Case{"1.8.0_392", 8}, Case{"1.8", 8}, Case{"1.7.0_80", 7}, Case{"17.0.9", 17}, Case{"21", 21},
                 Case{"25", 25}, Case{"17.0.9+9", 17}, Case{"", 0}, Case{"  ", 0}, Case{"jdk", 0}}) {
    EXPECT_EQ(JavaFeatureVersion(c.version), c.release) << c.version;
  }
  // In ascending order.
  const std::vector<const char*> ordered = {"1.7.0_80", "1.8",    "1.8.0_45", "1.8.0_392", "9", "11.0.21",
                                            "17",       "17.0.9", "17.0.10",  "21",        "25"};
  // Compares all 121 ordered pairs, so each pair is checked in both directions and each version
  // against itself. Comparing as text would fail on 9 and 11.0.21, on 17.0.9 and 17.0.10, and on
  // 1.8.0_45 and 1.8.0_392.
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    for (std::size_t j = 0; j < ordered.size(); ++j) {
      const int cmp = CompareJavaVersions(ordered[i], ordered[j]);
      EXPECT_EQ(cmp < 0, i < j) << ordered[i] << " vs " << ordered[j];
      EXPECT_EQ(cmp == 0, i == j) << ordered[i] << " vs " << ordered[j];
    }
  }
  // Missing parts count as zero. This pair cannot join the list above, where two different places
  // must never compare equal.
  EXPECT_EQ(CompareJavaVersions("17", "17.0.0"), 0);
}

TEST(JavaVersionTest, NewestSixtyFourBitRuntimeIsChosen) {
  using C = JavaCandidate;
  struct Case {
    const char* what;
    std::vector<JavaCandidate> candidates;
    // An index into candidates, or nullopt if none is usable.
    std::optional<std::size_t> chosen;
  };
  // Candidates with a blank version drop out first. Among the rest a known home counts most, then
  // 64-bit, then the newer version, and of equals the earlier one wins. So 1.8 with a home beats a
  // 64-bit 25 without one, while a 64-bit 1.8 beats a 32-bit 21 when both have a home.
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
  // The release is the class file version less 44: 65 is Java 21, 61 is 17, 52 is 8. The longer
  // messages also name the version the running Java supports, which must not be taken for the one
  // needed. Both the exception's name and a version are required, so a chat line with only the
  // number and an exception without one give nothing.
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
  // The path goes into the notice unchanged, backslashes and blanks included.
  EXPECT_EQ(
      RequiredJavaNotice(21, "C:\\Program Files\\Java\\jre1.8.0_392\\bin\\javaw.exe"),
      "此服务端需要 Java 21 或更新版本，当前使用的 Java 为：C:\\Program Files\\Java\\jre1.8.0_392\\bin\\javaw.exe");
}

// Refusals as servers print them, whole runs' worth of lines.
TEST(JavaVersionTest, APluginsRefusalNamesThePluginAndTheServersNamesTheServer) {
  // Starts at the exception's name and has no line end, so the cases can put it at the start of a
  // line or behind "Caused by: ". Version 55 means Java 11.
  const std::string ucve55 =
      "java.lang.UnsupportedClassVersionError: net/coreprotect/CoreProtect has been compiled by a more recent version "
      "of the Java Runtime (class file version 55.0), this version of the Java Runtime only recognizes class file "
      "versions up to 52.0";
  // Version 65 means Java 21; the 61.0 at its end is what the running Java 17 supports.
  const std::string ucve65 =
      "java.lang.UnsupportedClassVersionError: com/example/foo/Foo has been compiled by a more recent version of the "
      "Java Runtime (class file version 65.0), this version of the Java Runtime only recognizes class file versions "
      "up to 61.0";
  // Here the exception follows a "LinkageError" line and is indented by a tab, with no plugin
  // named before it. It ends with its own line end, so it can be repeated as it stands.
  const std::string server_refusal =
      "Error: LinkageError occurred while loading main class net.minecraft.bundler.Main\r\n"
      "\tjava.lang.UnsupportedClassVersionError: net/minecraft/bundler/Main has been compiled by a more recent "
      "version of the Java Runtime (class file version 65.0), this version of the Java Runtime only recognizes class "
      "file versions up to 52.0\r\n";
  struct Case {
    const char* name;
    std::string output;
    // In the order in which the output first shows them. An empty name stands for the server
    // itself.
    std::vector<JavaTooOld> expected;
  };
  // The plugin's name comes from the error line before the refusal, without its folder, whichever
  // slash is used. A refusal repeated under "Caused by:" or in a later attempt is reported once. A
  // new log record ends the plugin's trace: after "Stopping server" the next refusal is the
  // server's own, {21, ""}, and not A.jar's. A refusal quoted inside a log message, chat included,
  // counts for nothing.
  const Case cases[] = {
      {"Spigot on Windows",
       "[16:18:12 ERROR]: Could not load 'plugins\\CoreProtect-22.2.jar' in folder 'plugins'\r\n"
       "org.bukkit.plugin.InvalidPluginException: " +
           ucve55 +
           "\r\n"
           "\tat org.bukkit.plugin.java.JavaPluginLoader.loadPlugin(JavaPluginLoader.java:149) "
           "~[patched_1.16.5.jar]\r\n"
           "Caused by: " +
           ucve55 + "\r\n[16:18:13 INFO]: Done (4.120s)! For help, type \"help\"\r\n",
       {{11, "CoreProtect-22.2.jar"}}},
      {"Paper, vanilla-style record",
       "[11:08:47] [Server thread/ERROR]: Could not load 'plugins/Foo.jar' in folder 'plugins'\n"
       "org.bukkit.plugin.InvalidPluginException: " +
           ucve65 + "\n",
       {{21, "Foo.jar"}}},
      {"old Bukkit, Java 7 form, its cause repeats it",
       "11:15:11 [SEVERE] Could not load 'plugins/mcore.jar' in folder 'plugins'\n"
       "org.bukkit.plugin.InvalidPluginException: java.lang.UnsupportedClassVersionError: "
       "com/massivecraft/mcore/MCore : Unsupported major.minor version 51.0\n"
       "    at org.bukkit.plugin.java.JavaPluginLoader.loadPlugin(JavaPluginLoader.java:184)\n"
       "Caused by: java.lang.UnsupportedClassVersionError: com/massivecraft/mcore/MCore : Unsupported major.minor "
       "version 51.0\n",
       {{7, "mcore.jar"}}},
      {"Paper's own loader",
       "[09:40:34 ERROR]: [DirectoryProviderSource] Error loading plugin: File 'plugins/Foo-2.0.jar' failed to load!\n"
       "java.lang.RuntimeException: File 'plugins/Foo-2.0.jar' failed to load!\n"
       "        at "
       "io.papermc.paper.plugin.provider.source.FileProviderSource.registerProviders(FileProviderSource.java:59)"
       "\nCaused by: " +
           ucve65 + "\n",
       {{21, "Foo-2.0.jar"}}},
      {"refused while being enabled",
       "[12:00:01 ERROR]: Error occurred while enabling Foo v1.2 (Is it up to date?)\n" + ucve65 + "\n",
       {{21, "Foo v1.2"}}},
      {"two plugins, each once",
       "[12:00:00 ERROR]: Could not load 'plugins/A.jar' in folder "
       "'plugins'\norg.bukkit.plugin.InvalidPluginException: " +
           ucve55 + "\n[12:00:00 ERROR]: Could not load 'plugins/B.jar' in folder 'plugins'\n" + ucve65 +
           "\n[12:00:00 ERROR]: Could not load 'plugins/A.jar' in folder 'plugins'\n" + ucve55 + "\n",
       {{11, "A.jar"}, {21, "B.jar"}}},
      {"the server's own", server_refusal, {{21, ""}}},
      {"the server's own after a plugin's trace has ended",
       "[12:00:00 ERROR]: Could not load 'plugins/A.jar' in folder 'plugins'\n" + ucve55 +
           "\n[12:00:01 INFO]: Stopping server\n" + server_refusal + server_refusal,
       {{11, "A.jar"}, {21, ""}}},
      {"a player's chat says it all",
       "[12:00:00 INFO]: <Steve> Could not load 'plugins/X.jar' " + ucve65 + "\n[12:00:01 INFO]: <Steve> " + ucve65 +
           "\n[12:00:02 INFO]: [Server] " + ucve65 + "\n",
       {}},
      {"a logged message that only mentions it", "[12:00:00 INFO]: Loading " + ucve65 + "\n", {}},
      {"a plugin that fails for another reason",
       "[12:00:00 ERROR]: Could not load 'plugins/A.jar' in folder 'plugins'\n"
       "org.bukkit.plugin.InvalidPluginException: Cannot find main class `a.Main'\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JavaTooOldWatch whole;
    // Feed returns only what is new with this piece, so one call with the whole output has to
    // return every report.
    EXPECT_EQ(whole.Feed(c.output), c.expected);
    // Read by read, cut anywhere.
    JavaTooOldWatch cut;
    std::vector<JavaTooOld> got;
    // Steps of 7 bytes cut through names, version numbers and line ends, so the watch must keep an
    // unfinished line until its rest arrives. Every output here ends with a line end, so no result
    // depends on an unfinished last line. substr shortens the last piece by itself.
    for (std::size_t at = 0; at < c.output.size(); at += 7) {
      // A second watch is needed: the first has already reported these and would stay silent.
      for (JavaTooOld& r : cut.Feed(std::string_view(c.output).substr(at, 7))) got.push_back(r);
    }
    EXPECT_EQ(got, c.expected);
  }
  EXPECT_EQ(RequiredJavaNotice(JavaTooOld{21, "Foo.jar"}, "/usr/lib/jvm/java-17/bin/java"),
            "插件 Foo.jar 需要 Java 21 或更新版本，当前使用的 Java 为：/usr/lib/jvm/java-17/bin/java");
  // With an empty plugin name the wording falls back to the one for the server.
  EXPECT_EQ(RequiredJavaNotice(JavaTooOld{21, ""}, "/j/java"), RequiredJavaNotice(21, "/j/java"));
}

}  // namespace
}  // namespace vestrant

#pragma once
// Java version texts, the choice among installed runtimes, and what a server
// needs when the Java it was started with is too old for it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vestrant {

// The release a version text names: "1.8.0_392" and "1.8" give 8, "17.0.9"
// gives 17, "21" gives 21; 0 when the text starts with no number.
int JavaFeatureVersion(std::string_view version);
// Less than, equal to or greater than 0 as `a` is older than, the same as or
// newer than `b`. Numbers compare as numbers ("1.8.0_392" < "17.0.9" <
// "21" < "25"), a missing part counts as 0 ("17" == "17.0.0").
int CompareJavaVersions(std::string_view a, std::string_view b);

// The release a runtime's path names, as installers and packages name their
// folders: "jdk-21.0.2", "jre1.8.0_392", "java-17-openjdk-amd64", "zulu-17";
// 0 when it names none.
int JavaReleaseFromPath(std::string_view path);

// One runtime as the registry names it.
struct JavaCandidate {
  std::string version;
  std::string home;  // "JavaHome"; may be empty for a broken entry
  bool is_64bit = false;
};
// The runtime to use: one with a home before one without, then a 64-bit one
// (a server wants more memory than a 32-bit process has), then the newest;
// of equal ones the first. Candidates with a blank version are no runtime.
// nullopt when there is none.
std::optional<std::size_t> ChooseJavaRuntime(const std::vector<JavaCandidate>& candidates);

// The Java release a server needs, when its output holds the refusal of a
// Java too old for its class files: "UnsupportedClassVersionError" with
// "class file version N" (Java 8 and later) or "Unsupported major.minor
// version N" (Java 7 and earlier), N - 44. nullopt otherwise.
std::optional<int> RequiredJavaRelease(std::string_view output);
// "此服务端需要 Java X 或更新版本，当前使用的 Java 为：" and the Java path.
std::string RequiredJavaNotice(int release, std::string_view java_path);

// A refusal of a Java too old, and whose: a plugin's (its file name, or its
// name when it failed while being enabled) or, with `plugin` empty, the
// server's own.
struct JavaTooOld {
  int release = 0;
  std::string plugin;
  friend bool operator==(const JavaTooOld&, const JavaTooOld&) = default;
};
// The server's hint, or "插件 Foo.jar 需要 Java X 或更新版本，当前使用的 Java
// 为：" and the Java path.
std::string RequiredJavaNotice(const JavaTooOld& refusal, std::string_view java_path);

// Reads one run's output line by line for refusals of a Java too old. A
// plugin that cannot be loaded is named on the line before its stack trace
// ("Could not load 'plugins/Foo.jar' in folder 'plugins'", Paper's "File
// 'plugins/Foo.jar' failed to load!"); the refusal in that trace is the
// plugin's, until a new log record starts. Each refusal is given once a run:
// the server's once, each plugin's once.
class JavaTooOldWatch {
 public:
  // Output text; a line cut at its end waits for the rest.
  std::vector<JavaTooOld> Feed(std::string_view text);

 private:
  std::optional<JavaTooOld> Line(std::string_view line);

  std::string partial_;
  std::string plugin_;  // whose trace the lines are in, if a plugin's
  bool server_noted_ = false;
  std::vector<std::string> plugins_noted_;
};

}  // namespace vestrant

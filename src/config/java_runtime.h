#pragma once
// Finding an installed Java runtime. On Windows it is looked up in the
// JavaSoft keys of the registry (those of Java 8 and of Java 9 and later) in
// both views, and the newest 64-bit runtime is taken; elsewhere in JAVA_HOME
// and on PATH.
#include <string>
#include <string_view>
#include <vector>

namespace vestrant {

struct JavaRuntimeInfo {
  std::string version;
  // The runtime's "bin" folder with a trailing separator; empty when nothing
  // was found, and never set while `version` is empty.
  std::string binDir;
};

JavaRuntimeInfo DetectJavaRuntime();
// Every runtime that can be found, each once, in no particular order, so
// that the one a server needs can be chosen among them. On Windows the
// 64-bit ones, and a 32-bit one only for a release no 64-bit one has;
// elsewhere also those in /usr/lib/jvm.
std::vector<JavaRuntimeInfo> DetectJavaRuntimes();

// The launcher the server is run with, appended to `binDir`: "javaw.exe" on
// Windows (no console window), "java" elsewhere.
std::string_view JavaLauncherName();

// True when the manager runs as a 32-bit process on 64-bit Windows; false on
// every other system.
bool IsWow64();

// A string value of the registry, in the 64-bit view or through the
// process's ordinary view. `root` is a name such as "HKEY_LOCAL_MACHINE"
// (any case, blanks around it ignored). Empty on any failure, and always
// where there is no registry.
std::string ReadRegistryString64(std::string_view root, std::string_view key, std::string_view value);
std::string ReadRegistryString32(std::string_view root, std::string_view key, std::string_view value);

}  // namespace vestrant

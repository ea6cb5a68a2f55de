#pragma once
// The saves of the crash-safe-save test, shared by the child that does them
// and the test that checks what a kill left behind. Step i saves file i % 4
// through the manager's own code; that file's version is i / 4. Every
// version of every file is known in advance, so a file found after a kill
// is either a version the plan names or torn.
#include <string>
#include <string_view>

namespace vestrant::reliability {

inline constexpr int kFiles = 4;
// Keys rewritten in turn within each file.
inline constexpr int kKeysPerFile = 6;

enum class SavedFile { kSettings = 0, kTasks = 1, kProperties = 2, kCustomArgs = 3 };

inline SavedFile FileOfStep(long long step) { return static_cast<SavedFile>(step % kFiles); }
inline long long VersionOfStep(long long step) { return step / kFiles; }

// The value a version writes: a few kilobytes, so that a save that is not
// atomic would be caught half-way.
inline std::string ValueOf(SavedFile file, long long version) {
  std::string v = "v" + std::to_string(version) + "-" + std::to_string(static_cast<int>(file)) + "-";
  while (v.size() < 3000) v += "abcdefghijklmnopqrstuvwxyz0123456789";
  v += "-end" + std::to_string(version);
  return v;
}

// Names of the key a version rewrites.
inline std::string SettingsKey(long long version) { return "pad" + std::to_string(version % kKeysPerFile); }
// Tasks 1..3 each have a remark and a command.
inline std::string TaskSection(long long version) { return std::to_string(version % kKeysPerFile / 2 + 1); }
inline std::string_view TaskKey(long long version) { return version % 2 == 0 ? "BZ" : "CMD"; }
inline std::string PropertyKey(long long version) {
  static const char* const keys[kKeysPerFile] = {"motd",      "level-seed",         "level-name",
                                                 "server-ip", "generator-settings", "resource-pack"};
  return keys[version % kKeysPerFile];
}

// The files before the first save.
inline std::string BaseSettings() {
  std::string t =
      "[Vestrant]\njava=/usr/bin/java\nname=server.jar\nxmx1=1024\nxmx2=512\nSt=F\nRes=T\nPlayerList=Y\n"
      "[VestrantNei]\nX=ResServer\nNeiInt=100\nNei=F\n[VestrantPad]\n";
  for (int k = 0; k < kKeysPerFile; ++k)
    t += "pad" + std::to_string(k) + "=" + ValueOf(SavedFile::kSettings, -1) + "\n";
  return t;
}

inline std::string BaseTasks() {
  std::string t = "[ID]\nPro=3\n[VestrantEXcko]\nName=1\\\\\\///2\\\\\\///3\\\\\\///\n";
  for (int n = 1; n <= 3; ++n) {
    t += "[" + std::to_string(n) + "]\nGN=0\nSX=1\nCMD=" + ValueOf(SavedFile::kTasks, -1) +
         "\nTime=5\nTime2=5\nBZ=" + ValueOf(SavedFile::kTasks, -1) + "\n";
  }
  return t;
}

inline std::string BaseProperties() {
  std::string t = "#Minecraft server properties\r\n#Thu Dec 31 06:58:15 UTC 2026\r\nview-distance=10\r\n";
  for (int k = 0; k < kKeysPerFile; ++k) t += PropertyKey(k) + "=" + ValueOf(SavedFile::kProperties, -1) + "\r\n";
  t += "server-port=25565\r\nmax-players=20\r\nonline-mode=true\r\n";
  return t;
}

inline std::string BaseCustomArgs() { return ValueOf(SavedFile::kCustomArgs, -1); }

}  // namespace vestrant::reliability

// Java detection against registry values written with the system's own
// "reg" tool into the 64-bit and the 32-bit view.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/java_runtime.h"

namespace vestrant {
namespace {

constexpr bool k64BitBuild = sizeof(void*) == 8;

const char* const kJre = "HKLM\\SOFTWARE\\JavaSoft\\Java Runtime Environment";
const char* const kJdk = "HKLM\\SOFTWARE\\JavaSoft\\JDK";
const char* const kJre9 = "HKLM\\SOFTWARE\\JavaSoft\\JRE";

// Runs "reg" with the arguments; its exit code (-1 when it did not start).
int Reg(const std::string& args) {
  std::string line = "reg.exe " + args;
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE nul = ::CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                             OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = si.hStdOutput = si.hStdError = nul;
  PROCESS_INFORMATION pi{};
  BOOL ok = ::CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  ::CloseHandle(nul);
  if (!ok) return -1;
  ::WaitForSingleObject(pi.hProcess, 60000);
  DWORD code = 0;
  ::GetExitCodeProcess(pi.hProcess, &code);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return static_cast<int>(code);
}

enum class View { k64, k32 };

const char* Flag(View v) { return v == View::k64 ? " /reg:64" : " /reg:32"; }

void SetString(View view, const std::string& key, const std::string& name, const std::string& data) {
  ASSERT_EQ(Reg("add \"" + key + "\" /v " + name + " /t REG_SZ /d \"" + data + "\" /f" + Flag(view)), 0)
      << key << " " << name;
}

// A runtime as an installer registers it: the current version, and the
// version's key with its home (unless `home` is empty).
void Register(View view, const char* key, const std::string& version, const std::string& home) {
  SetString(view, key, "CurrentVersion", version);
  if (home.empty()) {
    ASSERT_EQ(Reg("add \"" + std::string(key) + "\\" + version + "\" /f" + Flag(view)), 0);
  } else {
    SetString(view, std::string(key) + "\\" + version, "JavaHome", home);
  }
}

void ClearJavaSoft() {
  for (View v : {View::k64, View::k32}) Reg(std::string("delete \"HKLM\\SOFTWARE\\JavaSoft\" /f") + Flag(v));
}

class JavaRuntimeWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearJavaSoft(); }
  void TearDown() override { ClearJavaSoft(); }
};

TEST_F(JavaRuntimeWindowsTest, Wow64OnlyForThe32BitBuild) {
  // The prefix is a 64-bit Windows: the 32-bit build runs under WOW64.
  EXPECT_EQ(IsWow64(), !k64BitBuild);
  EXPECT_EQ(JavaLauncherName(), "javaw.exe");
}

TEST_F(JavaRuntimeWindowsTest, NothingRegisteredGivesNothing) {
  JavaRuntimeInfo info = DetectJavaRuntime();
  EXPECT_EQ(info.version, "");
  EXPECT_EQ(info.binDir, "");
}

struct Registration {
  View view;
  const char* key;
  std::string version;
  std::string home;
};

struct RegistryCase {
  const char* what;
  std::vector<Registration> registered;
  std::string version;  // what both builds find
  std::string bin_dir;
};

TEST_F(JavaRuntimeWindowsTest, RegisteredRuntimesAndTheOneFound) {
  using V = View;
  const RegistryCase cases[] = {
      {"a runtime of the 64-bit view",
       {{V::k64, kJre, "1.8", "C:\\Program Files\\Java\\jre1.8.0_401"}},
       "1.8",
       "C:\\Program Files\\Java\\jre1.8.0_401\\bin\\"},
      {"64- and 32-bit runtimes: the 64-bit one",
       {{V::k64, kJre, "1.8", "C:\\Program Files\\Java\\jre64"},
        {V::k32, kJre, "1.7", "C:\\Program Files (x86)\\Java\\jre32"}},
       "1.8",
       "C:\\Program Files\\Java\\jre64\\bin\\"},
      {"only in the 32-bit view",
       {{V::k32, kJre, "1.8", "C:\\Program Files (x86)\\Java\\jre32"}},
       "1.8",
       "C:\\Program Files (x86)\\Java\\jre32\\bin\\"},
      {"no JavaHome leaves just bin", {{V::k64, kJre, "1.8", ""}}, "1.8", "\\bin\\"},
      {"a blank version counts as none",
       {{V::k64, kJre, "  ", "C:\\Java\\blank"}, {V::k32, kJre, "1.8", "C:\\Java\\jre32"}},
       "1.8",
       "C:\\Java\\jre32\\bin\\"},
      {"JDK 9+ key, 64-bit view",
       {{V::k64, kJdk, "17", "C:\\Program Files\\Java\\jdk-17"}},
       "17",
       "C:\\Program Files\\Java\\jdk-17\\bin\\"},
      {"JDK 9+ key, 32-bit view",
       {{V::k32, kJdk, "17", "C:\\Program Files\\Java\\jdk-17"}},
       "17",
       "C:\\Program Files\\Java\\jdk-17\\bin\\"},
      {"JRE 9+ key, 64-bit view",
       {{V::k64, kJre9, "17", "C:\\Program Files\\Java\\jdk-17"}},
       "17",
       "C:\\Program Files\\Java\\jdk-17\\bin\\"},
      {"JRE 9+ key, 32-bit view",
       {{V::k32, kJre9, "17", "C:\\Program Files\\Java\\jdk-17"}},
       "17",
       "C:\\Program Files\\Java\\jdk-17\\bin\\"},
      {"the newest of one bitness",
       {{V::k64, kJre, "1.8", "C:\\Java\\jre8"},
        {V::k64, kJdk, "21", "C:\\Java\\jdk21"},
        {V::k64, kJre9, "11", "C:\\Java\\jre11"}},
       "21",
       "C:\\Java\\jdk21\\bin\\"},
      {"a 64-bit JDK 17 and a leftover 32-bit JRE 8",
       {{V::k64, kJdk, "17", "C:\\Program Files\\Java\\jdk-17"},
        {V::k32, kJre, "1.8", "C:\\Program Files (x86)\\Java\\jre8"}},
       "17",
       "C:\\Program Files\\Java\\jdk-17\\bin\\"},
      {"a 64-bit runtime beats a newer 32-bit one",
       {{V::k64, kJre, "1.8", "C:\\Program Files\\Java\\jre8"},
        {V::k32, kJdk, "21", "C:\\Program Files (x86)\\Java\\jdk-21"}},
       "1.8",
       "C:\\Program Files\\Java\\jre8\\bin\\"},
  };
  for (const RegistryCase& c : cases) {
    SCOPED_TRACE(c.what);
    ClearJavaSoft();
    for (const Registration& r : c.registered) Register(r.view, r.key, r.version, r.home);
    const JavaRuntimeInfo info = DetectJavaRuntime();
    EXPECT_EQ(info.version, c.version);
    EXPECT_EQ(info.binDir, c.bin_dir);
  }
}

TEST_F(JavaRuntimeWindowsTest, ReadersMapRootNamesAndViews) {
  SetString(View::k64, "HKLM\\SOFTWARE\\JavaSoft\\Probe", "Where", "sixty-four");
  SetString(View::k32, "HKLM\\SOFTWARE\\JavaSoft\\Probe", "Where", "thirty-two");
  EXPECT_EQ(ReadRegistryString32(" hkey_local_machine ", "SOFTWARE\\JavaSoft\\Probe", "Where"),
            k64BitBuild ? "sixty-four" : "thirty-two");
  if (!k64BitBuild) {
    EXPECT_EQ(ReadRegistryString64("HKEY_LOCAL_MACHINE", "SOFTWARE\\JavaSoft\\Probe", "Where"), "sixty-four");
  }
  EXPECT_EQ(ReadRegistryString32("HKLM", "SOFTWARE\\JavaSoft\\Probe", "Where"), "");
  EXPECT_EQ(ReadRegistryString64("HKLM", "SOFTWARE\\JavaSoft\\Probe", "Where"), "");
  EXPECT_EQ(ReadRegistryString32("HKEY_LOCAL_MACHINE", "SOFTWARE\\JavaSoft\\Probe", "Missing"), "");
  EXPECT_EQ(ReadRegistryString32("HKEY_LOCAL_MACHINE", "SOFTWARE\\JavaSoft\\NoSuchKey", "Where"), "");
}

}  // namespace
}  // namespace vestrant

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

TEST_F(JavaRuntimeWindowsTest, RuntimeOf64BitViewIsFound) {
  Register(View::k64, kJre, "1.8", "C:\\Program Files\\Java\\jre1.8.0_401");
  JavaRuntimeInfo info = DetectJavaRuntime();
  EXPECT_EQ(info.version, "1.8");
  EXPECT_EQ(info.binDir, "C:\\Program Files\\Java\\jre1.8.0_401\\bin\\");
}

TEST_F(JavaRuntimeWindowsTest, With64And32BitRuntimesThe64BitOneWins) {
  Register(View::k64, kJre, "1.8", "C:\\Program Files\\Java\\jre64");
  Register(View::k32, kJre, "1.7", "C:\\Program Files (x86)\\Java\\jre32");
  JavaRuntimeInfo info = DetectJavaRuntime();
  EXPECT_EQ(info.version, "1.8");
  EXPECT_EQ(info.binDir, "C:\\Program Files\\Java\\jre64\\bin\\");
}

TEST_F(JavaRuntimeWindowsTest, RuntimeOnlyIn32BitViewIsFoundByBothBuilds) {
  Register(View::k32, kJre, "1.8", "C:\\Program Files (x86)\\Java\\jre32");
  JavaRuntimeInfo info = DetectJavaRuntime();
  EXPECT_EQ(info.version, "1.8");
  EXPECT_EQ(info.binDir, "C:\\Program Files (x86)\\Java\\jre32\\bin\\");
}

TEST_F(JavaRuntimeWindowsTest, MissingJavaHomeLeavesJustBin) {
  Register(View::k64, kJre, "1.8", "");
  JavaRuntimeInfo info = DetectJavaRuntime();
  EXPECT_EQ(info.version, "1.8");
  EXPECT_EQ(info.binDir, "\\bin\\");
}

TEST_F(JavaRuntimeWindowsTest, BlankVersionCountsAsNone) {
  Register(View::k64, kJre, "  ", "C:\\Java\\blank");
  Register(View::k32, kJre, "1.8", "C:\\Java\\jre32");
  JavaRuntimeInfo info = DetectJavaRuntime();
  EXPECT_EQ(info.version, "1.8");
  EXPECT_EQ(info.binDir, "C:\\Java\\jre32\\bin\\");
}

TEST_F(JavaRuntimeWindowsTest, Java9AndLaterAreFoundUnderTheirKeys) {
  for (const char* key : {kJdk, kJre9}) {
    for (View view : {View::k64, View::k32}) {
      SCOPED_TRACE(std::string(key) + (view == View::k64 ? " 64-bit view" : " 32-bit view"));
      ClearJavaSoft();
      Register(view, key, "17", "C:\\Program Files\\Java\\jdk-17");
      JavaRuntimeInfo info = DetectJavaRuntime();
      EXPECT_EQ(info.version, "17");
      EXPECT_EQ(info.binDir, "C:\\Program Files\\Java\\jdk-17\\bin\\");
    }
  }
}

TEST_F(JavaRuntimeWindowsTest, NewestRuntimeOfOneBitnessWins) {
  Register(View::k64, kJre, "1.8", "C:\\Java\\jre8");
  Register(View::k64, kJdk, "21", "C:\\Java\\jdk21");
  Register(View::k64, kJre9, "11", "C:\\Java\\jre11");
  JavaRuntimeInfo info = DetectJavaRuntime();
  EXPECT_EQ(info.version, "21");
  EXPECT_EQ(info.binDir, "C:\\Java\\jdk21\\bin\\");
}

TEST_F(JavaRuntimeWindowsTest, A64BitJdkAndALeftover32BitJreGiveTheJdkInBothBuilds) {
  Register(View::k64, kJdk, "17", "C:\\Program Files\\Java\\jdk-17");
  Register(View::k32, kJre, "1.8", "C:\\Program Files (x86)\\Java\\jre8");
  JavaRuntimeInfo info = DetectJavaRuntime();
  EXPECT_EQ(info.version, "17");
  EXPECT_EQ(info.binDir, "C:\\Program Files\\Java\\jdk-17\\bin\\");
}

TEST_F(JavaRuntimeWindowsTest, A64BitRuntimeBeatsANewer32BitOne) {
  Register(View::k64, kJre, "1.8", "C:\\Program Files\\Java\\jre8");
  Register(View::k32, kJdk, "21", "C:\\Program Files (x86)\\Java\\jdk-21");
  EXPECT_EQ(DetectJavaRuntime().binDir, "C:\\Program Files\\Java\\jre8\\bin\\");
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

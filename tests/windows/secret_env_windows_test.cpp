// The mail password given in the environment never reaches a program the
// manager starts on Windows: CreateProcess gets an environment without it,
// and ShellExecute (the editor, the browser), which passes the manager's own
// environment on, finds it gone from there.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/child_process.h"
#include "platform/secret_env.h"

namespace vestrant {
namespace {

constexpr const char* kPassword = "Qw12Er34";

class SecretEnvWindowsTest : public ::testing::Test {
 protected:
  SecretEnvWindowsTest() {
    ::_putenv_s("VESTRANT_SMTP_PASSWORD", kPassword);
    ::SetEnvironmentVariableA("VESTRANT_TEST_MARKER", "kept");
  }
  ~SecretEnvWindowsTest() override {
    ::SetEnvironmentVariableA("VESTRANT_TEST_MARKER", nullptr);
    platform::ForgetSecretVariable("VESTRANT_SMTP_PASSWORD");
  }
};

std::string ChildOutput(platform::ChildProcess& child) {
  std::string all;
  for (std::string part; !(part = child.Read(4096)).empty();) all += part;
  return all;
}

// What a program started with the process's own environment prints.
std::string InheritedEnvironment() {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  if (!::CreatePipe(&read, &write, &sa, 0)) return "no pipe";
  ::SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = write;
  si.hStdError = write;
  si.hStdInput = nullptr;
  PROCESS_INFORMATION pi{};
  std::string line = "\"" VESTRANT_TEST_CHILD "\" env";
  BOOL ok = ::CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  ::CloseHandle(write);
  std::string out = ok ? "" : "not started";
  char buf[4096];
  DWORD n = 0;
  while (ok && ::ReadFile(read, buf, sizeof buf, &n, nullptr) && n > 0) out.append(buf, n);
  ::CloseHandle(read);
  if (ok) {
    ::WaitForSingleObject(pi.hProcess, 10000);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
  }
  return out;
}

TEST_F(SecretEnvWindowsTest, TheChildGetsTheEnvironmentWithoutThePassword) {
  auto child = platform::ChildProcess::Start("\"" VESTRANT_TEST_CHILD "\" env", "", 0);
  ASSERT_TRUE(child);
  const std::string env = ChildOutput(*child);
  EXPECT_NE(env.find("VESTRANT_TEST_MARKER=kept\n"), std::string::npos) << env;
  EXPECT_EQ(env.find("VESTRANT_SMTP_PASSWORD"), std::string::npos) << env;
  EXPECT_EQ(env.find(kPassword), std::string::npos) << env;

  EXPECT_EQ(::GetEnvironmentVariableA("VESTRANT_SMTP_PASSWORD", nullptr, 0), 0u);
  EXPECT_EQ(std::getenv("VESTRANT_SMTP_PASSWORD"), nullptr);
  EXPECT_EQ(platform::SecretVariable("VESTRANT_SMTP_PASSWORD"), kPassword);
}

TEST_F(SecretEnvWindowsTest, NamesAreMatchedWithoutCaseAsWindowsDoes) {
  platform::SealSecretVariables();
  ::SetEnvironmentVariableA("Vestrant_Smtp_Password", "Other777");
  auto child = platform::ChildProcess::Start("\"" VESTRANT_TEST_CHILD "\" env", "", 0);
  ASSERT_TRUE(child);
  const std::string env = ChildOutput(*child);
  EXPECT_EQ(env.find("Other777"), std::string::npos) << env;
  EXPECT_EQ(platform::SecretVariable("VESTRANT_SMTP_PASSWORD"), "Other777");
}

TEST_F(SecretEnvWindowsTest, ProgramsGivenTheManagersOwnEnvironmentDoNotSeeIt) {
  platform::SealSecretVariables();  // what the editor and the browser starts do first
  const std::string env = InheritedEnvironment();
  EXPECT_NE(env.find("VESTRANT_TEST_MARKER=kept\n"), std::string::npos) << env;
  EXPECT_EQ(env.find(kPassword), std::string::npos) << env;
}

}  // namespace
}  // namespace vestrant

// The mail password given in the environment never reaches a program the
// manager starts on Windows: CreateProcess gets an environment without it,
// and ShellExecute (the editor, the browser), which passes the manager's own
// environment on, finds it gone from there.
#include <windows.h>
#include <winternl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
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

// The environment block's address as another process finds it: the PEB's
// address, then the process parameters it points to, read with
// ReadProcessMemory.
const void* PebEnvironmentAddress() {
  using Query = LONG(NTAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  const auto query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
  PROCESS_BASIC_INFORMATION info{};
  if (!query || query(::GetCurrentProcess(), 0, &info, sizeof info, nullptr) != 0) return nullptr;
  PEB peb{};
  struct ParametersHead {
    BYTE reserved1[16];
    PVOID reserved2[10];
    UNICODE_STRING image_path_name;
    UNICODE_STRING command_line;
    PVOID environment;
  } params{};
  SIZE_T n = 0;
  if (!::ReadProcessMemory(::GetCurrentProcess(), info.PebBaseAddress, &peb, sizeof peb, &n) ||
      !::ReadProcessMemory(::GetCurrentProcess(), peb.ProcessParameters, &params, sizeof params, &n)) {
    return nullptr;
  }
  return params.environment;
}

// `chars` wide characters at `at` (as far as they can be read).
std::wstring ReadWide(const void* at, std::size_t chars) {
  std::wstring out;
  const auto* p = static_cast<const wchar_t*>(at);
  for (std::size_t done = 0; at && done < chars; done += 64) {
    wchar_t piece[64];
    SIZE_T n = 0;
    if (!::ReadProcessMemory(::GetCurrentProcess(), p + done, piece, sizeof piece, &n)) break;
    out.append(piece, n / sizeof(wchar_t));
  }
  return out.substr(0, chars);
}

// The block up to and with its closing empty entry.
std::wstring Block(const void* at) {
  std::wstring all = ReadWide(at, 65536);
  const std::size_t end = all.find(std::wstring(2, L'\0'));
  return end == std::wstring::npos ? all : all.substr(0, end + 2);
}

TEST(SecretEnvPebTest, ThePebBlockNoLongerHoldsThePassword) {
  const std::wstring password = L"Pe8Bl0ckSecret";
  // Before and after another variable: wherever it sits, removing it leaves
  // bytes behind.
  for (const wchar_t* other : {L"ZZZ_VESTRANT_OTHER", L"AAA_VESTRANT_OTHER"}) {
    ASSERT_TRUE(::SetEnvironmentVariableW(L"VESTRANT_SMTP_PASSWORD", password.c_str()));
    ASSERT_TRUE(::SetEnvironmentVariableW(other, L"kept"));
    const void* old_at = PebEnvironmentAddress();
    ASSERT_NE(old_at, nullptr);
    const std::wstring before = Block(old_at);
    ASSERT_NE(before.find(password), std::wstring::npos) << "the test reads the block";

    platform::SealSecretVariables();
    EXPECT_EQ(platform::SecretVariable("VESTRANT_SMTP_PASSWORD"), "Pe8Bl0ckSecret");
    const void* now_at = PebEnvironmentAddress();
    const std::wstring now = Block(now_at);
    EXPECT_NE(now.find(std::wstring(other) + L"=kept"), std::wstring::npos) << "the other variables stay";
    EXPECT_EQ(ReadWide(now_at, before.size()).find(password), std::wstring::npos) << "the block, its old end too";
    EXPECT_EQ(ReadWide(old_at, before.size()).find(password), std::wstring::npos) << "the block's old place";
    ::SetEnvironmentVariableW(other, nullptr);
    platform::ForgetSecretVariable("VESTRANT_SMTP_PASSWORD");
  }
}

}  // namespace
}  // namespace vestrant

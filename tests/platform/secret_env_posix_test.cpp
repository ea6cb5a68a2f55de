// The mail password given in the environment never reaches a program the
// manager starts: the server (and whatever it runs), the editor, the browser.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/child_process.h"
#include "platform/desktop.h"
#include "platform/secret_env.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

constexpr const char* kVariable = "VESTRANT_SMTP_PASSWORD";
constexpr const char* kPassword = "Qw12Er34";

class SecretEnvTest : public ::testing::Test {
 protected:
  SecretEnvTest() {
    ::setenv(kVariable, kPassword, 1);
    ::setenv("VESTRANT_TEST_MARKER", "kept", 1);
  }
  ~SecretEnvTest() override {
    ::unsetenv("VESTRANT_TEST_MARKER");
    platform::ForgetSecretVariable(kVariable);
  }
};

std::string ChildOutput(platform::ChildProcess& child) {
  std::string all;
  for (std::string part; !(part = child.Read(4096)).empty();) all += part;
  return all;
}

TEST_F(SecretEnvTest, TheChildGetsTheEnvironmentWithoutThePassword) {
  auto child = platform::ChildProcess::Start("\"" VESTRANT_TEST_CHILD "\" env", "", 0);
  ASSERT_TRUE(child);
  const std::string env = ChildOutput(*child);
  EXPECT_NE(env.find("\nVESTRANT_TEST_MARKER=kept\n"), std::string::npos) << "the rest is passed on";
  EXPECT_NE(env.find("PATH="), std::string::npos);
  EXPECT_EQ(env.find(kVariable), std::string::npos) << env;
  EXPECT_EQ(env.find(kPassword), std::string::npos) << env;

  // Gone from the manager's own environment too, kept in memory for the mail.
  EXPECT_EQ(std::getenv(kVariable), nullptr);
  EXPECT_EQ(platform::SecretVariable(kVariable), kPassword);
  // A value given later replaces it and is taken out in the same way.
  ::setenv(kVariable, "Later999", 1);
  EXPECT_EQ(platform::SecretVariable(kVariable), "Later999");
  EXPECT_EQ(std::getenv(kVariable), nullptr);
  platform::ForgetSecretVariable(kVariable);
  EXPECT_EQ(platform::SecretVariable(kVariable), "");
}

// The desktop's opener, replaced for one start by one that writes down its
// environment.
class RecordingOpener {
 public:
  RecordingOpener() : old_path_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    WriteFile(bin_.File("xdg-open"), "#!/bin/sh\nenv > \"${0%/*}/env.tmp\"\nmv \"${0%/*}/env.tmp\" \"${0%/*}/env\"\n");
    ::chmod(bin_.File("xdg-open").c_str(), 0755);
    ::setenv("PATH", (bin_.Path() + ":/usr/bin:/bin").c_str(), 1);
  }
  ~RecordingOpener() { ::setenv("PATH", old_path_.c_str(), 1); }
  std::string Environment() const {
    for (int i = 0; i < 500 && ReadFile(bin_.File("env")).empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ReadFile(bin_.File("env"));
  }

 private:
  TempDir bin_;
  std::string old_path_;
};

TEST_F(SecretEnvTest, TheEditorAndTheBrowserAreStartedWithoutThePassword) {
  std::string editor_env, browser_env;
  {
    RecordingOpener opener;
    ASSERT_TRUE(platform::OpenFileInEditor("/srv/server.properties"));
    editor_env = opener.Environment();
  }
  ::setenv(kVariable, kPassword, 1);  // even one put back since
  {
    RecordingOpener opener;
    ASSERT_TRUE(platform::OpenUrl("http://127.0.0.1:9/"));
    browser_env = opener.Environment();
  }
  for (const std::string& env : {editor_env, browser_env}) {
    EXPECT_NE(env.find("VESTRANT_TEST_MARKER=kept"), std::string::npos) << env;
    EXPECT_EQ(env.find(kVariable), std::string::npos) << env;
    EXPECT_EQ(env.find(kPassword), std::string::npos) << env;
  }
}

#ifdef VESTRANT_SECRET_CHILD
// What another program of the same user reads of a live manager: the bytes
// of /proc/<pid>/environ, the start-up block the kernel keeps.
struct EnvironCase {
  const char* what;
  std::vector<std::string> env;
  std::size_t held;                  // the length of the password the process keeps
  std::vector<std::string> secrets;  // bytes that must not be readable
  std::vector<std::string> kept;     // entries that stay as they were
};

std::string ReadAll(int fd) {
  std::string all;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) all.append(buf, static_cast<std::size_t>(n));
  return all;
}

TEST(SecretEnvironTest, TheStartUpBlockNoLongerHoldsThePassword) {
  const std::string long_value(5000, 'k');
  const std::vector<EnvironCase> cases = {
      {"between others",
       {"PATH=/usr/bin:/bin", "VESTRANT_SMTP_PASSWORD=Qw12Er34", "KEEP=kept"},
       8,
       {"Qw12Er34"},
       {"PATH=/usr/bin:/bin", "KEEP=kept"}},
      {"the last entry", {"KEEP=kept", "VESTRANT_SMTP_PASSWORD=Zx98Cv76"}, 8, {"Zx98Cv76"}, {"KEEP=kept"}},
      {"given twice",
       {"VESTRANT_SMTP_PASSWORD=First111", "KEEP=kept", "VESTRANT_SMTP_PASSWORD=Second22"},
       8,
       {"First111", "Second22"},
       {"KEEP=kept"}},
      {"a value with = and blanks",
       {"VESTRANT_SMTP_PASSWORD=a=b c=d #x", "KEEP=kept"},
       10,
       {"a=b c=d #x"},
       {"KEEP=kept"}},
      {"a long value", {"VESTRANT_SMTP_PASSWORD=" + long_value}, long_value.size(), {long_value.substr(0, 64)}, {}},
      {"an empty value", {"VESTRANT_SMTP_PASSWORD=", "KEEP=kept"}, 0, {}, {"KEEP=kept"}},
      {"names that only look alike",
       {"VESTRANT_SMTP_PASSWORD2=other1", "XVESTRANT_SMTP_PASSWORD=other2", "vestrant_smtp_password=other3",
        "VESTRANT_SMTP_PASSWORD=Real5555"},
       8,
       {"Real5555"},
       {"VESTRANT_SMTP_PASSWORD2=other1", "XVESTRANT_SMTP_PASSWORD=other2", "vestrant_smtp_password=other3"}},
  };
  for (const EnvironCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<char*> envp;
    for (const std::string& e : c.env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    int out[2], in[2];
    ASSERT_EQ(::pipe(out), 0);
    ASSERT_EQ(::pipe(in), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char arg0[] = VESTRANT_SECRET_CHILD;
    char* argv[] = {arg0, nullptr};
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, VESTRANT_SECRET_CHILD, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ASSERT_EQ(rc, 0);

    // One line once the start-up is over; the process then waits for its input.
    std::string line;
    char ch;
    while (::read(out[0], &ch, 1) == 1 && ch != '\n') line.push_back(ch);
    EXPECT_EQ(line, "ready " + std::to_string(c.held));
    const int fd = ::open(("/proc/" + std::to_string(pid) + "/environ").c_str(), O_RDONLY | O_CLOEXEC);
    std::string environ_bytes;
    if (fd >= 0) {
      environ_bytes = ReadAll(fd);
      ::close(fd);
    }
    ::close(in[1]);
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_GE(fd, 0);

    std::vector<std::string> entries;
    for (std::size_t at = 0; at < environ_bytes.size();) {
      std::size_t end = environ_bytes.find('\0', at);
      if (end == std::string::npos) end = environ_bytes.size();
      entries.push_back(environ_bytes.substr(at, end - at));
      at = end + 1;
    }
    for (const std::string& secret : c.secrets) {
      EXPECT_EQ(environ_bytes.find(secret), std::string::npos) << secret;
    }
    for (const std::string& e : entries) EXPECT_FALSE(e.starts_with("VESTRANT_SMTP_PASSWORD=")) << e;
    for (const std::string& k : c.kept) {
      EXPECT_NE(std::find(entries.begin(), entries.end(), k), entries.end()) << k;
    }
  }
}
#endif

}  // namespace
}  // namespace vestrant

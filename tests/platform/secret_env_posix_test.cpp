// The mail password given in the environment never reaches a program the
// manager starts: the server (and whatever it runs), the editor, the browser.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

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

}  // namespace
}  // namespace vestrant

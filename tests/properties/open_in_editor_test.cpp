/*
 * Checks how files, web addresses and folders are handed to the desktop's opener. Each test but
 * the last puts a script named xdg-open first on PATH, calls the platform function, and reads back
 * the argument count and arguments the script recorded. PATH belongs to the whole process, so each
 * test has to restore it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/desktop.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Puts a stand-in for the desktop's opener first on PATH for one test.
class FakeOpener {
 public:
  FakeOpener() : old_path_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    // printf repeats its format for each argument, so one path is recorded as "1|path|". The
    // record is renamed into place when complete, so Args never sees half of it; mv is why
    // /usr/bin and /bin stay on PATH.
    WriteFile(bin_.File("xdg-open"),
              "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"${0%/*}/args.tmp\"\n"
              "mv \"${0%/*}/args.tmp\" \"${0%/*}/args\"\n");
    ::chmod(bin_.File("xdg-open").c_str(), 0755);
    ::setenv("PATH", (bin_.Path() + ":/usr/bin:/bin").c_str(), 1);
  }
  ~FakeOpener() { ::setenv("PATH", old_path_.c_str(), 1); }

  // What the opener was started with, once it has run.
  std::string Args() const {
    // The opener may still be running when the call returns, so its record is polled for. After 30
    // seconds the result is empty and the caller's comparison fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ReadFile(bin_.File("args")).empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ReadFile(bin_.File("args"));
  }

 private:
  TempDir bin_;
  std::string old_path_;
};

TEST(OpenInEditorTest, StartsTheOpenerWithThePathAsOneArgument) {
  FakeOpener opener;
  const std::string path = "/srv/my server/server.properties";  // a space, and no shell to split it
  EXPECT_TRUE(platform::OpenFileInEditor(path));
  EXPECT_EQ(opener.Args(), "1|" + path + "|");
}

TEST(OpenInEditorTest, ANameLikeAnOptionIsPassedAsAPath) {
  FakeOpener opener;
  EXPECT_TRUE(platform::OpenFileInEditor("-x/server.properties"));
  // The "./" in front keeps the opener from taking the leading dash for an option.
  EXPECT_EQ(opener.Args(), "1|./-x/server.properties|");
}

TEST(OpenInEditorTest, UrlsAreWebAddressesOnly) {
  FakeOpener opener;
  EXPECT_FALSE(platform::OpenUrl("/usr/bin/xterm"));
  EXPECT_FALSE(platform::OpenUrl("file:///etc/passwd"));
  EXPECT_TRUE(platform::OpenUrl("HTTP://127.0.0.1:8/a b"));
  // The scheme matches in any case, and the blank does not split the address.
  EXPECT_EQ(opener.Args(), "1|HTTP://127.0.0.1:8/a b|");
}

TEST(OpenInEditorTest, FoldersOnlyAreOpenedAsFolders) {
  FakeOpener opener;
  TempDir dir;
  const std::string folder = dir.File("my world");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  WriteFile(dir.File("run.sh"), "#!/bin/sh\n");
  EXPECT_FALSE(platform::OpenFolder(dir.File("run.sh")));
  EXPECT_FALSE(platform::OpenFolder(dir.File("missing")));
  EXPECT_FALSE(platform::OpenFolder(""));
  EXPECT_TRUE(platform::OpenFolder(folder));
  EXPECT_EQ(opener.Args(), "1|" + folder + "|");
}

TEST(OpenInEditorTest, FalseWithoutAnOpener) {
  TempDir empty;
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", empty.Path().c_str(), 1);
  // Both results are kept and PATH is put back before anything is checked.
  const bool started = platform::OpenFileInEditor("/tmp/server.properties");
  const bool url_started = platform::OpenUrl("http://127.0.0.1/");
  ::setenv("PATH", old_path.c_str(), 1);
  EXPECT_FALSE(started);
  EXPECT_FALSE(url_started);
}

}  // namespace
}  // namespace vestrant

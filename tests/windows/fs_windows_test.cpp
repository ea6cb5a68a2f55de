// The file facility on Windows.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/fs.h"
#include "platform/run_dir.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(FsWindowsTest, SeparatorsAndLineEnds) {
  EXPECT_EQ(platform::PathSeparator(), "\\");
  EXPECT_EQ(platform::NativeLineEnd(), "\r\n");
  EXPECT_EQ(RunDir("C:\\srv\\mc\\").File("plugins/VestrantManager/playerlist.txt"),
            "C:\\srv\\mc\\plugins\\VestrantManager\\playerlist.txt");
}

TEST(FsWindowsTest, ExecutableDirectoryIsTheFolderOfTheModule) {
  char self[MAX_PATH];
  DWORD n = ::GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string exe(self, n);
  const std::string dir = platform::ExecutableDirectory();
  EXPECT_EQ(dir, exe.substr(0, exe.find_last_of('\\')));
  EXPECT_TRUE(platform::IsDirectory(dir));
  EXPECT_TRUE(platform::IsRegularFile(dir + "\\vestrant_core_tests.exe"));
}

TEST(FsWindowsTest, FilesAndFolders) {
  TempDir dir;
  const std::string sub = dir.File("plugins");
  EXPECT_FALSE(platform::PathExists(sub));
  EXPECT_TRUE(platform::MakeDirectory(sub));
  EXPECT_TRUE(platform::MakeDirectory(sub)) << "already there";
  EXPECT_TRUE(platform::IsDirectory(sub));
  EXPECT_FALSE(platform::IsRegularFile(sub));
  EXPECT_FALSE(platform::MakeDirectory(dir.File("no\\such\\parent")));

  const std::string file = sub + "\\\xB2\xE5\xBC\xFE.txt";  // a GBK name
  ASSERT_TRUE(platform::WriteFileAtomic(file, "a\r\nb"));
  EXPECT_TRUE(platform::IsRegularFile(file));
  std::string back;
  ASSERT_TRUE(platform::ReadWholeFile(file, back));
  EXPECT_EQ(back, "a\r\nb");
  EXPECT_EQ(platform::ListDirectory(sub), std::vector<std::string>{"\xB2\xE5\xBC\xFE.txt"});

  EXPECT_TRUE(platform::RemoveFile(file));
  EXPECT_TRUE(platform::RemoveFile(file)) << "gone is gone";
  EXPECT_FALSE(platform::PathExists(file));
  EXPECT_FALSE(platform::ReadWholeFile(file, back));
  EXPECT_TRUE(platform::ListDirectory(sub).empty());
  EXPECT_TRUE(platform::ListDirectory(dir.File("absent")).empty());
}

TEST(FsWindowsTest, AtomicWriteReplacesWholeAndLeavesNothingBeside) {
  TempDir dir;
  const std::string file = dir.File("vestrant.cfg");
  WriteFile(file, "old content that is longer");
  ASSERT_TRUE(platform::WriteFileAtomic(file, "new"));
  EXPECT_EQ(ReadFile(file), "new");
  EXPECT_EQ(platform::ListDirectory(dir.Path()), std::vector<std::string>{"vestrant.cfg"});

  platform::SetWriteFailureForTesting("vestrant.cfg");
  EXPECT_FALSE(platform::WriteFileAtomic(file, "lost"));
  platform::SetWriteFailureForTesting("");
  EXPECT_EQ(ReadFile(file), "new");
}

TEST(FsWindowsTest, FileTheServerHoldsOpenCanStillBeRead) {
  TempDir dir;
  const std::string log = dir.File("latest.log");
  HANDLE writer = ::CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ::WriteFile(writer, "line\r\n", 6, &n, nullptr);
  std::string back;
  EXPECT_TRUE(platform::ReadWholeFile(log, back));
  EXPECT_EQ(back, "line\r\n");
  ::CloseHandle(writer);
}

TEST(FsWindowsTest, AProtectedFileIsNotReplaced) {
  TempDir dir;
  const std::string file = dir.File("server.properties");
  WriteFile(file, "motd=mine\r\n");
  ASSERT_TRUE(::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(platform::WriteFileAtomic(file, "motd=other\r\n"));
  ::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadFile(file), "motd=mine\r\n");
  std::vector<std::string> left = platform::ListDirectory(dir.Path());
  EXPECT_EQ(left, std::vector<std::string>{"server.properties"});
}

// Another program (an editor, a virus scanner) holds the file open without
// letting it be replaced, for `hold_ms`.
class Holder {
 public:
  Holder(const std::string& path, DWORD hold_ms) {
    handle_ = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                            nullptr);
    if (handle_ != INVALID_HANDLE_VALUE) {
      thread_ = std::thread([this, hold_ms] {
        ::Sleep(hold_ms);
        ::CloseHandle(handle_);
      });
    }
  }
  ~Holder() {
    if (thread_.joinable()) thread_.join();
  }
  bool Holding() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
  std::thread thread_;
};

TEST(FsWindowsTest, ASaveWaitsForAFileHeldOpenForAMoment) {
  TempDir dir;
  const std::string file = dir.File("MCtime.cfg");
  WriteFile(file, "[ID]\r\nPro=1\r\n");
  Holder holder(file, 500);
  ASSERT_TRUE(holder.Holding());
  const ULONGLONG start = ::GetTickCount64();
  EXPECT_TRUE(platform::WriteFileAtomic(file, "[ID]\r\nPro=2\r\n"));
  const ULONGLONG spent = ::GetTickCount64() - start;
  EXPECT_GE(spent, 300u) << "it was held";
  EXPECT_LT(spent, 2000u);
  EXPECT_EQ(ReadFile(file), "[ID]\r\nPro=2\r\n");
  EXPECT_EQ(platform::ListDirectory(dir.Path()), std::vector<std::string>{"MCtime.cfg"});
}

TEST(FsWindowsTest, AFileHeldLongerThanTwoSecondsFailsAndKeepsItsContent) {
  TempDir dir;
  const std::string file = dir.File("MCtime.cfg");
  WriteFile(file, "[ID]\r\nPro=1\r\n");
  Holder holder(file, 3000);
  ASSERT_TRUE(holder.Holding());
  const ULONGLONG start = ::GetTickCount64();
  EXPECT_FALSE(platform::WriteFileAtomic(file, "[ID]\r\nPro=2\r\n"));
  const ULONGLONG spent = ::GetTickCount64() - start;
  EXPECT_GE(spent, 1900u);
  EXPECT_LT(spent, 2900u);
  EXPECT_EQ(ReadFile(file), "[ID]\r\nPro=1\r\n");
  EXPECT_EQ(platform::ListDirectory(dir.Path()), std::vector<std::string>{"MCtime.cfg"}) << "nothing left beside it";
}

// Literals are compiled to the code page of a Chinese Windows.
TEST(FsWindowsTest, CoreLiteralsAreGbk) {
  EXPECT_EQ(std::string("开服"), "\xBF\xAA\xB7\xFE");
  EXPECT_EQ(std::string("强制关闭服务器！"), "\xC7\xBF\xD6\xC6\xB9\xD8\xB1\xD5\xB7\xFE\xCE\xF1\xC6\xF7\xA3\xA1");
  EXPECT_EQ(std::string("，：…·—"), "\xA3\xAC\xA3\xBA\xA1\xAD\xA1\xA4\xA1\xAA");
}

}  // namespace
}  // namespace vestrant

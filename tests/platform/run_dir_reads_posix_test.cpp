// Files of the run directory that are not what they seem: a FIFO, a link, a
// folder, a file too large. Each read fails at once with its reason and
// leaves the name as it was.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

#include "base/window_spec.h"
#include "platform/file_io.h"
#include "platform/fs.h"
#include "platform/ini_file.h"
#include "players/player_list.h"
#include "properties/properties_file.h"
#include "server/server_control.h"
#include "server/watchdogs.h"
#include "support/fake_ui.h"
#include "support/inline_poster.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

enum class Kind { kFifo, kLink, kFolder };

// Puts a thing of that kind under the name; a link points at `target`.
void Make(Kind kind, const std::string& path, const std::string& target) {
  switch (kind) {
    case Kind::kFifo:
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      break;
    case Kind::kLink:
      ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
      break;
    case Kind::kFolder:
      ASSERT_TRUE(platform::MakeDirectory(path));
      break;
  }
}

// Runs the read on a thread of its own: a read that blocks fails the test
// instead of hanging it (a writer then lets it go).
template <typename Fn>
auto Within5s(const std::string& fifo, Fn fn) {
  auto result = std::async(std::launch::async, fn);
  if (result.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    ADD_FAILURE() << "the read waited";
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  return result.get();
}

TEST(RunDirReadTest, OnlyARegularFileWithinTheLimitIsRead) {
  TempDir dir;
  const std::string secret = dir.File("secret");
  WriteFile(secret, "not for the server");
  struct Case {
    const char* what;
    Kind kind;
    platform::ReadFailure why;
  };
  for (const Case& c : {Case{"fifo", Kind::kFifo, platform::ReadFailure::kNotRegular},
                        Case{"link", Kind::kLink, platform::ReadFailure::kLink},
                        Case{"folder", Kind::kFolder, platform::ReadFailure::kNotRegular}}) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File(std::string("f-") + c.what);
    Make(c.kind, path, secret);
    std::string out = "kept";
    platform::ReadFailure why = platform::ReadFailure::kNone;
    const bool ok = Within5s(path, [&] { return platform::ReadRunDirFile(path, out, 1024, &why); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(out, "kept");
    EXPECT_FALSE(platform::ReadFailureText(why).empty());
  }
  std::string out;
  platform::ReadFailure why = platform::ReadFailure::kNone;
  EXPECT_FALSE(platform::ReadRunDirFile(dir.File("missing"), out, 1024, &why));
  EXPECT_EQ(why, platform::ReadFailure::kNotFound);
  WriteFile(dir.File("big"), std::string(1025, 'x'));
  EXPECT_FALSE(platform::ReadRunDirFile(dir.File("big"), out, 1024, &why));
  EXPECT_EQ(why, platform::ReadFailure::kTooLarge);
  ASSERT_TRUE(platform::ReadRunDirFile(dir.File("big"), out, 1025, &why));
  EXPECT_EQ(out.size(), 1025u);
  // A file the user chose is followed through its link; a FIFO is refused too.
  ASSERT_TRUE(platform::ReadWholeFile(dir.File("f-link"), out));
  EXPECT_EQ(out, "not for the server");
  EXPECT_FALSE(Within5s(dir.File("f-fifo"), [&] { return platform::ReadWholeFile(dir.File("f-fifo"), out); }));
  // A file read piece by piece (logs, a world's files) is refused the same way.
  platform::InputFile piecewise;
  EXPECT_FALSE(Within5s(dir.File("f-fifo"), [&] { return piecewise.Open(dir.File("f-fifo")); }));
  EXPECT_FALSE(piecewise.Open(dir.File("f-folder")));
  EXPECT_TRUE(piecewise.Open(dir.File("big")));
  // A file the system does not size is still held to the limit.
  EXPECT_FALSE(platform::ReadFileChecked("/proc/self/maps", out, 16, true, &why));
  EXPECT_EQ(why, platform::ReadFailure::kTooLarge);
}

TEST(RunDirReadTest, SettingsPropertiesAndThePidRecordUnderAFifoOrALinkFailCleanly) {
  for (Kind kind : {Kind::kFifo, Kind::kLink}) {
    SCOPED_TRACE(kind == Kind::kFifo ? "fifo" : "link");
    TempDir dir;
    const std::string target = dir.File("elsewhere.txt");
    WriteFile(target, "[vestrant]\r\nname=x.jar\r\nlevel-name=secret\r\n1 2\r\n");
    RunDir run_dir(dir.Path());
    // vestrant.cfg: nothing read, and no write replaces what is there.
    const std::string cfg = dir.File("vestrant.cfg");
    Make(kind, cfg, target);
    IniFile ini(cfg);
    EXPECT_EQ(Within5s(cfg, [&] { return ini.Read("vestrant", "name", "none"); }), "none");
    EXPECT_FALSE(Within5s(cfg, [&] { return ini.Write("vestrant", "name", "y.jar"); }));
    struct stat st;
    ASSERT_EQ(::lstat(cfg.c_str(), &st), 0);
    EXPECT_EQ(kind == Kind::kFifo ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode), true);
    EXPECT_EQ(ReadFile(target), "[vestrant]\r\nname=x.jar\r\nlevel-name=secret\r\n1 2\r\n");
    // server.properties: the page's load says it could not be read.
    const std::string props = run_dir.File(kPropertiesFileName);
    Make(kind, props, target);
    PropertiesFile file(run_dir);
    if (kind == Kind::kLink) {
      EXPECT_EQ(Within5s(props, [&] { return file.LoadProperties(); }), PropertiesLoad::kReadFailed);
    } else {
      EXPECT_NE(Within5s(props, [&] { return file.LoadProperties(); }), PropertiesLoad::kLoaded);
    }
    EXPECT_EQ(Within5s(props, [&] { return ReadPropertyValue(run_dir, "level-name"); }), "");
    // vestrant.pid: "强关" finds no record and says so at once.
    const std::string pid = dir.File("vestrant.pid");
    Make(kind, pid, target);
    Settings settings(run_dir);
    ConsoleProcess console;
    testing::FakeUi ui;
    TimerRegistry timers;
    testing::QueuePoster poster;
    TickTimer list_timer{"玩家列表判断时钟", PlayerList::kPeriodMs};
    TickTimer crash{"重启机制时钟", Watchdogs::kCrashPeriodMs};
    ConsoleText text(ui, poster, timers);
    ServerControl control(run_dir, settings, console, text, ui, poster, SystemClock(),
                          ServerControl::Timers{.player_list = list_timer, .crash_watchdog = crash}, "PK");
    ui.answers = {mb::kIdYes};
    EXPECT_FALSE(Within5s(pid, [&] { return control.ForceKill(); }));
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].text, kNothingToKillText);
  }
}

TEST(RunDirReadTest, ThePlayerListFileIsReadOffTheGuiThreadAndAFifoThereIsSaid) {
  TempDir dir;
  RunDir run_dir(dir.Path());
  Settings settings(run_dir);
  testing::FakeUi ui;
  TickTimer timer{"玩家列表判断时钟", PlayerList::kPeriodMs};
  std::vector<std::function<void()>> off_gui, posted;
  std::string console;
  PlayerList list(run_dir, settings, ui, timer,
                  PlayerList::Hooks{.send = [](std::string_view) {},
                                    .append_console = [&](std::string_view t) { console += t; },
                                    .refresh_monitor = [] {},
                                    .server_started = [] { return true; },
                                    .post = [&](std::function<void()> t) { posted.push_back(std::move(t)); },
                                    .run_off_gui = [&](std::function<void()> t) { off_gui.push_back(std::move(t)); }});
  ASSERT_TRUE(platform::MakeDirectory(dir.File("plugins")));
  ASSERT_TRUE(platform::MakeDirectory(dir.File("plugins/VestrantManager")));
  const std::string file = run_dir.File(kPlayerListFile);
  WriteFile(file, "Steve||||Alex||||");
  timer.Tick();
  // The tick only handed the read over; a second tick does not add another.
  timer.Tick();
  ASSERT_EQ(off_gui.size(), 1u);
  EXPECT_TRUE(platform::PathExists(file));
  EXPECT_TRUE(ui.Items("列表框1").empty());
  off_gui[0]();
  off_gui.clear();
  EXPECT_FALSE(platform::PathExists(file));
  ASSERT_EQ(posted.size(), 1u);
  posted[0]();
  posted.clear();
  EXPECT_EQ(ui.Items("列表框1"), (std::vector<std::string>{"Steve", "Alex"}));
  // A FIFO in its place: the worker returns at once, the console says why
  // once, the FIFO stays.
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  for (int i = 0; i < 2; ++i) {
    timer.Tick();
    ASSERT_EQ(off_gui.size(), 1u);
    Within5s(file, [&] {
      off_gui[0]();
      return 0;
    });
    off_gui.clear();
    ASSERT_EQ(posted.size(), 1u);
    posted[0]();
    posted.clear();
  }
  EXPECT_EQ(console, "\r\n[开服器信息] 玩家列表文件 " + std::string(kPlayerListFile) + " 未被读取：" +
                         std::string(platform::ReadFailureText(platform::ReadFailure::kNotRegular)) + "。\r\n");
  struct stat st;
  ASSERT_EQ(::lstat(file.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(ui.Items("列表框1"), (std::vector<std::string>{"Steve", "Alex"}));
}

}  // namespace
}  // namespace vestrant

// The monitor charts, the log viewer and the folder shortcuts as the
// application wires them, pressed through the window description's events.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/application.h"
#include "app/console/console_feature.h"
#include "app/extras/resources_feature.h"
#include "app/tools/tools_feature.h"
#include "platform/fs.h"
#include "support/fake_clock.h"
#include "support/fake_ui.h"
#include "support/inline_poster.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

// Holds a whole application on a temporary run directory with a fake window. Work done on other
// threads answers through the queued poster, and nothing runs that queue by itself: a test must
// call DrainUntil, which also ticks the log feed timer in place of a front end. Dialog tests put
// their checks into on_dialog, which runs inside the click that opens the dialog, so the dialog's
// state has to be checked there and not after the click.
class ToolsWiringTest : public ::testing::Test {
 protected:
  ToolsWiringTest() {
    // Never a lookup outside this machine, whatever a test presses.
    testing::WriteFile(dir_.File("vestrant.cfg"), "[VestrantTools]\nPingHost=127.0.0.1\nIpPage=http://127.0.0.1:9/\n");
    // Built after the settings file is written, so the application finds the local addresses
    // whenever it reads them.
    app_ = std::make_unique<Application>(RunDir(dir_.Path()), ui_, poster_, clock_);
    ui_.Describe(app_.get());
  }

  // Runs posted work until `done` holds or 30 s of real time have passed; the fake clock plays no
  // part. It sleeps just in rounds where the queue was empty, so a long queue is worked off
  // without delay. The last call of `done` decides the result, so a condition met in the final
  // round still counts.
  template <typename Done>
  bool DrainUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      const int ran = poster_.Drain();
      if (app_->Tools().LogFeedTimer().Running()) app_->Tools().LogFeedTimer().Tick();
      if (ran == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
  // The log read and the view told of all its lines.
  bool LogShown() { return !app_->Tools().Logs().Loading() && !app_->Tools().LogFeedTimer().Running(); }
  // What the view shows: every line of its source, each ended by "\n".
  std::string Shown() {
    // A view that was given no source yields a marker text, so it cannot be mistaken for an empty
    // log.
    const LineSource* source = ui_.line_sources["日志内容"];
    if (!source) return "<no source>";
    std::string out;
    for (const ShownLine& line : source->Lines(0, source->LineCount())) out += line.text + "\n";
    return out;
  }
  // A click that starts a search, and its answer.
  void Search(const char* button) {
    ui_.Click(button);
    // A failed ASSERT leaves this helper and not the calling test, which goes on to its own
    // checks.
    ASSERT_TRUE(DrainUntil([&] { return !app_->Tools().Logs().Searching(); }));
  }

  // The order matters: members are destroyed in reverse, so the application goes first, while the
  // window, poster and clock it was given still exist, and the directory goes last.
  testing::TempDir dir_;
  testing::FakeUi ui_;
  testing::QueuePoster poster_;
  testing::FakeClock clock_;
  std::unique_ptr<Application> app_;
};

TEST_F(ToolsWiringTest, ChartsFollowTheSamplerThroughTheirTimer) {
  const std::vector<TickTimer*> timers = app_->Timers().All();
  // The front end runs the timers it finds in the registry, so a chart timer missing from it would
  // never tick.
  ASSERT_NE(std::find(timers.begin(), timers.end(), &app_->Tools().ChartTimer()), timers.end());
  app_->OnCreated();
  EXPECT_EQ(app_->Tools().ChartTimer().Interval(), monitor::kChartTickMs);
  // The sampler's thread takes its first sample at once.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The count is read straight from the sampler, so waiting needs no draining of the poster.
  while (app_->Tools().Sampler().SampleCount() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_GT(app_->Tools().Sampler().SampleCount(), 0u);
  app_->Tools().ChartTimer().Tick();
  for (const char* chart : {"剩余内存图表", "服务器CPU图表", "服务器内存图表"}) {
    // Asked before the series is indexed below, because indexing a map creates a missing entry.
    ASSERT_EQ(ui_.series.count(chart), 1u) << chart;
    EXPECT_EQ(ui_.series[chart].capacity, sampler::kCapacity) << chart;
    EXPECT_FALSE(ui_.series[chart].values.empty()) << chart;
  }
  EXPECT_EQ(ui_.Text("服务器CPU数值"), "服务器CPU：--") << "no server runs";
  EXPECT_EQ(ui_.Text("服务器内存数值"), "服务器内存：--");
}

TEST_F(ToolsWiringTest, LogViewerListsShowsAndSearchesTheLogs) {
  ASSERT_TRUE(platform::MakeDirectory(dir_.File("logs")));
  // Mixes "\r\n" and "\n" on purpose: the viewer is expected to drop both kinds of line end.
  const std::string latest =
      "[12:00:00 INFO]: Starting minecraft server\r\n"
      "[12:00:01 INFO]: 玩家 alice 加入了游戏\r\n"
      "[12:00:02 WARN]: Can't keep up!\n"
      "[12:00:03 INFO]: 玩家 bob 加入了游戏，alice 说：你好\n";
  testing::WriteFile(dir_.File("logs/latest.log"), latest);
  // Colours and "§" codes as a server writes them: the viewer shows the text.
  testing::WriteFile(dir_.File("server.log"), "\x1b[1Gold \x1b[31mserver\x1b[0m §alog\n");
  namespace fs = std::filesystem;
  // Set back by an hour so that latest.log is clearly the newer file. Both are written within
  // moments, and the order of the rows must not hang on the resolution of file times.
  fs::last_write_time(fs::path(dir_.File("server.log")), fs::file_time_type::clock::now() - std::chrono::hours(1));

  // Proves that the dialog opened. If it did not, the checks in the callback would be skipped and
  // the test would pass.
  bool ran = false;
  ui_.on_dialog = [&](const std::string& dialog) {
    ASSERT_EQ(dialog, "服务器日志窗口");
    ran = true;
    const std::vector<std::string> rows = ui_.Items("日志文件列表");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].starts_with("latest.log")) << rows[0];
    EXPECT_TRUE(rows[1].starts_with("server.log")) << rows[1];
    // The newest opens by itself, on a worker.
    EXPECT_EQ(ui_.CurrentIndex("日志文件列表"), 0);
    ASSERT_TRUE(DrainUntil([&] { return LogShown(); }));
    EXPECT_EQ(Shown(),
              "[12:00:00 INFO]: Starting minecraft server\n"
              "[12:00:01 INFO]: 玩家 alice 加入了游戏\n"
              "[12:00:02 WARN]: Can't keep up!\n"
              "[12:00:03 INFO]: 玩家 bob 加入了游戏，alice 说：你好\n");
    EXPECT_TRUE(ui_.Text("日志状态").starts_with("latest.log")) << ui_.Text("日志状态");

    // Each "下一个" selects the next match by line and byte column, then wraps.
    ui_.SetText("日志查找框", "ALICE");
    // Columns are bytes of UTF-8, not characters. The bracketed prefix has 17 bytes and "玩家 " has
    // 3 + 3 + 1 = 7, so alice is 24; the same count gives 17 + 29 = 46 for alice2.
    const std::size_t alice = std::string_view("[12:00:01 INFO]: 玩家 ").size();
    const std::size_t alice2 = std::string_view("[12:00:03 INFO]: 玩家 bob 加入了游戏，").size();
    Search("下一个");
    Search("下一个");
    Search("下一个");
    using S = testing::FakeUi::Selection;
    EXPECT_EQ(ui_.selections,
              (std::vector<S>{{"日志内容", 1, alice, 5}, {"日志内容", 3, alice2, 5}, {"日志内容", 1, alice, 5}}));
    EXPECT_EQ(ui_.Text("日志状态"), "找到：第 2 行（已从头开始查找）");
    // Enter in the search box does the same.
    ui_.SetText("日志查找框", "你好");
    ui_.On("日志查找框").enter();
    ASSERT_TRUE(DrainUntil([&] { return !app_->Tools().Logs().Searching(); }));
    ASSERT_EQ(ui_.selections.size(), 4u);
    const std::string last_line = "[12:00:03 INFO]: 玩家 bob 加入了游戏，alice 说：";
    // The length is in bytes as well: two characters of three bytes each make 6.
    EXPECT_EQ(ui_.selections.back(), (S{"日志内容", 3, last_line.size(), std::string("你好").size()}));
    EXPECT_EQ(ui_.Text("日志状态"), "找到：第 4 行");
    // Pressed twice while the search runs: two steps (round the end, then on).
    ui_.SetText("日志查找框", "ALICE");
    ui_.Click("下一个");
    ui_.Click("下一个");
    ASSERT_TRUE(DrainUntil([&] { return !app_->Tools().Logs().Searching(); }));
    ASSERT_EQ(ui_.selections.size(), 6u);
    EXPECT_EQ(ui_.selections.back(), (S{"日志内容", 3, alice2, 5}));
    EXPECT_EQ(ui_.Text("日志状态"), "找到：第 4 行");
    // "上一个" goes back, and round the top to the end.
    ui_.SetText("日志查找框", "alice");
    Search("上一个");
    EXPECT_EQ(ui_.selections.back(), (S{"日志内容", 1, alice, 5}));
    EXPECT_EQ(ui_.Text("日志状态"), "找到：第 2 行");
    Search("上一个");
    EXPECT_EQ(ui_.selections.back(), (S{"日志内容", 3, alice2, 5}));
    EXPECT_EQ(ui_.Text("日志状态"), "找到：第 4 行（已从末尾开始查找）");
    ASSERT_EQ(ui_.selections.size(), 8u);

    ui_.SetText("日志查找框", "creeper");
    // Taken before the search, so the check below counts the one beep of this miss.
    const int beeps = ui_.beeps;
    Search("下一个");
    EXPECT_EQ(ui_.Text("日志状态"), "找不到：creeper");
    EXPECT_EQ(ui_.beeps, beeps + 1);
    EXPECT_EQ(ui_.selections.size(), 8u);
    EXPECT_FALSE(ui_.IsEnabled("停止查找"));

    // Another file replaces the text.
    ui_.Select("日志文件列表", 1);
    ASSERT_TRUE(DrainUntil([&] { return LogShown(); }));
    // The escape sequences and the "§a" are gone. The first sequence ends with its "G", so the
    // "old" behind it is text and stays.
    EXPECT_EQ(Shown(), "old server log\n");
    ui_.SetText("日志查找框", "server");
    Search("下一个");
    // The column belongs to the shown text, not to the file: "old " takes 4 bytes, although escape
    // bytes come before it in the file.
    EXPECT_EQ(ui_.selections.back(), (S{"日志内容", 0, 4, 6}));
  };
  // The callback above runs during this click, so `ran` is already set when it returns.
  ui_.Click("服务器日志");
  EXPECT_TRUE(ran);
  EXPECT_EQ(ui_.dialogs, std::vector<std::string>{"服务器日志窗口"});
  // Closed: nothing is kept.
  EXPECT_EQ(app_->Tools().Logs().Lines(), 0u);
  EXPECT_FALSE(app_->Tools().Logs().Loading());
}

TEST_F(ToolsWiringTest, ALogIsShownWithTheConsolesEncodingRule) {
  // As on a Chinese Windows: the code page is GBK, a Java 18 server's log is UTF-8.
  const auto gbk = platform::CodePage::Named("GBK");
  ASSERT_NE(gbk, nullptr);
  // Set before the viewer opens, since the log's lines are converted by the rule of the server
  // process's encoding.
  app_->Server().Process().Encoding().UseCodePage(*gbk);
  // 你好小明: enough Chinese in UTF-8 to tell it from GBK.
  const std::string nihao_utf8 = "\xE4\xBD\xA0\xE5\xA5\xBD\xE5\xB0\x8F\xE6\x98\x8E";
  const std::string nihao_gbk = "\xC4\xE3\xBA\xC3\xD0\xA1\xC3\xF7";
  ASSERT_TRUE(platform::MakeDirectory(dir_.File("logs")));
  // Both encodings stand in one file, so the choice has to be made line by line. A single choice
  // for the whole file would garble one of the two names' messages.
  testing::WriteFile(dir_.File("logs/latest.log"), "[12:00:00 INFO]: <Steve> " + nihao_utf8 +
                                                       "\r\n[12:00:01 INFO]: <Alex> " + nihao_gbk +
                                                       "\n[12:00:02 INFO]: plain\n");
  ui_.on_dialog = [&](const std::string&) {
    ASSERT_TRUE(DrainUntil([&] { return LogShown(); }));
    // Shown text is in the code page: the UTF-8 line is converted to GBK, and the line that was
    // GBK keeps its bytes.
    EXPECT_EQ(Shown(), "[12:00:00 INFO]: <Steve> " + nihao_gbk + "\n[12:00:01 INFO]: <Alex> " + nihao_gbk +
                           "\n[12:00:02 INFO]: plain\n");
  };
  ui_.Click("服务器日志");
  EXPECT_FALSE(app_->Server().Process().Encoding().SeenUtf8Line()) << "a log does not change what commands are sent in";
}

TEST_F(ToolsWiringTest, ALogShowsBidiAndInvisibleCharactersAsEscapes) {
  // The same UTF-8 file is read under both code pages, and the escapes must come out alike. They
  // are plain ASCII, so they read the same in either.
  for (const char* code_page : {"UTF-8", "GBK"}) {
    SCOPED_TRACE(code_page);
    const auto cp = platform::CodePage::Named(code_page);
    ASSERT_NE(cp, nullptr);
    app_->Server().Process().Encoding().UseCodePage(*cp);
    // In the second round the folder is already there, so this also relies on MakeDirectory
    // returning true for an existing folder.
    ASSERT_TRUE(platform::MakeDirectory(dir_.File("logs")));
    testing::WriteFile(dir_.File("logs/latest.log"),
                       "[12:00:00 INFO]: evil\xE2\x80\xAE joined the game\n[12:00:01 INFO]: <A\xE2\x80\x8B"
                       "lex> \xE2\x81\xA6hi\xE2\x81\xA9\xEF\xBB\xBF\n");
    ui_.on_dialog = [&](const std::string&) {
      ASSERT_TRUE(DrainUntil([&] { return LogShown(); }));
      // Each character becomes a backslash, "u" and four hex digits of its code point. E2 80 AE,
      // for example, carries the bits 2, 00 and 2E, which make 202E.
      EXPECT_EQ(
          Shown(),
          "[12:00:00 INFO]: evil\\u202E joined the game\n[12:00:01 INFO]: <A\\u200Blex> \\u2066hi\\u2069\\uFEFF\n");
    };
    ui_.Click("服务器日志");
    ui_.on_dialog = nullptr;
  }
}

TEST_F(ToolsWiringTest, ALargeLogIsShownWhileReadAndASearchCanBeStopped) {
  ASSERT_TRUE(platform::MakeDirectory(dir_.File("logs")));
  std::string log;
  // 40 MiB, so that reading takes long enough for the dialog to open while it is still going on,
  // and a search long enough to be stopped.
  for (int i = 0; log.size() < (40u << 20); ++i) log += "[12:00:00 INFO]: line " + std::to_string(i) + "\r\n";
  // Counted before the needle is added, so it is also the needle's line number counted from 0. The
  // two lines added next make the total lines + 2.
  const std::size_t lines = static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n'));
  log += "[12:00:01 INFO]: the needle\r\nafter it\r\n";
  testing::WriteFile(dir_.File("logs/latest.log"), log);
  // A limit of the settings file, read when the window opens.
  testing::WriteFile(dir_.File("vestrant.cfg"), "[Vestrant]\nLogGzipLimitMB=1\n[VestrantTools]\nPingHost=127.0.0.1\n");
  ui_.on_dialog = [&](const std::string&) {
    ASSERT_TRUE(app_->Tools().LogFeedTimer().Running());
    EXPECT_TRUE(ui_.Text("日志状态").starts_with("正在读取：latest.log")) << ui_.Text("日志状态");
    const LineSource* source = ui_.line_sources["日志内容"];
    ASSERT_NE(source, nullptr);
    // The first lines are there before the whole file is read.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Neither the poster nor the feed timer runs in this loop, so the lines must reach the source
    // directly from the reading thread.
    while (source->LineCount() == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(source->Lines(0, 1).at(0).text, "[12:00:00 INFO]: line 0");
    const int changes = ui_.lines_changed["日志内容"];
    app_->Tools().LogFeedTimer().Tick();
    // Not strictly greater, because a tick may come when there is nothing new to tell the view.
    EXPECT_GE(ui_.lines_changed["日志内容"], changes);

    ASSERT_TRUE(DrainUntil([&] { return LogShown(); }));
    // All lines are there, so the 1 MB limit set above does not cut a log that is not compressed.
    EXPECT_EQ(source->LineCount(), lines + 2);
    EXPECT_TRUE(ui_.Text("日志状态").starts_with("latest.log")) << ui_.Text("日志状态");
    ui_.SetText("日志查找框", "needle");
    Search("下一个");
    ASSERT_EQ(ui_.selections.size(), 1u);
    // Column 21 is the 17 bytes of the prefix plus the 4 of "the ".
    EXPECT_EQ(ui_.selections[0], (testing::FakeUi::Selection{"日志内容", lines, 21, 6}));

    // A search not found in 40 MB, stopped while it runs: nothing is selected.
    ui_.SetText("日志查找框", "creeper");
    // Clicked directly, since Search would wait for the end. Nothing drains the poster before the
    // stop, so an answer posted early cannot slip in between.
    ui_.Click("上一个");
    EXPECT_TRUE(ui_.IsEnabled("停止查找"));
    EXPECT_EQ(ui_.Text("日志状态"), "正在查找：creeper");
    ui_.Click("停止查找");
    EXPECT_EQ(ui_.Text("日志状态"), "已停止查找。");
    EXPECT_FALSE(ui_.IsEnabled("停止查找"));
    // Drains for 300 ms of real time, so that a late answer of the stopped search would be
    // delivered here and show up as a selection or a changed status.
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    DrainUntil([&] { return std::chrono::steady_clock::now() > settle; });
    EXPECT_EQ(ui_.selections.size(), 1u);
    EXPECT_EQ(ui_.Text("日志状态"), "已停止查找。");
  };
  ui_.Click("服务器日志");
}

TEST_F(ToolsWiringTest, LogViewerWithoutLogsSaysSo) {
  ui_.on_dialog = [&](const std::string&) {
    EXPECT_TRUE(ui_.Items("日志文件列表").empty());
    EXPECT_EQ(ui_.Text("日志状态"), "没有找到日志文件（logs 文件夹与 server.log）。");
    ui_.SetText("日志查找框", "x");
    ui_.Click("下一个");
    // Expected right after the click, without draining: with no lines loaded the miss is reported
    // at once.
    EXPECT_EQ(ui_.Text("日志状态"), "找不到：x");
    EXPECT_TRUE(ui_.selections.empty());
  };
  ui_.Click("服务器日志");
  EXPECT_EQ(ui_.dialogs.size(), 1u);
}

TEST_F(ToolsWiringTest, FolderShortcutsOpenWhatExistsAndSayWhatIsMissing) {
  std::vector<std::string> opened;
  bool open_works = true;
  // Records the paths instead of starting a file manager. `open_works` is captured by reference,
  // so changing it later makes the opener report failure.
  app_->Resources().SetFolderOpener([&](const std::string& path) {
    opened.push_back(path);
    return open_works;
  });
  // The name is escaped as in a Java properties file and stands for 世界. The world folder's path
  // must use the decoded name, which the second message box below shows.
  testing::WriteFile(dir_.File("server.properties"), "level-name=\\u4E16\\u754C\n");
  ASSERT_TRUE(platform::MakeDirectory(dir_.File("plugins")));

  ui_.Click("打开服务器目录");
  ui_.Click("插件目录");
  // Builds the expected paths with the application's own class, so both sides have the same form.
  const RunDir run_dir(dir_.Path());
  EXPECT_EQ(opened, (std::vector<std::string>{run_dir.Path(), run_dir.File("plugins")}));
  EXPECT_TRUE(ui_.boxes.empty());

  ui_.Click("日志目录");
  ui_.Click("世界目录");
  ASSERT_EQ(ui_.boxes.size(), 2u);
  EXPECT_EQ(ui_.boxes[0].text, "文件夹不存在：" + run_dir.File("logs"));
  EXPECT_EQ(ui_.boxes[1].text, "文件夹不存在：" + run_dir.File("世界"));
  EXPECT_EQ(ui_.boxes[1].flags, mb::kOk | mb::kIconWarning);
  EXPECT_EQ(opened.size(), 2u) << "a missing folder is not handed to the file manager";

  // The plugins folder exists, so the opener is called this time and its failure gives a different
  // message from that for a missing folder.
  open_works = false;
  ui_.Click("插件目录");
  ASSERT_EQ(ui_.boxes.size(), 3u);
  EXPECT_EQ(ui_.boxes[2].text, "无法打开文件夹：" + run_dir.File("plugins"));
}

}  // namespace
}  // namespace vestrant

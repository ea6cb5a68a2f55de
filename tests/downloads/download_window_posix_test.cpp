// The download window's rules through the fake Ui, against the publishers'
// files on a loopback server.
#include <gtest/gtest.h>

#include <memory>

#include "downloads/download_fixtures.h"
#include "downloads/download_window.h"
#include "platform/fs.h"
#include "support/fake_ui.h"
#include "support/inline_poster.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

using namespace vestrant::testing;
namespace dw = download_window;

// Drives a real DownloadWindow through a fake Ui. Results of background work arrive through the
// poster, so a test that starts a listing or a download has to call Until before it looks at the
// outcome.
class DownloadWindowTest : public ::testing::Test {
 protected:
  // The initializers depend on the order of declaration below: dir, then run_dir, then settings.
  DownloadWindowTest() : run_dir(dir.Path()), settings(run_dir) {
    settings.WriteSetting("VestrantDownload", "VanillaManifest", published.ManifestUrl());
    settings.WriteSetting("VestrantDownload", "PaperApi", published.PaperApi());
    // The starting server file. Tests in which a download is refused, fails or is cancelled check
    // that this name is still set.
    settings.WriteSetting(cfg::kMain, cfg::kName, "server.jar");
    WindowSpec spec;
    // The window does not exist yet, so the spec gets a function that looks it up when called, not
    // a pointer, which would be null at this point.
    AppendDownloadWindowSpecs(spec, [this] { return window.get(); });
    ui.Know(spec);
    // The java_in_use hook returns the member as it is at the time of the call, so a test can
    // switch Java after the window was built.
    window = std::make_unique<DownloadWindow>(
        settings, dir.Path(), ui, poster,
        DownloadWindow::Hooks{.java_in_use = [this] { return java; },
                              .append_console = [this](std::string_view t) { console += t; }});
  }
  // Destroys the window while the Ui, poster, settings and the members its hooks capture still
  // exist.
  ~DownloadWindowTest() override { window.reset(); }

  // The result tells whether the condition was met before the limit; callers assert it, so a hang
  // becomes a test failure.
  bool Until(const std::function<bool()>& done) { return poster.DrainUntil(done, 20000); }
  // On failure the progress text is printed, because that is where the window shows why a listing
  // failed. A failed ASSERT in this helper leaves only the helper; the calling test goes on.
  void OpenListed() {
    window->Open();
    ASSERT_TRUE(Until([&] { return !ui.Items(dw::kVersions.name).empty(); })) << ui.Text(dw::kProgressText.name);
  }
  // Looks the version up by text, so tests do not depend on its position. The assertion keeps
  // end() from being turned into an index.
  void Choose(const std::string& version) {
    const auto items = ui.Items(dw::kVersions.name);
    const auto it = std::find(items.begin(), items.end(), version);
    ASSERT_NE(it, items.end()) << version;
    ui.Select(dw::kVersions.name, static_cast<int>(it - items.begin()));
  }
  // Also returns when the user's answer kept the download from starting, since the window is then
  // not busy. Callers must check what became of it.
  void Download() {
    ui.Click(dw::kDownload.name);
    ASSERT_TRUE(Until([&] { return !window->Busy(); }));
  }
  // Each comparison adds 0 or 1. A result of 0 proves the file was not even asked for.
  int JarRequests(const std::string& path) {
    int n = 0;
    for (const SeenRequest& s : published.server.Seen()) n += s.path == path;
    return n;
  }

  PublishedFixture published;
  TempDir dir;
  RunDir run_dir;
  Settings settings;
  FakeUi ui;
  QueuePoster poster;
  // Java 21 is enough for both vanilla versions, so tests that leave this alone get no question
  // about Java.
  JavaInUse java{21, "/opt/jdk21/bin/java"};
  std::string console;
  std::unique_ptr<DownloadWindow> window;
};

TEST_F(DownloadWindowTest, ListsEachFlavourAndTheJavaNeed) {
  OpenListed();
  EXPECT_EQ(ui.Items(dw::kVersions.name), (std::vector<std::string>{"1.21.4", "1.16.5"}));
  EXPECT_TRUE(ui.IsChecked(dw::kVanilla.name));
  EXPECT_FALSE(ui.IsChecked(dw::kPaper.name));
  EXPECT_EQ(ui.CurrentIndex(dw::kSource.name), 0);
  EXPECT_FALSE(ui.IsEnabled(dw::kDownload.name)) << "nothing chosen yet";

  java = {17, "/usr/bin/java"};
  window->OnClosed();
  OpenListed();
  Choose("1.21.4");
  // The placeholder stands while the need is being looked up; comparing earlier could read it
  // instead of the answer.
  ASSERT_TRUE(Until([&] { return ui.Text(dw::kJavaLine.name) != dw::kReadingJava; }));
  EXPECT_EQ(ui.Text(dw::kJavaLine.name), "需要 Java 21；当前：Java 17（/usr/bin/java）");
  EXPECT_TRUE(ui.IsEnabled(dw::kDownload.name));

  // Calls the checkbox handler as a click would. The two boxes act as a pair, so checking one has
  // to clear the other.
  ui.On(dw::kPaper.name).checked(true);
  EXPECT_TRUE(ui.IsChecked(dw::kPaper.name));
  EXPECT_FALSE(ui.IsChecked(dw::kVanilla.name));
  EXPECT_FALSE(ui.IsEnabled(dw::kSource.name)) << "the mirror is for the vanilla files";
  // Waits for four entries, not just for some: the vanilla list has two and could still be
  // showing.
  ASSERT_TRUE(Until([&] { return ui.Items(dw::kVersions.name).size() == 4; }));
  EXPECT_EQ(ui.Items(dw::kVersions.name), (std::vector<std::string>{"1.21.4", "1.21.3", "1.16.5", "1.9.4"}));
  // Clicking the checked one keeps it checked.
  ui.On(dw::kPaper.name).checked(false);
  EXPECT_TRUE(ui.IsChecked(dw::kPaper.name));
  Choose("1.16.5");
  ASSERT_TRUE(Until([&] { return ui.Text(dw::kJavaLine.name) != dw::kReadingJava; }));
  EXPECT_EQ(ui.Text(dw::kJavaLine.name), "需要 Java 8；当前：Java 17（/usr/bin/java）");

  // An empty JavaInUse stands for no Java found, which differs from a Java whose version is
  // unknown.
  java = {};
  window->OnClosed();
  OpenListed();
  EXPECT_EQ(JavaNeedText(21, java), "需要 Java 21；当前：未找到 Java");
}

TEST_F(DownloadWindowTest, DownloadBecomesTheServerJar) {
  OpenListed();
  Choose("1.21.4");
  Download();
  // One text for three places: the progress line, the console with its prefix and line breaks, and
  // the notice.
  const std::string done = "下载完成：minecraft_server.1.21.4.jar，已设为服务端文件。";
  EXPECT_EQ(ui.Text(dw::kProgressText.name), done);
  // The message after << is evaluated only when the check fails, that is when boxes has an entry,
  // so front() is valid there.
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
  EXPECT_EQ(ReadFile(dir.File("minecraft_server.1.21.4.jar")), published.jar_1214);
  EXPECT_EQ(settings.ReadSetting(cfg::kMain, cfg::kName), "minecraft_server.1.21.4.jar");
  // Read back both as the raw setting and through Launch(), so the next launch uses the new jar
  // too.
  EXPECT_EQ(settings.Launch().name, "minecraft_server.1.21.4.jar");
  EXPECT_EQ(ui.Text("编辑d"), "minecraft_server.1.21.4.jar");
  EXPECT_EQ(console, "\r\n[开服器信息] " + done + "\r\n");
  EXPECT_EQ(ui.notices, (std::vector<std::string>{done}));
  // A bar as wide as its track means 100 percent.
  EXPECT_EQ(ui.Get(dw::kProgressBar.name).width, dw::kTrackWidth);
  EXPECT_TRUE(ui.IsEnabled(dw::kDownload.name));
  EXPECT_FALSE(ui.IsEnabled(dw::kCancel.name));

  // Paper's newest stable build, under its own name.
  ui.On(dw::kPaper.name).checked(true);
  ASSERT_TRUE(Until([&] { return ui.Items(dw::kVersions.name).size() == 4; }));
  Choose("1.21.4");
  Download();
  EXPECT_EQ(ReadFile(dir.File("paper-1.21.4-232.jar")), published.paper_jar);
  EXPECT_EQ(settings.ReadSetting(cfg::kMain, cfg::kName), "paper-1.21.4-232.jar");
  EXPECT_EQ(JarRequests("/paper/dl/paper-1.21.4-233.jar"), 0) << "the newer beta is not taken";
}

TEST_F(DownloadWindowTest, AsksWhenTheJavaIsTooOldAndBeforeReplacing) {
  java = {17, "/usr/bin/java"};
  OpenListed();
  Choose("1.21.4");
  // Answers are put in place before the click, because the question comes up while the click is
  // being handled or waited for.
  ui.answers = {mb::kIdNo};
  Download();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "此版本需要 Java 21，当前使用的是 Java 17（/usr/bin/java），下载后服务器可能无法启动。\r\n是否继续下载？");
  EXPECT_EQ(ui.boxes[0].flags, mb::kYesNo | mb::kIconQuestion);
  // Saying no stops the download before any request for the jar, so nothing needs to be cleaned
  // up.
  EXPECT_EQ(JarRequests("/data/server-1.21.4.jar"), 0);
  EXPECT_EQ(settings.ReadSetting(cfg::kMain, cfg::kName), "server.jar");

  // A Java new enough is not asked about; a file of that name is.
  WriteFile(dir.File("minecraft_server.1.16.5.jar"), "the old one");
  Choose("1.16.5");
  ui.answers = {mb::kIdNo};
  Download();
  // Boxes accumulate over the test, so the second question is at index 1. That there are only two
  // also shows Java 17 raised no question for a version that needs 8.
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[1].text, "运行目录中已有 minecraft_server.1.16.5.jar，是否替换？");
  EXPECT_EQ(ReadFile(dir.File("minecraft_server.1.16.5.jar")), "the old one");
  EXPECT_EQ(settings.ReadSetting(cfg::kMain, cfg::kName), "server.jar");

  // The same choice with the other answer: only now may the existing file be replaced and the
  // setting change.
  ui.answers = {mb::kIdYes};
  Download();
  EXPECT_EQ(ReadFile(dir.File("minecraft_server.1.16.5.jar")), published.jar_1165);
  EXPECT_EQ(settings.ReadSetting(cfg::kMain, cfg::kName), "minecraft_server.1.16.5.jar");
}

TEST_F(DownloadWindowTest, MismatchSaysSoAndTouchesNothing) {
  WriteFile(dir.File("server.jar"), "the jar in use");
  // The wrong jar has the published length, so the size check passes and only the SHA-1 can tell.
  published.server.Set("/data/server-1.21.4.jar", Answer(JarBytes(published.jar_1214.size(), 'x')));
  OpenListed();
  Choose("1.21.4");
  Download();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "下载的文件校验失败（SHA-1 不符），已删除，请重试或换一个下载源。");
  EXPECT_NE(ui.boxes[0].text.find("校验"), std::string::npos);
  EXPECT_EQ(ui.boxes[0].flags, mb::kOk | mb::kIconError);
  EXPECT_FALSE(platform::PathExists(dir.File("minecraft_server.1.21.4.jar")));
  EXPECT_FALSE(platform::PathExists(dir.File("minecraft_server.1.21.4.jar.part")));
  EXPECT_EQ(ReadFile(dir.File("server.jar")), "the jar in use");
  EXPECT_EQ(settings.ReadSetting(cfg::kMain, cfg::kName), "server.jar");
  // Console line and notice belong to success only; a failure shows its box and nothing else.
  EXPECT_TRUE(console.empty());
  EXPECT_TRUE(ui.notices.empty());
}

TEST_F(DownloadWindowTest, CancelAndCloseStopTheDownload) {
  HttpAnswer stall = Answer(published.jar_1214);
  // The jar is the right one but stops after 4096 bytes, which holds the download open while the
  // buttons are checked.
  stall.stall_after = 4096;
  published.server.Set("/data/server-1.21.4.jar", stall);
  OpenListed();
  Choose("1.21.4");
  ui.Click(dw::kDownload.name);
  ASSERT_TRUE(Until([&] { return published.server.Stalled() > 0; }));
  EXPECT_TRUE(ui.IsEnabled(dw::kCancel.name));
  EXPECT_FALSE(ui.IsEnabled(dw::kDownload.name));
  EXPECT_FALSE(ui.IsEnabled(dw::kVersions.name));
  ui.Click(dw::kCancel.name);
  // The click only requests the stop. The window stays busy until the transfer has ended, and only
  // then is it settled that no partial file remains.
  ASSERT_TRUE(Until([&] { return !window->Busy(); }));
  EXPECT_EQ(ui.Text(dw::kProgressText.name), "下载已取消。");
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_FALSE(platform::PathExists(dir.File("minecraft_server.1.21.4.jar.part")));

  // Closed while it runs: cancelled too, and the settings stay.
  ui.Click(dw::kDownload.name);
  ASSERT_TRUE(Until([&] { return published.server.Stalled() > 0; }));
  ui.Click(dw::kClose.name);
  EXPECT_EQ(ui.closed_dialogs, (std::vector<std::string>{std::string(dw::kWindow.name)}));
  // Closing the dialog does not wait for the transfer, so the window object must live on until the
  // download has wound down.
  ASSERT_TRUE(Until([&] { return !window->Busy(); }));
  EXPECT_FALSE(platform::PathExists(dir.File("minecraft_server.1.21.4.jar")));
  EXPECT_FALSE(platform::PathExists(dir.File("minecraft_server.1.21.4.jar.part")));
  EXPECT_EQ(settings.ReadSetting(cfg::kMain, cfg::kName), "server.jar");
}

TEST_F(DownloadWindowTest, SourceIsSavedAndErrorsAreShown) {
  OpenListed();
  ui.Select(dw::kSource.name, 1);
  EXPECT_EQ(settings.ReadSetting("VestrantDownload", "Source"), "bmclapi");
  // The list still loads from the loopback server, because an address in VanillaManifest takes
  // precedence over the chosen source.
  ASSERT_TRUE(Until([&] { return !ui.Items(dw::kVersions.name).empty(); }));

  // Changed while the window is open: choosing a source lists again with freshly read settings,
  // without reopening.
  settings.WriteSetting("VestrantDownload", "VanillaManifest", published.server.Url("/nothing.json"));
  ui.Select(dw::kSource.name, 0);
  EXPECT_EQ(settings.ReadSetting("VestrantDownload", "Source"), "official");
  ASSERT_TRUE(Until([&] { return ui.Text(dw::kProgressText.name) != dw::kListing; }));
  // The missing file is on the same server as the manifest, so both addresses give the same host
  // and port.
  EXPECT_EQ(ui.Text(dw::kProgressText.name),
            "下载失败：" + downloads::HostOf(published.ManifestUrl()) + " 回答 HTTP 404。");
  // The versions of the earlier listing must not stay selectable after a failed one.
  EXPECT_TRUE(ui.Items(dw::kVersions.name).empty());
}

TEST(DownloadTexts, ProgressLine) {
  // One MB is 1048576 bytes, rounded to one decimal. 52533657 bytes are a hair under 50.1 MB and
  // still print as 50.1, where cutting off would give 50.0.
  EXPECT_EQ(DownloadProgressText(12897485, 52533657, 2202010), "已下载 12.3 / 50.1 MB，2.1 MB/s");
  EXPECT_EQ(DownloadProgressText(0, 1048576, 0), "已下载 0.0 / 1.0 MB，0.0 MB/s");
  EXPECT_EQ(JavaNeedText(0, JavaInUse{8, "java"}), "未注明所需的 Java；当前：Java 8（java）");
  // A major version of 0 with a path means a Java of unknown version and raises no question, while
  // the empty JavaInUse two lines down does.
  EXPECT_EQ(JavaTooOldQuestion(17, JavaInUse{0, "java"}), "") << "an unknown version is not refused";
  EXPECT_EQ(JavaTooOldQuestion(17, JavaInUse{21, "java"}), "");
  EXPECT_NE(JavaTooOldQuestion(17, JavaInUse{}), "");
}

}  // namespace
}  // namespace vestrant

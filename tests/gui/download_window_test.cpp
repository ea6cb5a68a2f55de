// A server from nothing in the real window: the download window fetches a
// server from a loopback publisher, makes it the jar, and 开服 starts it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "app/application.h"
#include "downloads/download_fixtures.h"
#include "gui/qt/main_window.h"
#include "gui/qt/line_view.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "gui/named_widget.h"

namespace vestrant::qt {
namespace {

using namespace vestrant::testing;

template <typename W>
W* Child(QWidget& parent, const char16_t* name) {
  return vestrant::qt::testing::NamedWidget<W>(parent, name);
}

// Each round of qWait runs the event loop, which the window needs to show what the download and
// the server report. When the time is up the condition is checked once more, and that result is
// returned.
bool WaitFor(const std::function<bool()>& done, int ms = 60000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QTest::qWait(20);
  return done();
}

TEST(DownloadWindowGuiTest, DownloadedServerBecomesTheJarAndStarts) {
  if (TestServerJar().empty()) GTEST_SKIP() << "the Java test server was not built";
  // The publisher's files, the "server" being the Java test server; a
  // version that needs Java 8, so the Java in use is new enough.
  LoopbackHttpServer publisher;
  const std::string jar = ReadFile(TestServerJar());
  // The chain is built from its end: the jar's hash and size go into the version text, and that
  // text's hash goes into the manifest. A change to one of them has to come before the hash taken
  // of it.
  const std::string version = VersionJson(publisher.Url("/data/server.jar"), Sha1Hex(jar), jar.size(), 8);
  publisher.Set("/data/server.jar", Answer(jar));
  publisher.Set("/v/1.16.5.json", Answer(version));
  publisher.Set(
      "/manifest.json",
      Answer(R"({"latest":{"release":"1.16.5","snapshot":"20w99a"},"versions":[)" +
             ManifestEntryJson("20w99a", "snapshot", publisher.Url("/v/none.json"), Sha1Hex("")) + "," +
             ManifestEntryJson("1.16.5", "release", publisher.Url("/v/1.16.5.json"), Sha1Hex(version)) + "]}"));

  TempDir dir;
  // Port 0 lets the system choose a free port when a server binds to it. This test does not ask
  // for the server's status, so it need not know the number.
  WriteFile(dir.File("server.properties"), "server-port=0\n");
  // No name= is given here, so the one found in the file later comes from the download. The
  // manifest address leads to the publisher above.
  WriteFile(dir.File("vestrant.cfg"), "[Vestrant]\njava=" + JavaExecutable() +
                                          "\nxmx1=256\nxmx2=32\nPlayerList=F\n[VestrantDownload]\nVanillaManifest=" +
                                          publisher.Url("/manifest.json") + "\n");
  // Declared after the publisher and the directory, and so destroyed before them.
  MainWindow window(dir.Path());
  window.show();
  ASSERT_TRUE(WaitFor([&] { return window.isEnabled(); }));

  auto* open = Child<QPushButton>(window, u"下载服务端");
  ASSERT_TRUE(open);
  open->click();
  // Modeless: the click returns with the window open, the manager usable.
  auto* dialog = Child<QDialog>(window, u"下载服务端窗口");
  ASSERT_TRUE(dialog && dialog->isVisible());
  EXPECT_FALSE(dialog->isModal());
  EXPECT_TRUE(window.isEnabled());
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral(u"下载服务端"));
  EXPECT_TRUE(Child<QCheckBox>(*dialog, u"原版")->isChecked());

  auto* versions = Child<QListWidget>(*dialog, u"版本");
  ASSERT_TRUE(versions);
  ASSERT_TRUE(WaitFor([&] { return versions->count() == 1; }));
  EXPECT_EQ(versions->item(0)->text(), QStringLiteral(u"1.16.5"));  // the snapshot is not listed
  // Mouse events of an item view go to its viewport, and visualItemRect() gives the row in the
  // viewport's coordinates.
  QTest::mouseClick(versions->viewport(), Qt::LeftButton, {}, versions->visualItemRect(versions->item(0)).center());
  auto* download = Child<QPushButton>(*dialog, u"下载");
  // click() on a disabled button does nothing, so the test waits until the chosen version has
  // enabled it.
  ASSERT_TRUE(WaitFor([&] { return download->isEnabled(); }));
  download->click();

  auto* console = Child<LineView>(window, u"信息EX");
  ASSERT_TRUE(console);
  ASSERT_TRUE(WaitFor([&] {
    return console->AllText().contains(
        QStringLiteral(u"下载完成：minecraft_server.1.16.5.jar，已设为服务端文件。"));
  })) << console->AllText().toStdString();
  // The file's bytes, the setting in memory and the setting on disk are checked without a further
  // wait: they have to be in place by the time the message shows.
  EXPECT_EQ(ReadFile(dir.File("minecraft_server.1.16.5.jar")), jar);
  EXPECT_EQ(window.App().GetSettings().Launch().name, "minecraft_server.1.16.5.jar");
  EXPECT_NE(ReadFile(dir.File("vestrant.cfg")).find("name=minecraft_server.1.16.5.jar"), std::string::npos);

  Child<QPushButton>(*dialog, u"关闭下载窗口")->click();
  // Waits until the lookup finds nothing, since the window may go away only after the event loop
  // has run again.
  ASSERT_TRUE(WaitFor([&] { return !Child<QDialog>(window, u"下载服务端窗口"); }));

  window.App().GetShell().OnNavClick(ControlId{"控制台"});
  auto* start = Child<QPushButton>(window, u"开服");
  auto* stop = Child<QPushButton>(window, u"关服");
  ASSERT_TRUE(start && stop);
  start->click();
  ASSERT_TRUE(WaitFor([&] { return console->AllText().contains(QStringLiteral(u"【已正常启动】")); }))
      << console->AllText().toStdString();
  stop->click();
  ASSERT_TRUE(WaitFor([&] { return start->isEnabled(); })) << console->AllText().toStdString();
}

}  // namespace
}  // namespace vestrant::qt

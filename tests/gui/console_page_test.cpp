// The console page of the real window, with the Java test server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "app/console/console_feature.h"
#include "app/status/status_feature.h"
#include "base/style.h"
#include "gui/qt/main_window.h"
#include "gui/qt/line_view.h"
#include "gui/qt/qt_ui.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "gui/named_widget.h"

namespace vestrant::qt {
namespace {

using namespace vestrant::testing;

template <typename W>
W* Child(QWidget& window, const char16_t* name) {
  return vestrant::qt::testing::NamedWidget<W>(window, name);
}

// Runs the event loop between checks, in steps of 20 ms, so that timers and queued signals go on
// while the test waits. The condition is asked once more at the end, so it must bear repeated
// calls, and one that comes true in the last step still counts.
bool WaitFor(const std::function<bool()>& done, int ms = 60000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QTest::qWait(20);
  return done();
}

TEST(ConsolePageTest, StartCommandAndStopThroughTheButtons) {
  if (TestServerJar().empty()) GTEST_SKIP() << "the Java test server was not built";
  TempDir dir;
  int port = 0;
  {
    // The inner block ends the probe's life before the server is started, so that the port it took
    // can be bound again; the number outlives it.
    BusyPort probe;  // a free port for the server, so its status can be asked
    port = probe.Port();
  }
  PrepareServerDir(dir.Path(), "server.jar", port);
  WriteFile(dir.File("vestrant.cfg"),
            "[Vestrant]\njava=" + JavaExecutable() + "\nname=server.jar\nxmx1=256\nxmx2=32\nPlayerList=F\n");
  MainWindow window(dir.Path());
  window.show();
  ASSERT_TRUE(WaitFor([&] { return window.isEnabled(); }));
  // Pages are made when first shown, so the page is opened before its controls are looked up.
  window.App().GetShell().OnNavClick(ControlId{"控制台"});

  auto* console = Child<LineView>(window, u"信息EX");
  auto* start = Child<QPushButton>(window, u"开服");
  auto* stop = Child<QPushButton>(window, u"关服");
  auto* command = Child<QLineEdit>(window, u"命令框");
  auto* status = Child<QLabel>(window, u"状态");
  ASSERT_TRUE(console && start && stop && command && status);
  EXPECT_EQ(command->text(), QStringLiteral(u"<输入指令到控制台，Enter键确定>"));

  start->click();
  EXPECT_FALSE(start->isEnabled());
  ASSERT_TRUE(WaitFor([&] { return console->AllText().contains(QStringLiteral(u"【已正常启动】")); }))
      << console->AllText().toStdString();
  ASSERT_TRUE(WaitFor([&] { return status->text() == QStringLiteral(u"Minecraft 服务器控制台  当前：服务器开启"); }));
  EXPECT_FALSE(console->AllText().contains(QLatin1Char('\r')));
  // Lines picked with the mouse are what Ctrl+C copies.
  QTest::mousePress(console->viewport(), Qt::LeftButton, {}, QPoint(10, 2));
  // With a line spacing of 15, y goes from 2 to 17, out of the first row on screen into the
  // second, so two lines are picked. They are counted from the first visible line because the
  // output may have scrolled the view.
  QTest::mouseMove(console->viewport(), QPoint(10, console->fontMetrics().lineSpacing() + 2));
  QTest::mouseRelease(console->viewport(), Qt::LeftButton, {}, QPoint(10, console->fontMetrics().lineSpacing() + 2));
  EXPECT_EQ(console->CopiedText(), FromBytes(console->Line(console->FirstVisibleLine()).text + "\n" +
                                             console->Line(console->FirstVisibleLine() + 1).text));
  // The manager's own launch text in the brand blue, the server's start-up line as the view's own.
  const ShownLine first = console->Line(0);
  EXPECT_EQ(first.text, "正在检测所需信息.....");
  EXPECT_TRUE(first.coloured && first.colour == style::kBrandBlue);
  // The start-up line has no fixed index, so it is searched for; the wait above has shown that it
  // is there.
  for (std::size_t i = 0; i < console->LineCount(); ++i) {
    const ShownLine line = console->Line(i);
    if (line.text.find("【已正常启动】") != std::string::npos) {
      EXPECT_FALSE(line.coloured) << line.text;
    }
  }

  // The hint is real text in the box, so it has to go before insert(), or it would become part of
  // the command.
  command->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(command->text(), QString()) << "the placeholder goes on focus";
  command->insert(QStringLiteral(u"say 你好"));
  QTest::keyClick(command, Qt::Key_Return);
  EXPECT_EQ(command->text(), QString());
  ASSERT_TRUE(WaitFor([&] { return console->AllText().contains(QStringLiteral(u"【服务器】 你好")); }));
  // The server's own status under the buttons.
  auto* server_status = Child<QLabel>(window, u"服务器状态");
  ASSERT_TRUE(server_status);
  // The condition itself asks for the status on each round, since an early ask may bring no
  // answer. Just the start of the text is compared, because the delay after it varies.
  ASSERT_TRUE(WaitFor([&] {
    window.App().Status().Ask();
    return server_status->text().startsWith(QStringLiteral(u"在线 0/20 · 延迟 "));
  })) << server_status->text().toStdString();
  EXPECT_TRUE(server_status->isVisible());
  window.grab().save(QStringLiteral(VESTRANT_BINARY_DIR "/main_window_page1.png"));

  stop->click();
  // The button, the label and the process may change at different moments, so the three are waited
  // for together.
  ASSERT_TRUE(WaitFor([&] {
    return start->isEnabled() && status->text() == QStringLiteral(u"Minecraft 服务器控制台  当前：服务器关闭") &&
           !window.App().Server().Process().IsRunning();
  }));
}

}  // namespace
}  // namespace vestrant::qt

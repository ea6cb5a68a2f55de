// The real main window on the offscreen platform.
#include "gui/qt/main_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>

#include <functional>
#include <memory>

#include "extras/loopback_http.h"
#include "gui/qt/chart_widget.h"
#include "gui/qt/line_view.h"
#include "gui/qt/translations.h"
#include "support/temp_dir.h"
#include "gui/named_widget.h"

namespace vestrant::qt {
namespace {

using namespace Qt::StringLiterals;

using vestrant::testing::TempDir;

// Reads the colour from the widget's "fillColour" property, not from drawn pixels. A missing
// widget or property gives an invalid QColor, which equals none of the expected colours, so the
// check fails without a crash.
QColor FillOf(QWidget& window, const char16_t* name) {
  QWidget* w = vestrant::qt::testing::NamedWidget<QWidget>(window, name);
  return w ? w->property("fillColour").value<QColor>() : QColor();
}

// Sends a press with no release, straight to the widget. sendEvent() returns after the handler has
// run, so its effects can be checked on the next line; if the handler opens a dialog with its own
// loop, Press returns once that is closed.
void Press(QWidget* w) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

// Answers the next message box with the given button once it is open.
void AnswerNextBox(QMessageBox::StandardButton button) {
  // The timer fires when an event loop next runs, which is the box's own loop, so this has to be
  // called before the call that opens the box and blocks. It looks once: if no box is visible at
  // that moment, nothing is clicked.
  QTimer::singleShot(0, [button] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        box->button(button)->click();
        return;
      }
    }
  });
}

TEST(MainWindowTest, OpensFadesInAndSwitchesPages) {
  TempDir dir;
  // The file-configuration page reads it when its label is pressed.
  vestrant::testing::WriteFile(dir.File("server.properties"), "server-port=25565\n");
  // The monitor page pings its host when its label is pressed.
  vestrant::testing::WriteFile(dir.File("vestrant.cfg"), "[VestrantTools]\nPingHost=127.0.0.1\n");
  MainWindow window(dir.Path());
  window.show();
  EXPECT_EQ(window.geometry(), QRect(50, 50, 1002, 520));
  EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
  // The window takes no input while it fades in. The wait below ends when it is enabled, and by
  // then the opacity has to be full.
  EXPECT_FALSE(window.isEnabled());
  QTabWidget* pages = window.findChild<QTabWidget*>(QStringLiteral(u"主要"));
  ASSERT_NE(pages, nullptr);
  // The ten tabs are there from the start, although the controls of a page are made when it is
  // first shown.
  EXPECT_EQ(pages->count(), 10);
  EXPECT_EQ(pages->currentIndex(), 0);

  QElapsedTimer t;
  t.start();
  while (!window.isEnabled() && t.elapsed() < 30000) QTest::qWait(20);
  EXPECT_TRUE(window.isEnabled());
  EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);
  EXPECT_EQ(FillOf(window, u"首页"), QColor(2, 158, 229));

  window.grab().save(QStringLiteral(VESTRANT_BINARY_DIR "/main_window_page0.png"));

  struct Nav {
    const char16_t* name;
    int page;
  };
  // The home page comes last, so that it is reached from page 7; pressed first, it would prove
  // nothing, as the window opens on page 0.
  for (Nav nav : {Nav{u"控制台", 1}, Nav{u"文件配置", 2}, Nav{u"系统设置", 3}, Nav{u"资源下载", 4}, Nav{u"意见反馈", 5},
                  Nav{u"操作控制", 6}, Nav{u"计划任务z", 7}, Nav{u"首页", 0}}) {
    QWidget* label = window.findChild<QWidget*>(QString::fromUtf16(nav.name));
    ASSERT_NE(label, nullptr);
    Press(label);
    EXPECT_EQ(pages->currentIndex(), nav.page);
    window.grab().save(QStringLiteral(VESTRANT_BINARY_DIR "/page%1.png").arg(nav.page));
    EXPECT_EQ(FillOf(window, nav.name), QColor(2, 158, 229));
    // One other label has to be white again: the home label for most rounds, and the console label
    // when home itself is the one pressed.
    EXPECT_EQ(FillOf(window, nav.name == std::u16string_view(u"首页") ? u"控制台" : u"首页"), QColor(255, 255, 255));
  }
}

// Runs `act` on the first shown top-level widget `match` accepts, once it is
// there: dialogs and menus run their own loops until they close.
void OnceShown(std::function<bool(QWidget*)> match, std::function<void(QWidget*)> act) {
  // On the heap because this function returns before the first tick. The handler holds copies of
  // match and act, but what act itself captured by reference has to live until it has run; the
  // callers see to that by blocking in the dialog or menu they open next.
  auto* poll = new QTimer;
  auto since = std::make_shared<QElapsedTimer>();
  since->start();
  QObject::connect(poll, &QTimer::timeout, [=] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible() && match(w)) {
        // Stopped before act runs: act may wait in an event loop of its own, and a tick there
        // would find the same window and run act a second time.
        poll->stop();
        poll->deleteLater();
        act(w);
        return;
      }
    }
    // Checked after the search, so a window that is there on a late tick is still accepted. When
    // the time is up act is not run, and the caller's flag stays false.
    if (since->elapsed() > 30000) {
      poll->stop();
      poll->deleteLater();
      ADD_FAILURE() << "the window never showed";
    }
  });
  poll->start(20);
}

// Keeps the pointer and not a copy of the name, so the name has to outlive the returned function,
// as string literals do.
auto Named(const char16_t* name) {
  return [name](QWidget* w) { return w->objectName() == QString::fromUtf16(name); };
}

template <typename T>
T* Child(QWidget* in, const char16_t* name) {
  T* w = vestrant::qt::testing::NamedWidget<T>(*in, name);
  EXPECT_NE(w, nullptr) << QString::fromUtf16(name).toStdString();
  return w;
}

// Also used inside the callbacks given to OnceShown, where it runs a further event loop within
// that of the open dialog.
bool WaitUntil(const std::function<bool()>& done, int ms = 30000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QTest::qWait(20);
  return done();
}

void Keep(QWidget* w, const QString& name) {
  EXPECT_TRUE(w->grab().save(QStringLiteral(VESTRANT_BINARY_DIR "/") + name)) << name.toStdString();
}

// Every window the manager opens besides its pages, kept as screenshots: the
// about window, both popup menus, the file dialog, the monitor page with its
// charts, the connection window and the log viewer.
TEST(MainWindowTest, EveryWindowOpensAndIsKept) {
  TempDir dir;
  // The page wraps the address in a sentence, while the label is later compared with the bare
  // address, so the address has to be picked out of the text.
  vestrant::testing::LoopbackHttp ip_page("200 OK", "您的IP是：203.0.113.7");
  vestrant::testing::WriteFile(dir.File("vestrant.cfg"),
                               "[VestrantTools]\nPingHost=127.0.0.1\nIpPage=" + ip_page.Url() + "\n");
  vestrant::testing::WriteFile(dir.File("server.properties"), "server-port=25566\n");
  QDir(QString::fromStdString(dir.Path())).mkdir(QStringLiteral("logs"));
  std::string log;
  for (int i = 0; i < 400; ++i) {
    log += "[12:" + std::to_string(10 + i / 60) + ":" + std::to_string(10 + i % 50) + " INFO]: " +
           (i % 40 == 7 ? "玩家 alice 加入了游戏" : "Preparing spawn area: " + std::to_string(i % 100) + "%") + "\r\n";
  }
  vestrant::testing::WriteFile(dir.File("logs/latest.log"), log);
  MainWindow window(dir.Path());
  window.show();
  ASSERT_TRUE(WaitUntil([&] { return window.isEnabled(); }));
  auto press_nav = [&](const char16_t* name) { Press(Child<QWidget>(&window, name)); };

  bool about = false;
  // Set up before the press, since the press does not return until the about window is closed,
  // here by its own button. The flag then shows that the callback did run.
  OnceShown(Named(u"关于窗口"), [&](QWidget* w) {
    about = true;
    Keep(w, QStringLiteral("about.png"));
    Child<QPushButton>(w, u"关于确定")->click();
  });
  Press(Child<QWidget>(&window, u"关于"));
  EXPECT_TRUE(about);

  for (const char16_t* menu : {u"列表", u"计划任务菜单"}) {
    bool shown = false;
    OnceShown(
        [menu](QWidget* w) { return qobject_cast<QMenu*>(w) && Named(menu)(w); },
        [&](QWidget* w) {
          shown = true;
          EXPECT_FALSE(static_cast<QMenu*>(w)->actions().isEmpty());
          Keep(w,
               QStringLiteral("menu-%1.png").arg(menu == std::u16string_view(u"列表") ? u"players"_qs : u"tasks"_qs));
          w->close();
        });
    // The call blocks until the callback closes the menu; closed without a choice, it gives -1.
    EXPECT_EQ(window.GetUi().PopupMenu(ControlId{menu == std::u16string_view(u"列表") ? "列表" : "计划任务菜单"}), -1);
    EXPECT_TRUE(shown);
  }

  press_nav(u"系统设置");
  bool file_dialog = false;
  // The dialog is recognised by its type. Rejecting it ends the click below without a file chosen.
  OnceShown([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
            [&](QWidget* w) {
              file_dialog = true;
              Keep(w, QStringLiteral("file-dialog.png"));
              static_cast<QFileDialog*>(w)->reject();
            });
  Child<QPushButton>(&window, u"按钮4")->click();
  EXPECT_TRUE(file_dialog);

  // The charts draw the sampler's line once a few samples are in (one every 2 s).
  press_nav(u"操作控制");
  auto* free_chart = Child<ChartWidget>(&window, u"剩余内存图表");
  ASSERT_NE(free_chart, nullptr);
  // Three samples at one every 2 s take about 6 s, well within the 30 s limit. The capacity of 300
  // is then 300 × 2 s, ten minutes of history.
  EXPECT_TRUE(WaitUntil([&] { return free_chart->Series().values.size() >= 3; }));
  EXPECT_EQ(free_chart->Series().capacity, 300u);
  EXPECT_TRUE(Child<QLabel>(&window, u"剩余内存数值")->text().startsWith(u"剩余内存："_qs));
  Child<QPushButton>(&window, u"公网IP")->click();
  auto* public_ip = Child<QLabel>(&window, u"公网IP结果");
  EXPECT_TRUE(WaitUntil([&] { return public_ip->text() == u"203.0.113.7"_qs; })) << public_ip->text().toStdString();
  Keep(&window, QStringLiteral("page6-charts.png"));

  bool connection = false;
  OnceShown(Named(u"连接信息窗口"), [&](QWidget* w) {
    connection = true;
    auto* copy = Child<QPushButton>(w, u"复制公网地址");
    // The copy button is enabled once there is a public address to copy, so the fields are read
    // after that.
    EXPECT_TRUE(WaitUntil([&] { return copy->isEnabled(); }));
    // The port comes from server.properties above; 25566 is not Minecraft's usual 25565, so a
    // default could not pass for it.
    EXPECT_EQ(Child<QLineEdit>(w, u"公网地址")->text(), u"203.0.113.7:25566"_qs);
    EXPECT_GT(Child<QListWidget>(w, u"局域网地址列表")->count(), 0);
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"203.0.113.7:25566"_qs);
    Keep(w, QStringLiteral("connection.png"));
    Child<QPushButton>(w, u"关闭连接信息")->click();
  });
  Child<QPushButton>(&window, u"连接信息")->click();
  EXPECT_TRUE(connection);

  press_nav(u"资源下载");
  bool logs = false;
  OnceShown(Named(u"服务器日志窗口"), [&](QWidget* w) {
    logs = true;
    auto* status = Child<QLabel>(w, u"日志状态");
    EXPECT_TRUE(WaitUntil([&] { return status->text().startsWith(u"latest.log"_qs); })) << status->text().toStdString();
    EXPECT_EQ(Child<QListWidget>(w, u"日志文件列表")->count(), 1);
    auto* content = Child<LineView>(w, u"日志内容");
    ASSERT_NE(content, nullptr);
    // The text ends with a line break, which must not count as a 401st line. For i = 399 the
    // minute is 10 + 6, the second 10 + 49 and the percentage 99; the line is given without its
    // carriage return.
    EXPECT_EQ(content->LineCount(), 400u);
    EXPECT_EQ(content->LineText(399), u"[12:16:59 INFO]: Preparing spawn area: 99%"_qs);
    Child<QLineEdit>(w, u"日志查找框")->setText(u"ALICE"_qs);
    auto* next = Child<QPushButton>(w, u"下一个");
    next->click();
    EXPECT_TRUE(WaitUntil([&] { return status->text().startsWith(u"找到"_qs); })) << status->text().toStdString();
    next->click();
    EXPECT_TRUE(WaitUntil([&] { return status->text() == u"找到：第 48 行"_qs; })) << status->text().toStdString();
    EXPECT_EQ(content->SelectedText(), u"alice"_qs);
    EXPECT_EQ(content->SelectedLine(), 47);
    // The match lies in the lines on screen.
    EXPECT_LE(content->FirstVisibleLine(), 47u);
    // Together with the check above: first visible line <= 47 < first visible line + lines on
    // screen.
    EXPECT_GT(content->FirstVisibleLine() + content->VisibleLines(), 47u);
    Child<QPushButton>(w, u"上一个")->click();
    EXPECT_TRUE(WaitUntil([&] { return status->text() == u"找到：第 8 行"_qs; })) << status->text().toStdString();
    EXPECT_EQ(content->SelectedLine(), 7);
    Keep(w, QStringLiteral("log-viewer.png"));
    Child<QPushButton>(w, u"关闭日志")->click();
  });
  Child<QPushButton>(&window, u"服务器日志")->click();
  EXPECT_TRUE(logs);
}

TEST(MainWindowTest, CloseQueryAsksAndCancelKeepsTheWindow) {
  TempDir dir;
  MainWindow window(dir.Path());
  window.show();
  int ended = -1;
  // The hook receives the exit code in place of the process ending, so the test can go on. A value
  // still at -1 means that the exit was not reached.
  window.GetUi().SetEndProcessHook([&](int code) { ended = code; });
  // Has to come before close(), which does not return until the question is answered.
  AnswerNextBox(QMessageBox::Cancel);
  window.close();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(ended, -1);
}

TEST(MainWindowTest, AQuitRequestGoesThroughTheExitNotAroundIt) {
  TempDir dir;
  MainWindow window(dir.Path());
  window.show();
  int ended = -1;
  window.GetUi().SetEndProcessHook([&](int code) { ended = code; });
  QEvent quit(QEvent::Quit);
  // Taken by the window: the application's own handling (leaving the loop) does not see it.
  EXPECT_TRUE(QCoreApplication::sendEvent(QCoreApplication::instance(), &quit));
  EXPECT_TRUE(window.App().GetShell().Exiting());
  EXPECT_EQ(ended, 0) << "no server: the exit ends the process at once";
}

TEST(MainWindowTest, NoticeShowsTextAndClosesItself) {
  TempDir dir;
  MainWindow window(dir.Path());
  window.GetUi().ShowNotice("第一");
  // The second notice follows at once, while the first is still due to be on screen; the later
  // text has to win.
  window.GetUi().ShowNotice("保存正常。");
  ASSERT_NE(window.GetUi().Notice(), nullptr);
  EXPECT_TRUE(window.GetUi().Notice()->isVisible());
  EXPECT_EQ(window.GetUi().Notice()->CurrentText(), QStringLiteral(u"保存正常。"));
  QElapsedTimer t;
  t.start();
  while (window.GetUi().Notice()->isVisible() && t.elapsed() < NoticeWindow::kShowMs + 30000) QTest::qWait(50);
  // The loop above allows 30 s beyond the notice's own time, so a slow machine does not fail the
  // test; the notice has to close with no input.
  EXPECT_FALSE(window.GetUi().Notice()->isVisible());
}

TEST(MainWindowTest, MessageBoxButtonsAreChinese) {
  TempDir dir;
  MainWindow window(dir.Path());
  struct Case {
    unsigned flags;
    QStringList captions;
  };
  for (const Case& c : {Case{mb::kOk, {QStringLiteral(u"确定")}},
                        Case{mb::kOkCancel, {QStringLiteral(u"确定"), QStringLiteral(u"取消")}},
                        Case{mb::kYesNo, {QStringLiteral(u"是"), QStringLiteral(u"否")}}}) {
    QStringList seen;
    QTimer::singleShot(0, [&seen] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
          // Chinese Windows writes the access key after the word: "是(Y)".
          for (QAbstractButton* b : box->buttons()) {
            // The ampersand goes first, as the pattern expects a bare letter in brackets: "是(&Y)"
            // becomes "是(Y)" and then "是".
            seen << b->text().remove(QLatin1Char('&')).remove(QRegularExpression(QStringLiteral("\\([A-Z]\\)$")));
          }
          // Closes the box once its captions are read; without it MessageBox() below would not
          // return.
          box->buttons().front()->click();
        }
      }
    });
    window.GetUi().MessageBox("text", "title", c.flags);
    // Both lists are sorted because the order of the buttons depends on the platform's style.
    seen.sort();
    QStringList expected = c.captions;
    expected.sort();
    EXPECT_EQ(seen, expected) << c.flags;
  }
}

TEST(MainWindowTest, EnterAnswersWithTheDefaultButtonTheFlagsName) {
  TempDir dir;
  MainWindow window(dir.Path());
  struct Case {
    unsigned flags;
    int answer;
  };
  // Without kDefaultButton2 the first button answers: Yes, or OK. With it the second does: No, or
  // Cancel. The last case adds an icon flag, which must not disturb the choice.
  for (const Case& c : {Case{mb::kYesNo, mb::kIdYes}, Case{mb::kYesNo | mb::kDefaultButton2, mb::kIdNo},
                        Case{mb::kOkCancel, mb::kIdOk}, Case{mb::kOkCancel | mb::kDefaultButton2, mb::kIdCancel},
                        Case{mb::kYesNo | mb::kIconWarning | mb::kDefaultButton2, mb::kIdNo}}) {
    bool pressed = false;
    QTimer::singleShot(0, [&pressed] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
          // The key goes to the box itself and not to a button, so the default button decides the
          // answer.
          QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
          QApplication::sendEvent(box, &enter);
          pressed = true;
        }
      }
    });
    EXPECT_EQ(window.GetUi().MessageBox("text", "title", c.flags), c.answer) << c.flags;
    EXPECT_TRUE(pressed) << c.flags;
  }
}

// Only the page on show is made at start; the rest are made when first
// shown, with what the core set on their controls meanwhile.
TEST(MainWindowTest, PagesAreMadeWhenFirstShownWithWhatWasSetMeanwhile) {
  TempDir dir;
  vestrant::testing::WriteFile(dir.File("vestrant.cfg"), "[VestrantTools]\nPingHost=127.0.0.1\nIpPage=http://127.0.0.1:9/\n");
  MainWindow window(dir.Path());
  window.show();
  vestrant::Ui& ui = window.Deferred();  // the Ui the core talks to
  const vestrant::ControlId java{"编辑j"}, auto_start{"自动启动"}, encoding{"输出编码组合框"}, browse{"按钮4"},
      hang{"卡死判定分钟"};
  // If the page were made already, the calls below would reach real controls and the test would
  // say nothing about values kept for later.
  ASSERT_EQ(window.findChild<QWidget*>(QStringLiteral(u"编辑j")), nullptr) << "the settings page is made already";

  ui.SetText(java, "/x/java");
  ui.SetChecked(auto_start, true);
  // The items come before the index, which counts from 0 within them: index 2 is "c", and that is
  // what Text() has to give.
  ui.SetItems(encoding, {"a", "b", "c"});
  ui.SetCurrentIndex(encoding, 2);
  ui.SetEnabled(browse, false);
  ui.SetVisible(hang, false);
  // Read back as a made page would answer.
  EXPECT_EQ(ui.Text(java), "/x/java");
  EXPECT_TRUE(ui.IsChecked(auto_start));
  EXPECT_EQ(ui.CurrentIndex(encoding), 2);
  EXPECT_EQ(ui.Text(encoding), "c");
  EXPECT_EQ(ui.Items(encoding), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_FALSE(ui.IsEnabled(browse));
  EXPECT_FALSE(ui.IsVisible(hang));
  EXPECT_EQ(ui.Text(vestrant::ControlId("最大内存")), "1024");  // the start-up's, kept as well
  // Neither setting nor reading the values may have made the page.
  EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral(u"编辑j")), nullptr);

  // Page 3 is the settings page. Making it has to carry the kept values over to the real controls,
  // which are checked directly from here on.
  window.App().Pages().Show(3);
  auto* edit = window.findChild<QLineEdit*>(QStringLiteral(u"编辑j"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), QStringLiteral("/x/java"));
  EXPECT_TRUE(edit->isVisible());
  auto* check = window.findChild<QCheckBox*>(QStringLiteral(u"自动启动"));
  ASSERT_NE(check, nullptr);
  EXPECT_TRUE(check->isChecked());
  auto* combo = window.findChild<QComboBox*>(QStringLiteral(u"输出编码组合框"));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->currentIndex(), 2);
  EXPECT_FALSE(window.findChild<QWidget*>(QStringLiteral(u"按钮4"))->isEnabled());
  // isHidden() tells that the control itself was hidden, whereas isVisible() would also be false
  // if a parent were not shown.
  EXPECT_TRUE(window.findChild<QWidget*>(QStringLiteral(u"卡死判定分钟"))->isHidden());
  EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral(u"最大内存"))->text(), QStringLiteral("1024"));
  // Set once made, it goes to the control itself.
  ui.SetText(java, "/y/java");
  EXPECT_EQ(edit->text(), QStringLiteral("/y/java"));
}

}  // namespace
}  // namespace vestrant::qt

int main(int argc, char** argv) {
  // Has to come before QApplication is made, which loads the platform plugin in its constructor.
  // With "offscreen" no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // As the manager itself does at start.
  if (!vestrant::qt::InstallChineseTranslations()) return 3;
  ::testing::InitGoogleTest(&argc, argv);
  // The application outlives the tests that make widgets. A failed test gives 1 here, so the 3
  // above tells missing translations apart.
  return RUN_ALL_TESTS();
}

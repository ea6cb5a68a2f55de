// The real main window on the offscreen platform.
#include "gui/qt/main_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "gui/qt/translations.h"
#include "support/temp_dir.h"

namespace vestrant::qt {
namespace {

using vestrant::testing::TempDir;

QColor FillOf(QWidget& window, const char16_t* name) {
  QWidget* w = window.findChild<QWidget*>(QString::fromUtf16(name));
  return w ? w->property("fillColour").value<QColor>() : QColor();
}

void Press(QWidget* w) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

// Answers the next message box with the given button once it is open.
void AnswerNextBox(QMessageBox::StandardButton button) {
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
  EXPECT_FALSE(window.isEnabled());
  QTabWidget* pages = window.findChild<QTabWidget*>(QStringLiteral(u"主要"));
  ASSERT_NE(pages, nullptr);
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
  for (Nav nav : {Nav{u"控制台", 1}, Nav{u"文件配置", 2}, Nav{u"系统设置", 3}, Nav{u"资源下载", 4},
                  Nav{u"意见反馈", 5}, Nav{u"操作控制", 6}, Nav{u"计划任务z", 7}, Nav{u"首页", 0}}) {
    QWidget* label = window.findChild<QWidget*>(QString::fromUtf16(nav.name));
    ASSERT_NE(label, nullptr);
    Press(label);
    EXPECT_EQ(pages->currentIndex(), nav.page);
    window.grab().save(QStringLiteral(VESTRANT_BINARY_DIR "/page%1.png").arg(nav.page));
    EXPECT_EQ(FillOf(window, nav.name), QColor(2, 158, 229));
    EXPECT_EQ(FillOf(window, nav.name == std::u16string_view(u"首页") ? u"控制台" : u"首页"),
              QColor(255, 255, 255));
  }
}

TEST(MainWindowTest, CloseQueryAsksAndCancelKeepsTheWindow) {
  TempDir dir;
  MainWindow window(dir.Path());
  window.show();
  int ended = -1;
  window.GetUi().SetEndProcessHook([&](int code) { ended = code; });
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
  window.GetUi().ShowNotice("保存正常。");
  ASSERT_NE(window.GetUi().Notice(), nullptr);
  EXPECT_TRUE(window.GetUi().Notice()->isVisible());
  EXPECT_EQ(window.GetUi().Notice()->CurrentText(), QStringLiteral(u"保存正常。"));
  QElapsedTimer t;
  t.start();
  while (window.GetUi().Notice()->isVisible() && t.elapsed() < NoticeWindow::kShowMs + 30000) QTest::qWait(50);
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
            seen << b->text().remove(QLatin1Char('&')).remove(QRegularExpression(QStringLiteral("\\([A-Z]\\)$")));
          }
          box->buttons().front()->click();
        }
      }
    });
    window.GetUi().MessageBox("text", "title", c.flags);
    seen.sort();
    QStringList expected = c.captions;
    expected.sort();
    EXPECT_EQ(seen, expected) << c.flags;
  }
}

}  // namespace
}  // namespace vestrant::qt

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // As the manager itself does at start.
  if (!vestrant::qt::InstallChineseTranslations()) return 3;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

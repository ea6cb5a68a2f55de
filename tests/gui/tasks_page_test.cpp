// The task list and the new-task page on the real main window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "app/tasks/tasks_feature.h"
#include "base/ini.h"
#include "gui/qt/main_window.h"
#include "support/temp_dir.h"
#include "gui/named_widget.h"

namespace vestrant::qt {
namespace {

using vestrant::testing::ReadFile;
using vestrant::testing::TempDir;
using vestrant::testing::WriteFile;

const std::string kSep = "\\\\\\///";

template <typename W>
W* Find(QWidget& window, const char16_t* name) {
  W* w = vestrant::qt::testing::NamedWidget<W>(window, name);
  EXPECT_NE(w, nullptr) << QString::fromUtf16(name).toStdString();
  return w;
}

void PressLeft(QWidget* w, QPoint at = QPoint(5, 5)) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

// Chooses the entry with this text in the next popup menu once it is open.
void ChooseInNextMenu(const QString& entry, QString* menu_name) {
  QTimer::singleShot(20, [entry, menu_name] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) {
      ChooseInNextMenu(entry, menu_name);
      return;
    }
    *menu_name = menu->objectName();
    for (QAction* action : menu->actions()) {
      if (action->text() == entry) {
        menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
        return;
      }
    }
    menu->close();
  });
}

void AnswerNextBox(QString* text) {
  QTimer::singleShot(20, [text] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        *text = box->text();
        box->button(QMessageBox::Ok)->click();
        return;
      }
    }
    AnswerNextBox(text);
  });
}

// The window takes input once its fade-in has ended.
void WaitUntilEnabled(MainWindow& window) {
  window.show();
  QElapsedTimer t;
  t.start();
  while (!window.isEnabled() && t.elapsed() < 30000) QTest::qWait(20);
  ASSERT_TRUE(window.isEnabled());
}

std::string Key(const TempDir& dir, const char* section, const char* key) {
  return ini::GetValue(ReadFile(dir.File("MCtime.cfg")), section, key, "");
}

TEST(TasksPageTest, ListViewColumnsTimerAndNavigationRefresh) {
  TempDir dir;
  WriteFile(dir.File("MCtime.cfg"), "[ID]\nPro=3\n[VestrantEXcko]\nName=3" + kSep +
                                        "\n[3]\nGN=2\nSX=1\nCMD=NULL\nTime=15\nBZ=夜间\nTime2=15\n");
  MainWindow window(dir.Path());
  WaitUntilEnabled(window);
  auto* list = Find<QTreeWidget>(window, u"超级列表框1");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->columnCount(), 5);
  const QStringList headers = {u"序号"_qs, u"操作"_qs, u"剩余"_qs, u"属性"_qs, u"备注"_qs};
  const int widths[] = {80, 260, 130, 150, 150};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(list->headerItem()->text(i), headers[i]);
    EXPECT_EQ(list->columnWidth(i), widths[i]);
  }
  EXPECT_EQ(Find<QPushButton>(window, u"按钮12")->text(), u"新建计划任务"_qs);
  EXPECT_EQ(Find<QPushButton>(window, u"按钮21")->text(), u"刷新"_qs);

  auto* timer = Find<QTimer>(window, u"计划任务时钟");
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 60000);

  EXPECT_EQ(list->topLevelItemCount(), 0);
  PressLeft(Find<QWidget>(window, u"计划任务z"));
  EXPECT_EQ(window.Pages()->currentIndex(), 7);
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(1), u"关闭服务器（将向控制台发送stop）"_qs);
  EXPECT_EQ(list->topLevelItem(0)->text(4), u"夜间"_qs);

  // A tick while the page shows brings the new countdown into view.
  window.App().Tasks().Tasks().Scheduler().Timer().Tick();
  EXPECT_EQ(list->topLevelItem(0)->text(2), u"14 分钟"_qs);
}

TEST(TasksPageTest, NewTaskIsSavedFromThePageAndListed) {
  TempDir dir;
  MainWindow window(dir.Path());
  WaitUntilEnabled(window);
  Find<QPushButton>(window, u"按钮12")->click();
  EXPECT_EQ(window.Pages()->currentIndex(), 9);
  auto* name = Find<QLineEdit>(window, u"任务名字");
  EXPECT_EQ(name->text(), u"1"_qs);

  auto* function = Find<QComboBox>(window, u"任务功能");
  auto* command = Find<QLineEdit>(window, u"任务命令");
  ASSERT_EQ(function->count(), 5);
  EXPECT_EQ(function->itemText(3), u"重启服务器"_qs);
  EXPECT_EQ(function->itemText(4), u"备份世界"_qs);
  EXPECT_EQ(Find<QLabel>(window, u"BT34")->text(), u"命令："_qs);
  function->setCurrentIndex(3);
  EXPECT_TRUE(command->isHidden());
  EXPECT_TRUE(Find<QLabel>(window, u"BT34")->isHidden());
  EXPECT_EQ(command->text(), u"NULL"_qs);
  function->setCurrentIndex(0);
  EXPECT_FALSE(command->isHidden());
  command->setText(u"say 早上好"_qs);

  auto* kind = Find<QComboBox>(window, u"任务属性");
  auto* group = Find<QGroupBox>(window, u"T1");
  EXPECT_EQ(group->title(), u"一次性任务时间设置"_qs);
  EXPECT_EQ(kind->itemText(0), u"一次性任务"_qs);
  EXPECT_EQ(Find<QLabel>(window, u"T1后标签")->text(), u"分钟后执行一次并只会执行一次。"_qs);
  window.grab().save(QStringLiteral(VESTRANT_BINARY_DIR "/task_editor.png"));
  kind->setCurrentIndex(1);
  EXPECT_EQ(group->title(), u"周期性任务时间设置"_qs);
  EXPECT_EQ(Find<QLabel>(window, u"T1前标签")->text(), u"任务将每隔"_qs);
  EXPECT_EQ(Find<QLabel>(window, u"T1后标签")->text(), u"分钟  执行一次并周期性循环执行。"_qs);
  Find<QLineEdit>(window, u"计划任务时间")->setText(u"30"_qs);
  Find<QLineEdit>(window, u"任务备注")->setText(u"问候"_qs);

  Find<QPushButton>(window, u"按钮19")->click();
  EXPECT_EQ(window.Pages()->currentIndex(), 7);
  EXPECT_EQ(window.GetUi().Notice()->CurrentText(), u"保存完毕。"_qs);
  auto* list = Find<QTreeWidget>(window, u"超级列表框1");
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(1), u"执行指令:say 早上好"_qs);
  EXPECT_EQ(Key(dir, "1", "SX"), "1");
  EXPECT_EQ(Key(dir, "1", "Time2"), "30");
  EXPECT_EQ(Key(dir, "ID", "Pro"), "1");

  Find<QPushButton>(window, u"按钮12")->click();
  EXPECT_EQ(name->text(), u"2"_qs);
  Find<QPushButton>(window, u"按钮20")->click();
  EXPECT_EQ(window.Pages()->currentIndex(), 7);
}

// A weekly restart with warnings, set on the real page and listed with its
// next run; both pages are saved as pictures to look at.
TEST(TasksPageTest, ATaskAtATimeOfDayIsSetOnThePage) {
  TempDir dir;
  MainWindow window(dir.Path());
  WaitUntilEnabled(window);
  Find<QPushButton>(window, u"按钮12")->click();
  auto* kind = Find<QComboBox>(window, u"任务属性");
  ASSERT_EQ(kind->count(), 4);
  EXPECT_EQ(kind->itemText(0), u"一次性任务"_qs);
  EXPECT_EQ(kind->itemText(2), u"每天定时"_qs);
  EXPECT_EQ(kind->itemText(3), u"每周定时"_qs);
  auto* warn = Find<QLineEdit>(window, u"提前提醒");
  auto* monday = Find<QAbstractButton>(window, u"定时周一");
  EXPECT_TRUE(warn->isHidden());
  EXPECT_TRUE(monday->isHidden());
  Find<QComboBox>(window, u"任务功能")->setCurrentIndex(3);
  kind->setCurrentIndex(3);
  EXPECT_EQ(Find<QGroupBox>(window, u"T1")->title(), u"每周定时任务时间设置"_qs);
  EXPECT_FALSE(warn->isHidden());
  EXPECT_FALSE(monday->isHidden());
  monday->setChecked(true);
  Find<QAbstractButton>(window, u"定时周五")->setChecked(true);
  Find<QLineEdit>(window, u"计划任务时间")->setText(u"04:00"_qs);
  warn->setText(u"10,5,1"_qs);
  Find<QLineEdit>(window, u"任务备注")->setText(u"每周维护"_qs);
  window.grab().save(QStringLiteral(VESTRANT_BINARY_DIR "/tasks_editor_weekly.png"));

  Find<QPushButton>(window, u"按钮19")->click();
  EXPECT_EQ(window.Pages()->currentIndex(), 7);
  EXPECT_EQ(Key(dir, "1", "SX"), "3");
  EXPECT_EQ(Key(dir, "1", "Days"), "1,5");
  EXPECT_EQ(Key(dir, "1", "Warn"), "10,5,1");
  auto* list = Find<QTreeWidget>(window, u"超级列表框1");
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_TRUE(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\d 04:00$"_qs).match(list->topLevelItem(0)->text(2)).hasMatch())
      << list->topLevelItem(0)->text(2).toStdString();
  EXPECT_EQ(list->topLevelItem(0)->text(3), u"每周定时 一、五 04:00"_qs);
  window.grab().save(QStringLiteral(VESTRANT_BINARY_DIR "/tasks_page_weekly.png"));
}

TEST(TasksPageTest, CommandWithALineBreakIsRefused) {
  TempDir dir;
  MainWindow window(dir.Path());
  WaitUntilEnabled(window);
  Find<QPushButton>(window, u"按钮12")->click();
  Find<QLineEdit>(window, u"任务命令")->setText(u"say a\nstop"_qs);
  Find<QLineEdit>(window, u"计划任务时间")->setText(u"1"_qs);
  QString shown;
  AnswerNextBox(&shown);
  Find<QPushButton>(window, u"按钮19")->click();
  EXPECT_EQ(shown, u"命令、时间和备注都只能是一行文字，请去掉其中的换行后再保存。"_qs);
  EXPECT_EQ(window.Pages()->currentIndex(), 9);
  EXPECT_EQ(Key(dir, "VestrantEXcko", "Name"), "");
}

TEST(TasksPageTest, RightClickMenuDeletesTheRowUnderTheMouse) {
  TempDir dir;
  WriteFile(dir.File("MCtime.cfg"), "[ID]\nPro=4\n[VestrantEXcko]\nName=3" + kSep + "4" + kSep +
                                        "\n[3]\nGN=0\nSX=0\nCMD=list\nTime=5\n[4]\nGN=1\nSX=0\nTime=5\n");
  MainWindow window(dir.Path());
  WaitUntilEnabled(window);
  Find<QPushButton>(window, u"按钮21")->click();
  auto* list = Find<QTreeWidget>(window, u"超级列表框1");
  ASSERT_EQ(list->topLevelItemCount(), 2);
  const QPoint second = list->visualItemRect(list->topLevelItem(1)).center();
  PressLeft(list->viewport(), second);
  EXPECT_EQ(window.App().Tasks().Tasks().Store().TaskNames(), (std::vector<std::string>{"3", "4"}));

  QString menu;
  ChooseInNextMenu(u"删除任务"_qs, &menu);
  QContextMenuEvent event(QContextMenuEvent::Mouse, second, list->viewport()->mapToGlobal(second));
  QApplication::sendEvent(list->viewport(), &event);
  EXPECT_EQ(menu, u"计划任务菜单"_qs);
  EXPECT_EQ(Key(dir, "VestrantEXcko", "Name"), "3" + kSep);
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(0), u"3"_qs);

  ChooseInNextMenu(u"新增任务"_qs, &menu);
  QApplication::sendEvent(list->viewport(), &event);
  EXPECT_EQ(window.Pages()->currentIndex(), 9);
}

}  // namespace
}  // namespace vestrant::qt

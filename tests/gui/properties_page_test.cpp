// The file-configuration page in the real main window, offscreen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include "gui/qt/main_window.h"
#include "properties/properties_page.h"
#include "support/temp_dir.h"
#include "gui/named_widget.h"

namespace vestrant::qt {
namespace {

using vestrant::testing::ReadFile;
using vestrant::testing::TempDir;
using vestrant::testing::WriteFile;

// Clicks OK on the next message box once it is open and keeps its text.
void AnswerNextBox(QString* text) {
  QTimer::singleShot(0, [text] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        *text = box->text();
        box->button(QMessageBox::Ok)->click();
        return;
      }
    }
  });
}

// The window takes no clicks until it has faded in: skip the fade.
void Ready(MainWindow& window) {
  window.show();
  window.App().GetShell().ShowAtOnce();
  ASSERT_TRUE(window.isEnabled());
}

void OpenPage(MainWindow& window) {
  QWidget* label = window.findChild<QWidget*>(QStringLiteral(u"文件配置"));
  ASSERT_NE(label, nullptr);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), label->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(label, &press);
  ASSERT_EQ(window.Pages()->currentIndex(), 2);
}

template <typename T>
T* Named(MainWindow& window, const char16_t* name) {
  T* w = vestrant::qt::testing::NamedWidget<T>(window, name);
  EXPECT_NE(w, nullptr) << QString::fromUtf16(name).toStdString();
  return w;
}

const QString kMissing = QStringLiteral(u"没有找到server.properties文档，请先启动一次服务器，再关闭服务器即可。");

TEST(PropertiesPageGuiTest, EveryControlIsOnThePageWithItsItems) {
  TempDir dir;
  WriteFile(dir.File("server.properties"), "");
  MainWindow window(dir.Path());
  QWidget* page = window.Pages()->widget(2);
  const QRect inside(0, 0, 798, 456);
  for (const PropertyField& field : PropertyFields()) {
    QWidget* w = vestrant::qt::testing::NamedWidget<QWidget>(window, FromBytes(field.control.name));
    ASSERT_NE(w, nullptr) << field.control.name;
    EXPECT_TRUE(inside.contains(QRect(w->mapTo(page, QPoint(0, 0)), w->size()))) << field.control.name;
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
      QStringList items;
      for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
      QStringList expected;
      for (std::string_view item : field.items) expected << FromBytes(item);
      EXPECT_EQ(items, expected) << field.control.name;
    } else {
      EXPECT_NE(qobject_cast<QLineEdit*>(w), nullptr) << field.control.name;
    }
  }
  for (const char16_t* name : {u"保存server", u"按钮9", u"按钮3"}) {
    QPushButton* b = Named<QPushButton>(window, name);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(inside.contains(QRect(b->mapTo(page, QPoint(0, 0)), b->size())));
  }
  EXPECT_EQ(Named<QPushButton>(window, u"按钮9")->text(), QStringLiteral(u"重新配置"));
  EXPECT_EQ(Named<QPushButton>(window, u"按钮3")->text(), QStringLiteral(u"修改server.properties文档"));
  window.Pages()->setCurrentIndex(2);
  window.show();
  window.grab().save(QStringLiteral(VESTRANT_BINARY_DIR "/properties_page.png"));
}

TEST(PropertiesPageGuiTest, OpeningLoadsSaveWritesAndReloadRereads) {
  TempDir dir;
  const std::string path = dir.File("server.properties");
  WriteFile(path, "#x\nforce-gamemode=false\ngamemode=1\ndifficulty=3\npvp=TRUE\nserver-port=25565\nmotd=hi\n");
  MainWindow window(dir.Path());
  Ready(window);
  OpenPage(window);
  EXPECT_EQ(Named<QComboBox>(window, u"组合框_难度")->currentText(), QStringLiteral(u"困难"));
  EXPECT_EQ(Named<QComboBox>(window, u"组合框_服务器模式")->currentText(), QStringLiteral(u"创造"));
  EXPECT_EQ(Named<QComboBox>(window, u"组合框_PVP")->currentText(), QStringLiteral(u"否"));
  EXPECT_EQ(Named<QLineEdit>(window, u"编辑框_端口")->text(), QStringLiteral("25565"));

  Named<QComboBox>(window, u"组合框_难度")->setCurrentIndex(0);
  Named<QLineEdit>(window, u"编辑框_端口")->setText(QStringLiteral("25601"));
  Named<QPushButton>(window, u"保存server")->click();
  // Only the two changed values: "pvp=TRUE" stays, the missing keys stay missing.
  EXPECT_EQ(ReadFile(path),
            "#x\nforce-gamemode=false\ngamemode=1\ndifficulty=0\npvp=TRUE\nserver-port=25601\nmotd=hi\n");
  ASSERT_NE(window.GetUi().Notice(), nullptr);
  EXPECT_EQ(window.GetUi().Notice()->CurrentText(), QStringLiteral(u"服务器配置文档已经保存！"));

  WriteFile(path, "server-port=30000\ndifficulty=2\n");
  Named<QPushButton>(window, u"按钮9")->click();
  EXPECT_EQ(Named<QLineEdit>(window, u"编辑框_端口")->text(), QStringLiteral("30000"));
  EXPECT_EQ(Named<QComboBox>(window, u"组合框_难度")->currentText(), QStringLiteral(u"普通"));
}

TEST(PropertiesPageGuiTest, MissingFileIsReportedAndTheControlsStay) {
  TempDir dir;
  MainWindow window(dir.Path());
  Ready(window);
  Named<QLineEdit>(window, u"编辑框_端口")->setText(QStringLiteral("25577"));
  QString text;
  AnswerNextBox(&text);
  OpenPage(window);
  EXPECT_EQ(text, kMissing);
  EXPECT_EQ(Named<QLineEdit>(window, u"编辑框_端口")->text(), QStringLiteral("25577"));
  EXPECT_EQ(Named<QComboBox>(window, u"组合框_难度")->currentText(), QStringLiteral(u"简单"));

  text.clear();
  AnswerNextBox(&text);
  Named<QPushButton>(window, u"按钮3")->click();
  EXPECT_EQ(text, kMissing);
}

}  // namespace
}  // namespace vestrant::qt

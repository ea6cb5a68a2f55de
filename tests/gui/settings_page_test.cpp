// The system-settings and custom-argument pages of the real window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "gui/qt/main_window.h"
#include "platform/fs.h"
#include "platform/ini_file.h"
#include "support/temp_dir.h"

namespace vestrant::qt {
namespace {

using vestrant::testing::ReadFile;
using vestrant::testing::TempDir;
using vestrant::testing::WriteFile;

template <typename T>
T* Find(QWidget& window, const char16_t* name) {
  T* w = window.findChild<T*>(QString::fromUtf16(name));
  EXPECT_NE(w, nullptr) << QString::fromUtf16(name).toStdString();
  return w;
}

TEST(SettingsPageGuiTest, EditSaveAndTheArgumentTemplateAsHint) {
  TempDir dir;
  WriteFile(dir.File("paper-1.20.jar"), "jar");
  MainWindow window(dir.Path());
  window.GetUi().SetEndProcessHook([](int) {});
  window.show();
  // Buttons take clicks once the window has faded in and is enabled.
  QElapsedTimer t;
  t.start();
  while (!window.isEnabled() && t.elapsed() < 30000) QTest::qWait(20);
  ASSERT_TRUE(window.isEnabled());
  QTabWidget* pages = Find<QTabWidget>(window, u"主要");
  ASSERT_NE(pages, nullptr);

  auto* java = Find<QLineEdit>(window, u"编辑j");
  auto* jar = Find<QLineEdit>(window, u"编辑d");
  auto* max = Find<QLineEdit>(window, u"最大内存");
  auto* min = Find<QLineEdit>(window, u"最小内存");
  auto* auto_start = Find<QCheckBox>(window, u"自动启动");
  ASSERT_TRUE(java && jar && max && min && auto_start);
  EXPECT_EQ(max->text(), QStringLiteral("1024"));
  EXPECT_EQ(min->text(), QStringLiteral("512"));

  Find<QPushButton>(window, u"按钮17")->click();
  EXPECT_EQ(jar->text(), QStringLiteral("paper-1.20.jar"));
  java->setText(QStringLiteral("/opt/jdk/bin/java"));
  max->setText(QStringLiteral("4096"));
  min->setText(QStringLiteral("2048"));
  auto_start->setChecked(true);
  Find<QPushButton>(window, u"按钮7")->click();

  const IniFile cfg(dir.File("vestrant.cfg"));
  EXPECT_EQ(cfg.Read("Vestrant", "name"), "paper-1.20.jar");
  EXPECT_EQ(cfg.Read("Vestrant", "java"), "/opt/jdk/bin/java");
  EXPECT_EQ(cfg.Read("Vestrant", "xmx1"), "4096");
  EXPECT_EQ(cfg.Read("Vestrant", "xmx2"), "2048");
  EXPECT_EQ(cfg.Read("Vestrant", "St"), "T");
  ASSERT_NE(window.GetUi().Notice(), nullptr);
  EXPECT_EQ(window.GetUi().Notice()->CurrentText(), QStringLiteral(u"保存正常。数据已成功保存。"));

  // Emptying a field and saving again changes nothing in the file.
  const std::string saved = ReadFile(dir.File("vestrant.cfg"));
  Find<QPushButton>(window, u"按钮6")->click();
  EXPECT_TRUE(jar->text().isEmpty());
  Find<QPushButton>(window, u"按钮7")->click();
  EXPECT_EQ(ReadFile(dir.File("vestrant.cfg")), saved);
  EXPECT_EQ(window.GetUi().Notice()->CurrentText(), QStringLiteral(u"保存失败。请完善所有内容，不能有空。"));

  Find<QPushButton>(window, u"按19")->click();
  EXPECT_EQ(pages->currentIndex(), 8);
  auto* args = Find<QPlainTextEdit>(window, u"参数");
  ASSERT_NE(args, nullptr);
  const QString expected = QStringLiteral(
      "\"/opt/jdk/bin/java\" -Xms2048M -Xmx4096M -Djline.terminal=jline.UnsupportedTerminal -jar paper-1.20.jar");
  // The template is the empty box's grey hint: confirmed as it opens, no custom line is kept.
  EXPECT_EQ(args->toPlainText(), QString());
  EXPECT_EQ(args->placeholderText(), expected);
  window.grab().save(QStringLiteral(VESTRANT_BINARY_DIR "/custom_arguments.png"));
  Find<QPushButton>(window, u"按钮15")->click();
  EXPECT_FALSE(platform::PathExists(dir.File("VestrantRun.txt")));
  EXPECT_EQ(pages->currentIndex(), 3);
  // A line typed into it is.
  Find<QPushButton>(window, u"按19")->click();
  args->setPlainText(expected);
  Find<QPushButton>(window, u"按钮15")->click();
  EXPECT_EQ(ReadFile(dir.File("VestrantRun.txt")), expected.toStdString());

  Find<QPushButton>(window, u"按19")->click();
  Find<QPushButton>(window, u"按钮18")->click();
  EXPECT_FALSE(platform::PathExists(dir.File("VestrantRun.txt")));
  EXPECT_EQ(pages->currentIndex(), 3);
}

}  // namespace
}  // namespace vestrant::qt

// The system-settings and custom-argument pages of the real window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "gui/qt/main_window.h"
#include "platform/fs.h"
#include "platform/ini_file.h"
#include "support/temp_dir.h"
#include "gui/named_widget.h"

namespace vestrant::qt {
namespace {

using vestrant::testing::ReadFile;
using vestrant::testing::TempDir;
using vestrant::testing::WriteFile;

template <typename T>
T* Find(QWidget& window, const char16_t* name) {
  T* w = vestrant::qt::testing::NamedWidget<T>(window, name);
  EXPECT_NE(w, nullptr) << QString::fromUtf16(name).toStdString();
  return w;
}

// Shows the window; buttons take clicks once it has faded in and is enabled.
bool ShownAndEnabled(MainWindow& window) {
  window.GetUi().SetEndProcessHook([](int) {});
  window.show();
  QElapsedTimer t;
  t.start();
  while (!window.isEnabled() && t.elapsed() < 30000) QTest::qWait(20);
  return window.isEnabled();
}

TEST(SettingsPageGuiTest, EditSaveAndTheArgumentTemplateAsHint) {
  TempDir dir;
  WriteFile(dir.File("paper-1.20.jar"), "jar");
  MainWindow window(dir.Path());
  ASSERT_TRUE(ShownAndEnabled(window));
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

TEST(SettingsPageGuiTest, HangMinutesBoxShowsStoresAndRefusesNonNumbers) {
  TempDir dir;
  WriteFile(dir.File("vestrant.cfg"), "[Vestrant]\nHangMinutes=7\n");
  MainWindow window(dir.Path());
  ASSERT_TRUE(ShownAndEnabled(window));
  window.App().GetShell().OnNavClick(ControlId{"系统设置"});
  auto* box = Find<QLineEdit>(window, u"卡死判定分钟");
  auto* hint = Find<QLabel>(window, u"卡死判定说明");
  ASSERT_TRUE(box && hint);
  EXPECT_EQ(box->text(), QStringLiteral("7"));
  EXPECT_TRUE(box->isVisible());

  box->clear();
  QTest::keyClicks(box, QStringLiteral("5"));
  EXPECT_NE(ReadFile(dir.File("vestrant.cfg")).find("HangMinutes=5"), std::string::npos);
  QTest::keyClicks(box, QStringLiteral("x"));
  EXPECT_NE(ReadFile(dir.File("vestrant.cfg")).find("HangMinutes=5"), std::string::npos) << "kept";
  EXPECT_EQ(hint->text(), QStringLiteral(u"请输入0到1440之间的整数，未保存。"));
  window.grab().save(QStringLiteral(VESTRANT_BINARY_DIR "/settings_page_hang.png"));
}

// The network boxes of the settings page and the account boxes of the
// feedback page: filled from the file at start, saved as the user types.
TEST(SettingsPageGuiTest, NetworkAndMailBoxesShowAndSaveTheFile) {
  TempDir dir;
  WriteFile(dir.File("vestrant.cfg"),
            "[VestrantTools]\nPingHost=127.0.0.1\n[VestrantMail]\nHost=127.0.0.1\nPort=2525\nEncryption=SSL\n");
  MainWindow window(dir.Path());
  ASSERT_TRUE(ShownAndEnabled(window));

  auto* ip_page = Find<QLineEdit>(window, u"公网IP查询页");
  auto* ping_host = Find<QLineEdit>(window, u"Ping主机");
  auto* host = Find<QLineEdit>(window, u"发信服务器");
  auto* port = Find<QLineEdit>(window, u"发信端口");
  auto* account = Find<QLineEdit>(window, u"发信账号");
  auto* tls = Find<QComboBox>(window, u"加密方式");
  ASSERT_TRUE(ip_page && ping_host && host && port && account && tls);
  EXPECT_TRUE(ip_page->text().isEmpty());
  EXPECT_EQ(ping_host->text(), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(host->text(), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(port->text(), QStringLiteral("2525"));
  EXPECT_EQ(tls->currentIndex(), 1);

  QTest::keyClicks(ip_page, QStringLiteral("http://127.0.0.1:1/ip"));
  ping_host->selectAll();
  QTest::keyClicks(ping_host, QStringLiteral("127.0.0.2"));
  QTest::keyClicks(account, QStringLiteral("me@vestrant.test"));
  tls->setCurrentIndex(2);
  const IniFile cfg(dir.File("vestrant.cfg"));
  EXPECT_EQ(cfg.Read("VestrantTools", "IpPage"), "http://127.0.0.1:1/ip");
  EXPECT_EQ(cfg.Read("VestrantTools", "PingHost"), "127.0.0.2");
  EXPECT_EQ(cfg.Read("VestrantMail", "Account"), "me@vestrant.test");
  EXPECT_EQ(cfg.Read("VestrantMail", "Encryption"), "STARTTLS");
  EXPECT_EQ(cfg.Read("VestrantMail", "Port"), "2525");
}

}  // namespace
}  // namespace vestrant::qt

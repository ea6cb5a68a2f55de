// Every navigation label on the real window, with the pages' own controls.
// The latency host is loopback before the window opens.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <QDialog>
#include <QPushButton>
#include "gui/qt/main_window.h"
#include "support/temp_dir.h"
#include "gui/named_widget.h"

namespace vestrant::qt {
namespace {

using vestrant::testing::TempDir;

constexpr const char16_t* kLabels[] = {u"首页",     u"控制台",   u"操作控制",  u"文件配置",
                                       u"系统设置", u"资源下载", u"计划任务z", u"意见反馈"};

void Press(QWidget* w) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

QString TextOf(QWidget& window, const char16_t* name) {
  auto* label = vestrant::qt::testing::NamedWidget<QLabel>(window, name);
  return label ? label->text() : QStringLiteral("<missing>");
}

bool WaitFor(const std::function<bool()>& done, int ms = 30000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QTest::qWait(10);
  return done();
}

bool IsLatencyResult(const QString& caption) {
  return caption.startsWith(QStringLiteral(u"网络延时：")) &&
         (caption.endsWith(QStringLiteral(u" ms")) || caption == QStringLiteral(u"网络延时：超时."));
}

class NavigationTest : public ::testing::Test {
 protected:
  NavigationTest() {
    vestrant::testing::WriteFile(dir_.File("vestrant.cfg"), "[VestrantTools]\nPingHost=127.0.0.1\n");
    vestrant::testing::WriteFile(dir_.File("server.properties"), "server-port=25565\n");
    window_ = std::make_unique<MainWindow>(dir_.Path());
    window_->GetUi().SetEndProcessHook([](int) {});
    window_->show();
    pages_ = window_->findChild<QTabWidget*>(QStringLiteral(u"主要"));
  }
  void SetUp() override {
    // Clicks reach the labels once the fade-in has enabled the window.
    ASSERT_TRUE(WaitFor([this] { return window_->isEnabled(); }));
  }
  QWidget* Find(const char16_t* name) { return vestrant::qt::testing::NamedWidget<QWidget>(*window_, name); }
  int LabelsMarkedCurrent() {
    int n = 0;
    for (const char16_t* name : kLabels) n += Find(name)->property("fillColour").value<QColor>() == QColor(2, 158, 229);
    return n;
  }

  TempDir dir_;
  std::unique_ptr<MainWindow> window_;
  QTabWidget* pages_ = nullptr;
};

TEST_F(NavigationTest, EveryLabelShowsItsPageAndIsTheOnlyCurrentOne) {
  ASSERT_NE(pages_, nullptr);
  EXPECT_EQ(TextOf(*window_, u"网络延迟"), QStringLiteral(u"正在读取中...."));
  // The memory figures follow the sampler, which runs from the start: by
  // now they may show its first sample.
  for (const char16_t* figure : {u"剩余内存", u"虚拟内存"}) {
    const QString text = TextOf(*window_, figure);
    EXPECT_TRUE(text == QStringLiteral(u"正在计算中....") ||
                QRegularExpression(QStringLiteral(u"^剩余(内存|虚存)：(\\d+MB|不适用)$")).match(text).hasMatch())
        << text.toStdString();
  }

  const int pages[] = {0, 1, 6, 2, 3, 4, 7, 5};
  for (int round = 0; round < 2; ++round) {  // the second press of each shows the same page again
    for (std::size_t i = 0; i < std::size(kLabels); ++i) {
      SCOPED_TRACE(QString::fromUtf16(kLabels[i]).toStdString());
      QWidget* label = Find(kLabels[i]);
      ASSERT_NE(label, nullptr);
      Press(label);
      Press(label);
      EXPECT_EQ(pages_->currentIndex(), pages[i]);
      EXPECT_EQ(label->property("fillColour").value<QColor>(), QColor(2, 158, 229));
      EXPECT_EQ(LabelsMarkedCurrent(), 1);
    }
  }
  // The monitor label started refreshes that end with whole figures.
  ASSERT_TRUE(WaitFor([&] { return IsLatencyResult(TextOf(*window_, u"网络延迟")); }))
      << TextOf(*window_, u"网络延迟").toStdString();
  const QString memory = TextOf(*window_, u"剩余内存");
  EXPECT_TRUE(memory.startsWith(QStringLiteral(u"剩余内存：")) && memory.endsWith(QStringLiteral("MB")))
      << memory.toStdString();
  EXPECT_TRUE(TextOf(*window_, u"虚拟内存").startsWith(QStringLiteral(u"剩余虚存：")));
}

TEST_F(NavigationTest, RefreshButtonMeasuresAgain) {
  auto* button = vestrant::qt::testing::NamedWidget<QAbstractButton>(*window_, u"按钮1");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), QStringLiteral(u"立刻刷新"));
  button->click();
  EXPECT_TRUE(WaitFor([&] { return IsLatencyResult(TextOf(*window_, u"网络延迟")); }))
      << TextOf(*window_, u"网络延迟").toStdString();
  EXPECT_TRUE(TextOf(*window_, u"剩余内存").endsWith(QStringLiteral("MB")));
}

TEST_F(NavigationTest, FeedbackFormStartsWithItsHintsWhichCountAsEmpty) {
  auto* message = vestrant::qt::testing::NamedWidget<QPlainTextEdit>(*window_, u"邮件框");
  auto* contact = vestrant::qt::testing::NamedWidget<QLineEdit>(*window_, u"联系方式");
  auto* send = vestrant::qt::testing::NamedWidget<QAbstractButton>(*window_, u"发送邮件按钮");
  ASSERT_TRUE(message && contact && send);
  EXPECT_EQ(message->toPlainText(), QStringLiteral(u"<尽量多写一些，这样可以方便表达。>"));
  EXPECT_EQ(contact->text(), QStringLiteral(u"<用此联系方式方便联系您>"));
  message->setPlainText(QStringLiteral(u"写了内容"));
  send->click();  // no mail server or IP page is set: the form check stops it first
  EXPECT_FALSE(send->isEnabled()) << "a second send waits for the first";
  ASSERT_TRUE(WaitFor([&] { return window_->GetUi().Notice() != nullptr && send->isEnabled(); }));
  EXPECT_EQ(send->text(), QStringLiteral(u"发送邮件"));
  EXPECT_EQ(window_->GetUi().Notice()->CurrentText(), QStringLiteral(u"亲！请将内容写完哦,您有一些东东没有填写啦！"));
}

TEST_F(NavigationTest, ResourcePageListsTheDefaultLinks) {
  auto* links = vestrant::qt::testing::NamedWidget<QListWidget>(*window_, u"资源列表");
  ASSERT_NE(links, nullptr);
  ASSERT_EQ(links->count(), 2);
  EXPECT_TRUE(links->item(0)->text().contains(QStringLiteral("https://")));
}

TEST_F(NavigationTest, AboutLabelOpensTheModalAboutWindow) {
  QWidget* about = Find(u"关于");
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(static_cast<QLabel*>(about)->text(), QStringLiteral(u"关于程序"));
  bool was_modal = false;
  QTimer::singleShot(0, [&was_modal] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QDialog*>(w);
      if (dialog && dialog->isVisible() && dialog->objectName() == QStringLiteral(u"关于窗口")) {
        was_modal = dialog->isModal() && QApplication::activeModalWidget() == dialog;
        // Its own button closes it.
        if (auto* ok = dialog->findChild<QPushButton*>(QStringLiteral(u"关于确定"))) ok->click();
      }
    }
  });
  Press(about);  // returns once the window is closed
  EXPECT_TRUE(was_modal);
}

}  // namespace
}  // namespace vestrant::qt

/*
 * Builds the settings page in two groups: how the server is launched, and the guards that restart
 * it or watch memory. Buttons and guard boxes call into GetSettingsPage(), GetStartup() and
 * GetWatchdogs(), while plain edits and the auto-start box just hold their values for other code
 * to read. The makers in widgets.h set parent, name and position.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "app/application.h"
#include "gui/qt/pages/pages.h"
#include "gui/qt/qt_ui.h"
#include "gui/qt/pages/widgets.h"

namespace vestrant::qt {

QWidget* BuildSettingsPage(PageContext& ctx) {
  Application& app = ctx.app;
  auto* page = new QWidget();

  auto* launch = new QGroupBox(QStringLiteral(u"开服设置"), page);
  launch->setGeometry(8, 4, 782, 212);

  // Positions are relative to the group box, not to the page, because the group is the parent.
  Caption(launch, u"java路径：", QRect(12, 24, 100, 26));
  Edit(launch, u"编辑j", u"", QRect(112, 24, 560, 26));
  auto* browse = Button(launch, u"按钮4", u"浏览", QRect(680, 24, 90, 26));
  QObject::connect(browse, &QPushButton::clicked, browse, [&app] { app.GetSettingsPage().Browse(); });

  Caption(launch, u"服务端文件名：", QRect(12, 58, 100, 26));
  Edit(launch, u"编辑d", u"", QRect(112, 58, 400, 26));
  auto* clear = Button(launch, u"按钮6", u"清空", QRect(520, 58, 90, 26));
  QObject::connect(clear, &QPushButton::clicked, clear, [&app] { app.GetSettingsPage().ClearJar(); });
  auto* search = Button(launch, u"按钮17", u"自动搜索运行目录", QRect(618, 58, 152, 26));
  // Unlike its neighbours, this button goes to GetStartup(), which owns the directory search.
  QObject::connect(search, &QPushButton::clicked, search, [&app] { app.GetStartup().SearchRunDirectory(); });

  Caption(launch, u"最大内存(MB)：", QRect(12, 92, 100, 26));
  // The memory boxes start with 1024 and 512 as text; nothing here limits them to digits or keeps
  // the minimum below the maximum.
  Edit(launch, u"最大内存", u"1024", QRect(112, 92, 120, 26));
  Caption(launch, u"最小内存(MB)：", QRect(252, 92, 100, 26));
  Edit(launch, u"最小内存", u"512", QRect(352, 92, 120, 26));
  auto* recommend = Button(launch, u"按钮11", u"自动推荐", QRect(480, 92, 90, 26));
  QObject::connect(recommend, &QPushButton::clicked, recommend, [&app] { app.GetSettingsPage().RecommendMemory(); });

  Check(launch, u"自动启动", u"开启自启", QRect(12, 128, 200, 24));
  Caption(launch, u"自定义启动参数：", QRect(252, 126, 110, 26));
  auto* view = Button(launch, u"按19", u"查看", QRect(362, 126, 90, 26));
  QObject::connect(view, &QPushButton::clicked, view, [&app] { app.GetSettingsPage().ViewArguments(); });

  auto* save = Button(launch, u"按钮7", u"保存", QRect(12, 168, 120, 32));
  QObject::connect(save, &QPushButton::clicked, save, [&app] { app.GetSettingsPage().Save(); });
  // A label styled as a link takes the place of a button, so it needs OnLeftPress instead of a
  // clicked connection.
  auto* reset = new QLabel(QStringLiteral(u"初始化"), launch);
  reset->setObjectName(QStringLiteral(u"初始化"));
  reset->setGeometry(150, 168, 120, 32);
  reset->setAlignment(Qt::AlignCenter);
  reset->setCursor(Qt::PointingHandCursor);
  reset->setStyleSheet(QStringLiteral("color: rgb(2, 158, 229); text-decoration: underline;"));
  OnLeftPress(reset, [&app] { app.GetSettingsPage().ResetSettings(); });

  auto* guard = new QGroupBox(QStringLiteral(u"守护机制"), page);
  // The launch group ends at 4 + 212 = 216, which leaves a gap of 8. Changing its height means
  // moving this group too.
  guard->setGeometry(8, 224, 782, 196);

  auto* crash_restart = Check(guard, u"重启机制", u"开启自动重启机制", QRect(12, 24, 200, 24));
  // clicked fires for the user's clicks but not for setChecked, so loading a saved state does not
  // run the handler.
  QObject::connect(crash_restart, &QCheckBox::clicked, crash_restart,
                   [&app] { app.GetWatchdogs().OnCrashRestartToggled(); });
  auto* running = new QLabel(QStringLiteral(u"自动重新启动机制运行中...."), guard);
  running->setObjectName(QStringLiteral(u"自动崩溃启动"));
  running->setGeometry(220, 24, 300, 24);
  running->setStyleSheet(QStringLiteral("color: rgb(0, 150, 0);"));
  // An explicit hide keeps the label out of sight when the page is shown; it appears once
  // something makes it visible by name.
  running->hide();

  auto* alarm = Check(guard, u"内存警报", u"开启内存警报机制", QRect(12, 60, 200, 24));
  QObject::connect(alarm, &QCheckBox::clicked, alarm, [&app] { app.GetWatchdogs().OnMemoryAlarmToggled(); });
  Caption(guard, u"可用内存低于(MB)：", QRect(220, 60, 120, 24));
  Edit(guard, u"警报抵制内存", u"100", QRect(340, 60, 90, 26));
  Caption(guard, u"时：", QRect(436, 60, 30, 24));
  auto* action = new QComboBox(guard);
  action->setObjectName(QStringLiteral(u"内存警报组合K"));
  // Index 0 restarts the server and index 1 closes it. Code that reads the choice by index depends
  // on this order.
  action->addItems({QStringLiteral(u"重启服务器"), QStringLiteral(u"关闭服务器")});
  action->setGeometry(470, 60, 140, 26);

  auto* hint = new QLabel(QStringLiteral(u"提示：开启自动重启机制后，内存警报选择“关闭服务器”即可，"
                                         u"自动重启机制会自动重新启动服务器。"),
                          guard);
  hint->setGeometry(12, 100, 760, 48);
  hint->setWordWrap(true);
  hint->setStyleSheet(QStringLiteral("color: gray;"));
  return page;
}

}  // namespace vestrant::qt

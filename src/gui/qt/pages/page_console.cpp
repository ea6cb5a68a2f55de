/*
 * Builds the console page: a read-only output box, the player list with its switch, the command
 * line and the buttons that start, stop and kill the server. The page holds no server logic; its
 * signals are passed on to the Application's Server(), Players() and LaunchServer().
 */
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/application.h"
#include "gui/qt/pages/pages.h"
#include "gui/qt/qt_ui.h"
#include "gui/qt/pages/widgets.h"

namespace vestrant::qt {

QWidget* BuildConsolePage(PageContext& ctx) {
  Application& app = ctx.app;
  auto* page = new QWidget();

  auto* status = new QLabel(FromBytes("Minecraft 服务器控制台  当前：服务器关闭"), page);
  status->setObjectName(QStringLiteral(u"状态"));
  status->setGeometry(8, 0, 620, 16);

  auto* console = new QPlainTextEdit(page);
  console->setObjectName(QStringLiteral(u"信息EX"));
  console->setGeometry(8, 16, 632, 360);
  console->setReadOnly(true);
  // Output is inserted through a text cursor, which would otherwise record undo steps and let the
  // history grow with the log.
  console->setUndoRedoEnabled(false);
  console->setStyleSheet(QStringLiteral("background-color: black; color: rgb(220, 220, 220);"));

  auto* players_caption = new QLabel(QStringLiteral(u"玩家列表 (在线:0)"), page);
  players_caption->setObjectName(QStringLiteral(u"标签玩家"));
  players_caption->setGeometry(656, 0, 140, 16);
  auto* players = new QListWidget(page);
  players->setObjectName(QStringLiteral(u"列表框1"));
  players->setGeometry(652, 16, 136, 360);
  // Needed for customContextMenuRequested: under the default policy the list does not emit it and
  // the handler below would not run.
  players->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* players_switch = new QComboBox(page);
  players_switch->setObjectName(QStringLiteral(u"组合框1"));
  players_switch->addItems({QStringLiteral(u"显示玩家列表"), QStringLiteral(u"取消玩家列表")});
  players_switch->setGeometry(652, 384, 136, 28);
  QObject::connect(players, &QListWidget::customContextMenuRequested, players,
                   [&app](const QPoint&) { app.Players().OnRightClick(); });
  // Connected after addItems, because the first item moves the index from -1 to 0 and would
  // already call OnSwitchChanged.
  QObject::connect(players_switch, &QComboBox::currentIndexChanged, players_switch,
                   [&app](int) { app.Players().OnSwitchChanged(); });

  auto* command = new QLineEdit(page);
  command->setObjectName(QStringLiteral(u"命令框"));
  command->setGeometry(8, 384, 540, 28);
  const QString placeholder = FromBytes(kCommandPlaceholder);
  // The hint is real content here, not a QLineEdit placeholder, so reading the box returns it
  // until other text replaces it.
  command->setText(placeholder);
  auto colour_placeholder = [command, placeholder] {
    command->setStyleSheet(command->text() == placeholder ? QStringLiteral("color: gray;") : QString());
  };
  // The setText above ran before textChanged was connected, so the first colouring has to be done
  // by hand.
  colour_placeholder();
  QObject::connect(command, &QLineEdit::textChanged, command, colour_placeholder);
  // The watcher passes focus events on, so the box still handles its own focus change.
  OnFocusIn(command, [&app] { app.Server().OnCommandBoxFocus(); });
  QObject::connect(command, &QLineEdit::returnPressed, command, [&app] { app.Server().OnCommandBoxKey(13); });

  auto* send = Button(page, u"发送", u"发送", QRect(556, 384, 84, 28));
  QObject::connect(send, &QPushButton::clicked, send, [&app] { app.Server().SendFromCommandBox(); });

  auto* start = Button(page, u"开服", u"开启服务器", QRect(8, 418, 120, 32));
  auto* stop = Button(page, u"关服", u"关闭服务器", QRect(136, 418, 120, 32));
  auto* kill = Button(page, u"强关", u"强制关闭", QRect(264, 418, 120, 32));
  // Matches the status line's initial text, server closed: at first there is nothing to stop or
  // kill.
  stop->setEnabled(false);
  kill->setEnabled(false);
  QObject::connect(start, &QPushButton::clicked, start, [&app] { app.LaunchServer(); });
  QObject::connect(stop, &QPushButton::clicked, stop, [&app] { app.Server().Stop(); });
  QObject::connect(kill, &QPushButton::clicked, kill, [&app] { app.Server().ForceKill(); });
  return page;
}

}  // namespace vestrant::qt

/*
 * Builds a small fixed-size dialog from labels and one confirm button at set pixel positions, and
 * runs it modally until the user ends it.
 */
#include "gui/qt/about_window.h"

#include <QLabel>
#include <QPushButton>

namespace vestrant::qt {

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral(u"关于窗口"));
  setWindowTitle(QStringLiteral(u"关于程序"));
  setModal(true);
  setFixedSize(420, 220);

  auto* name = new QLabel(QStringLiteral(u"Vestrant 开服器 5.4"), this);
  name->setGeometry(24, 20, 372, 32);
  QFont big = name->font();
  big.setPointSize(15);
  name->setFont(big);

  auto* text = new QLabel(QStringLiteral(u"Minecraft（Java 版）服务器管理工具：启动与停止服务器、控制台、"
                                         u"计划任务、自动重启、内存警报、server.properties 编辑与在线玩家管理。"),
                          this);
  text->setGeometry(24, 60, 372, 90);
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  auto* ok = new QPushButton(QStringLiteral(u"确定"), this);
  ok->setObjectName(QStringLiteral(u"关于确定"));
  ok->setGeometry(296, 168, 100, 32);
  // Enter presses the button as well; accept() is what ends the exec() loop in Show.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void AboutWindow::Show(QWidget* parent) {
  // On the stack, so the dialog and its child widgets are gone when exec() has returned.
  AboutWindow window(parent);
  window.exec();
}

}  // namespace vestrant::qt

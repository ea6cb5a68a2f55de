/*
 * Builds the start page: a large text area and two coloured labels that serve as buttons, one for
 * the automatic check and one for the about window.
 */
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

#include "app/application.h"
#include "gui/qt/about_window.h"
#include "gui/qt/pages/pages.h"
#include "gui/qt/qt_ui.h"
#include "gui/qt/pages/widgets.h"

namespace vestrant::qt {

QWidget* BuildHomePage(PageContext& ctx) {
  Application& app = ctx.app;
  auto* page = new QWidget();

  auto* display = new QLabel(FromBytes("       欢迎使用！Vestrant开服器！"), page);
  display->setObjectName(QStringLiteral(u"显示"));
  display->setGeometry(24, 24, 750, 300);
  display->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  display->setWordWrap(true);
  // Keeps text that looks like markup from being rendered as rich text.
  display->setTextFormat(Qt::PlainText);
  QFont big = display->font();
  big.setPointSize(15);
  display->setFont(big);

  auto* run = new QLabel(QStringLiteral(u"运行"), page);
  run->setObjectName(QStringLiteral(u"运行标签"));
  run->setGeometry(24, 350, 160, 56);
  run->setAlignment(Qt::AlignCenter);
  run->setCursor(Qt::PointingHandCursor);
  run->setStyleSheet(QStringLiteral("background-color: rgb(2, 158, 229); color: white; font-size: 22px;"));
  // A QLabel has no clicked signal, so an event filter reacts to the press itself, not to the
  // release.
  OnLeftPress(run, [&app] { app.GetStartup().RunAutoCheck(); });

  auto* about = new QLabel(QStringLiteral(u"关于程序"), page);
  about->setObjectName(QStringLiteral(u"关于"));
  about->setGeometry(614, 350, 160, 56);
  about->setAlignment(Qt::AlignCenter);
  about->setCursor(Qt::PointingHandCursor);
  about->setStyleSheet(QStringLiteral("background-color: rgb(2, 158, 229); color: white; font-size: 22px;"));
  // window() is asked at the press: while the page is being built it has no parent, and the answer
  // would be the page itself.
  OnLeftPress(about, [about] { AboutWindow::Show(about->window()); });
  return page;
}

}  // namespace vestrant::qt

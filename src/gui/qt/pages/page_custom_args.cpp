/*
 * Builds the page for a custom launch command: a multi-line box, initially empty, and buttons
 * whose work is done by GetSettingsPage().
 */
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/application.h"
#include "gui/qt/pages/pages.h"
#include "gui/qt/pages/widgets.h"

namespace vestrant::qt {

QWidget* BuildCustomArgsPage(PageContext& ctx) {
  Application& app = ctx.app;
  auto* page = new QWidget();

  auto* title = new QLabel(QStringLiteral(u"自定义启动参数（不为空时开服器将直接使用此参数启动服务器）"), page);
  title->setGeometry(8, 4, 780, 22);

  auto* args = new QPlainTextEdit(page);
  args->setObjectName(QStringLiteral(u"参数"));
  args->setGeometry(8, 28, 782, 348);

  auto* confirm = Button(page, u"按钮15", u"确定", QRect(8, 388, 120, 32));
  // Capturing app by reference binds to the Application itself, not to the local name, so the
  // lambda outlasts this function but needs the Application to outlive the button.
  QObject::connect(confirm, &QPushButton::clicked, confirm, [&app] { app.GetSettingsPage().ConfirmArguments(); });
  auto* reset = Button(page, u"按钮18", u"初始化", QRect(136, 388, 120, 32));
  QObject::connect(reset, &QPushButton::clicked, reset, [&app] { app.GetSettingsPage().ResetArguments(); });
  auto* back = Button(page, u"按钮16", u"返回", QRect(264, 388, 120, 32));
  QObject::connect(back, &QPushButton::clicked, back, [&app] { app.GetSettingsPage().Back(); });
  return page;
}

}  // namespace vestrant::qt

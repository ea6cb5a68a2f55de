/*
 * Builds the download page: a list, empty at first, whose clicks are handed to Resources() as row
 * numbers.
 */
#include <QLabel>
#include <QListWidget>

#include "app/application.h"
#include "extras/resource_page.h"
#include "gui/qt/pages/pages.h"
#include "gui/qt/qt_ui.h"

namespace vestrant::qt {

QWidget* BuildResourcesPage(PageContext& ctx) {
  Application& app = ctx.app;
  auto* page = new QWidget();
  auto* title = new QLabel(QStringLiteral(u"资源下载"), page);
  title->setGeometry(16, 12, 400, 24);
  QFont heading = title->font();
  heading.setPointSize(12);
  title->setFont(heading);

  auto* hint = new QLabel(QStringLiteral(u"点击一项，用浏览器打开它的网址。"), page);
  hint->setGeometry(16, 40, 600, 22);

  // Filled by the core once the window is built.
  auto* links = new QListWidget(page);
  links->setObjectName(FromBytes(resources::kList));
  links->setGeometry(16, 68, 766, 360);
  links->setCursor(Qt::PointingHandCursor);
  // The core gets just the row number, not the text or an address, so the list's order must match
  // the order in which the core keeps its links.
  QObject::connect(links, &QListWidget::itemClicked, page,
                   [&app, links](QListWidgetItem* item) { app.Resources().OnLinkClicked(links->row(item)); });
  return page;
}

}  // namespace vestrant::qt

#include <QLabel>

#include "gui/qt/pages/pages.h"

namespace vestrant::qt {

QWidget* BuildMonitorPage(PageContext& /*ctx*/) {
  auto* page = new QWidget();
  auto* title = new QLabel(QStringLiteral(u"监控控制"), page);
  title->setGeometry(16, 12, 400, 24);
  return page;
}

}  // namespace vestrant::qt

#include <QLabel>

#include "gui/qt/pages/pages.h"

namespace vestrant::qt {

QWidget* BuildTaskEditorPage(PageContext& /*ctx*/) {
  auto* page = new QWidget();
  auto* title = new QLabel(QStringLiteral(u"新建计划任务界面"), page);
  title->setGeometry(16, 12, 400, 24);
  return page;
}

}  // namespace vestrant::qt

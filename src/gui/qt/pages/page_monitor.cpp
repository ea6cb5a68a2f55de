/*
 * Builds the monitor page: three large figures, showing their initial captions at first, and a
 * button that asks Monitor() for a refresh in the background.
 */
#include <QLabel>
#include <QPushButton>

#include "app/application.h"
#include "gui/qt/pages/pages.h"
#include "gui/qt/qt_ui.h"
#include "tools/monitor_panel.h"

namespace vestrant::qt {

QWidget* BuildMonitorPage(PageContext& ctx) {
  Application& app = ctx.app;
  auto* page = new QWidget();
  auto* title = new QLabel(QStringLiteral(u"监控控制"), page);
  title->setGeometry(16, 12, 400, 24);
  QFont heading = title->font();
  heading.setPointSize(12);
  title->setFont(heading);

  struct Figure {
    std::string_view name;
    std::string_view caption;
  };
  const Figure figures[] = {{monitor::kMemoryLabel, monitor::kMemoryInitial},
                            {monitor::kVirtualLabel, monitor::kVirtualInitial},
                            {monitor::kLatencyLabel, monitor::kLatencyInitial}};
  int top = 64;
  // The rows get tops 64, 120 and 176. The loop leaves top at 232, so the button below lands at
  // 248 and moves down by itself when a figure is added.
  for (const Figure& f : figures) {
    auto* label = new QLabel(FromBytes(f.caption), page);
    // The name identifies the figure; its caption is only the starting text.
    label->setObjectName(FromBytes(f.name));
    label->setGeometry(40, top, 500, 36);
    QFont big = label->font();
    big.setPointSize(14);
    label->setFont(big);
    top += 56;
  }

  auto* refresh = new QPushButton(QStringLiteral(u"立刻刷新"), page);
  refresh->setObjectName(FromBytes(monitor::kRefreshButton));
  refresh->setGeometry(40, top + 16, 140, 36);
  QObject::connect(refresh, &QPushButton::clicked, page, [&app] { app.Monitor().RefreshInBackground(); });
  return page;
}

}  // namespace vestrant::qt

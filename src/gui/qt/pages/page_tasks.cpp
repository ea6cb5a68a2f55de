/*
 * Builds the page that lists the scheduled tasks, with buttons to create a task and to refresh the
 * list. A tree widget without nesting serves as the table, its columns taken from tasks::kColumns.
 * Its subclass turns mouse and context-menu events into two callbacks, which lead to Tasks() just
 * as the buttons do.
 */
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <functional>

#include "app/application.h"
#include "gui/qt/pages/pages.h"
#include "gui/qt/qt_ui.h"
#include "tasks/scheduled_tasks.h"

namespace vestrant::qt {

namespace {
// The list view of the tasks: reports left presses and right clicks.
class TaskListView : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;
  // Both callbacks may stay empty; the handlers test them before calling.
  std::function<void()> on_left_press;
  std::function<void()> on_context_menu;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    QTreeWidget::mousePressEvent(event);  // selects the row under the mouse first
    // Runs for presses on empty space too, so the callback cannot assume that a row was hit.
    if (event->button() == Qt::LeftButton && on_left_press) on_left_press();
  }
  // The base handler is left out, and accepting the event keeps it from travelling on to the
  // parent widget.
  void contextMenuEvent(QContextMenuEvent* event) override {
    if (on_context_menu) on_context_menu();
    event->accept();
  }
};
}  // namespace

QWidget* BuildTasksPage(PageContext& ctx) {
  auto* page = new QWidget();
  auto* title = new QLabel(QStringLiteral(u"计划任务"), page);
  title->setGeometry(16, 10, 400, 24);
  QFont big = title->font();
  big.setPointSize(12);
  title->setFont(big);

  auto* list = new TaskListView(page);
  list->setObjectName(FromBytes(tasks::kListView));
  list->setGeometry(12, 44, 774, 340);
  // The rows have no children, so the space for expand arrows is dropped.
  list->setRootIsDecorated(false);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QStringList headers;
  for (const tasks::Column& column : tasks::kColumns) headers << FromBytes(column.header);
  list->setHeaderLabels(headers);
  // Otherwise the last column would fill the remaining space and ignore its width from the table.
  list->header()->setStretchLastSection(false);
  // Has to follow setHeaderLabels, which creates the columns whose widths are set here.
  for (int i = 0; i < static_cast<int>(std::size(tasks::kColumns)); ++i) {
    list->setColumnWidth(i, tasks::kColumns[i].width);
  }

  auto* add = new QPushButton(QStringLiteral(u"新建计划任务"), page);
  add->setObjectName(FromBytes(tasks::kNewTaskButton));
  add->setGeometry(12, 396, 150, 34);
  auto* refresh = new QPushButton(QStringLiteral(u"刷新"), page);
  refresh->setObjectName(FromBytes(tasks::kRefreshButton));
  refresh->setGeometry(178, 396, 100, 34);
  auto* hint = new QLabel(QStringLiteral(u"右键点击列表可删除任务。"), page);
  hint->setGeometry(294, 402, 300, 22);

  Application& app = ctx.app;
  list->on_left_press = [&app] { app.Tasks().OnListLeftPress(); };
  list->on_context_menu = [&app] { app.Tasks().OnListRightClick(); };
  QObject::connect(add, &QPushButton::clicked, page, [&app] { app.Tasks().Editor().OpenNew(); });
  QObject::connect(refresh, &QPushButton::clicked, page, [&app] { app.Tasks().Store().RefreshTaskList(); });
  return page;
}

}  // namespace vestrant::qt

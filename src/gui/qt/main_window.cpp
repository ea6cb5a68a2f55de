#include "gui/qt/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include "app/window_description.h"
#include "gui/qt/widget_builder.h"

namespace vestrant::qt {

void QtPoster::Post(std::function<void()> task) {
  QMetaObject::invokeMethod(context_, std::move(task), Qt::QueuedConnection);
}

MainWindow::MainWindow(const std::string& run_dir, QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint) {
  ui_ = std::make_unique<QtUi>(this);
  poster_ = std::make_unique<QtPoster>(this);
  // The core's calls go through the deferred pages: a page is made when it
  // is first shown, or when a control only a made page can answer for is asked.
  deferred_ = std::make_unique<DeferredPages>(*ui_, [this](ControlId page) {
    if (QWidget* w = ui_->Find(page)) builder_->BuildChildren(page, w);
  });
  app_ = std::make_unique<Application>(RunDir(run_dir), *deferred_, *poster_, SystemClock());
  spec_ = DescribeWindow(app_.get());
  deferred_->Describe(spec_);

  const ControlSpec& self = *spec_.Find(kMainWindow);
  setObjectName(FromBytes(kMainWindow.name));
  setWindowTitle(FromBytes(self.caption));
  setGeometry(self.rect.x, self.rect.y, self.rect.w, self.rect.h);
  setFixedSize(self.rect.w, self.rect.h);
  setMouseTracking(true);

  builder_ = std::make_shared<WidgetBuilder>(
      spec_, *ui_, [this] { StartDrag(); }, deferred_.get());
  ui_->SetDescription(&spec_,
                      [builder = builder_](ControlId id, QWidget* widget) { builder->BuildChildren(id, widget); });
  builder_->BuildChildren(kMainWindow, this);
  BindTimers();
  // A quit asked of the application (by the session, or any other part of
  // Qt) would skip the exit and leave the server unsaved.
  if (QCoreApplication* qapp = QCoreApplication::instance()) qapp->installEventFilter(this);
  app_->OnCreated();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
    app_->GetShell().OnQuitRequest();
    return true;  // the exit ends the process once the server is down
  }
  return QWidget::eventFilter(watched, event);
}

MainWindow::~MainWindow() = default;

QTabWidget* MainWindow::Pages() const { return qobject_cast<QTabWidget*>(ui_->Find(kPages)); }

void MainWindow::BindTimers() {
  for (TickTimer* timer : spec_.timers) {
    auto* q = new QTimer(this);
    q->setObjectName(FromBytes(timer->Name()));
    connect(q, &QTimer::timeout, this, [timer] { timer->Tick(); });
    timer->SetIntervalListener([q](int ms) {
      if (ms > 0) {
        q->start(ms);
      } else {
        q->stop();
      }
    });
    if (timer->Interval() > 0) q->start(timer->Interval());
  }
}

void MainWindow::StartDrag() {
  if (QWindow* handle = windowHandle()) handle->startSystemMove();
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
  if (const ControlSpec* self = spec_.Find(kMainWindow); self && self->on.hover) self->on.hover();
  QWidget::mouseMoveEvent(event);
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) StartDrag();
  QWidget::mousePressEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (const ControlSpec* self = spec_.Find(kMainWindow); self && self->on.close) self->on.close();
}

void MainWindow::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (first_paint_hook_) {
    auto hook = std::move(first_paint_hook_);
    first_paint_hook_ = nullptr;
    hook();
  }
}

}  // namespace vestrant::qt

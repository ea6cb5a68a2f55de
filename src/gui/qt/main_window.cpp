#include "gui/qt/main_window.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>
#include <QTimer>
#include <QWindow>

#include "gui/qt/pages/pages.h"

namespace vestrant::qt {

void QtPoster::Post(std::function<void()> task) {
  QMetaObject::invokeMethod(context_, std::move(task), Qt::QueuedConnection);
}

NavLabel::NavLabel(const QString& name, const QString& caption, QWidget* parent) : QLabel(caption, parent) {
  setObjectName(name);
  setMouseTracking(true);
  setAlignment(Qt::AlignCenter);
  setCursor(Qt::PointingHandCursor);
  QFont f = font();
  f.setPointSize(12);
  setFont(f);
}

void NavLabel::mouseMoveEvent(QMouseEvent* event) {
  emit hovered();
  QLabel::mouseMoveEvent(event);
}

void NavLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit pressed();
  QLabel::mousePressEvent(event);
}

namespace {
struct NavPlacement {
  const char16_t* name;
  const char16_t* caption;
  int top;
};
constexpr NavPlacement kNavPlacements[] = {
    {u"首页", u"首页", 47},         {u"控制台", u"控制台", 86},     {u"操作控制", u"监控控制", 126},
    {u"文件配置", u"文件配置", 163}, {u"系统设置", u"系统设置", 203}, {u"资源下载", u"资源下载", 243},
    {u"计划任务z", u"计划任务", 283}, {u"意见反馈", u"意见反馈", 321},
};
}  // namespace

MainWindow::MainWindow(const std::string& run_dir, QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint) {
  setObjectName(FromBytes(kMainWindow));
  setWindowTitle(QStringLiteral("Vestrant"));
  setGeometry(50, 50, 1002, 520);
  setFixedSize(1002, 520);
  setMouseTracking(true);

  ui_ = std::make_unique<QtUi>(this);
  poster_ = std::make_unique<QtPoster>(this);
  app_ = std::make_unique<Application>(RunDir(run_dir), *ui_, *poster_, SystemClock());

  BuildShell();
  BuildPages();
  BindTimers();
  app_->OnCreated();
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildShell() {
  background_ = new QLabel(this);
  background_->setObjectName(QStringLiteral(u"背景标签"));
  background_->setGeometry(0, 0, width(), height());
  background_->setStyleSheet(QStringLiteral("background-color: rgb(236, 242, 247);"));
  background_->setMouseTracking(true);
  background_->installEventFilter(this);

  auto* side = new QLabel(this);
  side->setObjectName(QStringLiteral("sideBar"));
  side->setGeometry(0, 40, 203, 480);
  side->setStyleSheet(QStringLiteral("background-color: white;"));
  side->setAttribute(Qt::WA_TransparentForMouseEvents);

  title_ = new QLabel(QStringLiteral(u"  Vestrant 开服器 5.4"), this);
  title_->setObjectName(QStringLiteral(u"标题001"));
  title_->setGeometry(0, 0, 1002, 40);
  title_->setStyleSheet(QStringLiteral("background-color: rgb(2, 158, 229); color: white; font-size: 16px;"));
  title_->setMouseTracking(true);
  title_->installEventFilter(this);

  auto* close = new QLabel(QStringLiteral(u"×"), this);
  close->setObjectName(QStringLiteral(u"透明标签1"));
  close->setGeometry(960, 8, 32, 24);
  close->setAlignment(Qt::AlignCenter);
  close->setStyleSheet(QStringLiteral("color: white; font-size: 20px;"));
  close->setCursor(Qt::PointingHandCursor);
  close->installEventFilter(this);

  for (const NavPlacement& p : kNavPlacements) {
    auto* label = new NavLabel(QString::fromUtf16(p.name), QString::fromUtf16(p.caption), this);
    label->setGeometry(4, p.top, 198, 40);
    label->setStyleSheet(QStringLiteral("background-color: white;"));
    const std::string name = ToBytes(label->objectName());
    connect(label, &NavLabel::hovered, this, [this, name] { app_->GetShell().OnNavHover(name); });
    connect(label, &NavLabel::pressed, this, [this, name] { app_->GetShell().OnNavClick(name); });
  }

  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral(u"主要"));
  pages_->setGeometry(203, 44, 798, 456);
  pages_->tabBar()->hide();
  pages_->setDocumentMode(true);
}

void MainWindow::BuildPages() {
  PageContext ctx{*app_, *this};
  for (const PageEntry& entry : AllPages()) {
    QWidget* page = entry.build(ctx);
    page->setObjectName(QString::fromUtf16(entry.object_name));
    pages_->addTab(page, QString::fromUtf16(entry.object_name));
  }
}

void MainWindow::BindTimers() {
  for (TickTimer* timer : app_->Timers()) {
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

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  const bool surface = watched == background_ || watched == title_;
  if (surface && event->type() == QEvent::MouseMove) {
    app_->GetShell().OnSurfaceMouseMove();
  } else if (event->type() == QEvent::MouseButtonPress &&
             static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (surface) {
      StartDrag();
      return true;
    }
    if (watched->objectName() == QStringLiteral(u"透明标签1")) {
      app_->GetShell().OnCloseControl();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
  app_->GetShell().OnSurfaceMouseMove();
  QWidget::mouseMoveEvent(event);
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) StartDrag();
  QWidget::mousePressEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  app_->GetShell().OnCloseQuery();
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

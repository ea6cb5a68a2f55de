#pragma once
// The borderless main window, built from the window description. It draws
// and forwards; the rules are the core's.
#include <QTabWidget>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/application.h"
#include "base/deferred_pages.h"
#include "base/window_spec.h"
#include "gui/qt/qt_ui.h"

namespace vestrant::qt {

class WidgetBuilder;

// Runs posted closures on the GUI thread, in order; dropped once the window is gone.
class QtPoster final : public Poster {
 public:
  explicit QtPoster(QObject* context) : context_(context) {}
  void Post(std::function<void()> task) override;

 private:
  QObject* context_;
};

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  explicit MainWindow(const std::string& run_dir, QWidget* parent = nullptr);
  ~MainWindow() override;

  Application& App() { return *app_; }
  QtUi& GetUi() { return *ui_; }
  // The pages made when first needed; the core's calls go through it.
  DeferredPages& Deferred() { return *deferred_; }
  QTabWidget* Pages() const;
  // Called once, at the first paint (for start-up measurements).
  void SetFirstPaintHook(std::function<void()> hook) { first_paint_hook_ = std::move(hook); }

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  // A request to quit the application goes through the core's exit.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BindTimers();
  void StartDrag();

  std::unique_ptr<QtUi> ui_;
  std::unique_ptr<DeferredPages> deferred_;
  std::unique_ptr<QtPoster> poster_;
  std::unique_ptr<Application> app_;
  WindowSpec spec_;
  std::shared_ptr<WidgetBuilder> builder_;
  std::function<void()> first_paint_hook_;
};

}  // namespace vestrant::qt

#pragma once
// The borderless main window: navigation labels on the left, the page
// control "主要" on the right. It draws and forwards; the rules are the core's.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "gui/windows/win_ui.h"

namespace vestrant::win {

class MainWindow {
 public:
  explicit MainWindow(const std::string& run_dir);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND Handle() const { return hwnd_; }
  Application& App() { return *app_; }
  Controls& GetControls() { return controls_; }
  void Show();
  // Called once, at the first paint (for start-up measurements).
  void SetFirstPaintHook(std::function<void()> hook) { first_paint_hook_ = std::move(hook); }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  void BuildShell();
  void BuildPages();
  void BindTimers();
  void StartDrag();

  Controls controls_;
  WinPoster poster_;
  HWND hwnd_ = nullptr;
  HWND pages_ = nullptr;
  std::unique_ptr<WinUi> ui_;
  std::unique_ptr<Application> app_;
  std::vector<TickTimer*> timers_;  // timer id = index + 1
  std::function<void()> first_paint_hook_;
};

}  // namespace vestrant::win

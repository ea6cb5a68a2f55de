#pragma once
// The borderless main window, built from the window description: it draws
// and forwards; the rules are the core's.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "base/deferred_pages.h"
#include "base/window_spec.h"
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
  void Show();
  // Called once, at the first paint (for start-up measurements).
  void SetFirstPaintHook(std::function<void()> hook) { first_paint_hook_ = std::move(hook); }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  // The description's top-level window without a parent takes this window.
  void BuildFromDescription();
  void BuildNextPage();
  void BindTimers();

  Controls controls_;
  WinPoster poster_;
  HWND hwnd_ = nullptr;
  std::unique_ptr<WinUi> ui_;
  std::unique_ptr<DeferredPages> deferred_;
  std::unique_ptr<Application> app_;
  WindowSpec spec_;
  const Control* self_ = nullptr;  // this window's entry, once described
  std::function<void()> first_paint_hook_;
  bool rest_posted_ = false;
};

}  // namespace vestrant::win

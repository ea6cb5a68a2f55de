#include "gui/windows/main_window.h"

#include "base/clock.h"
#include "gui/windows/pages.h"
#include "gui/windows/widgets.h"

namespace vestrant::win {

namespace {
constexpr char kMainClass[] = "VestrantMainWindow";
constexpr int kWidth = 1002;
constexpr int kHeight = 520;

struct NavPlacement {
  const char* name;
  const char* caption;
  int top;
};
constexpr NavPlacement kNavPlacements[] = {
    {"首页", "首页", 47},         {"控制台", "控制台", 86},     {"操作控制", "监控控制", 126},
    {"文件配置", "文件配置", 163}, {"系统设置", "系统设置", 203}, {"资源下载", "资源下载", 243},
    {"计划任务z", "计划任务", 283}, {"意见反馈", "意见反馈", 321},
};
}  // namespace

MainWindow::MainWindow(const std::string& run_dir) {
  RegisterWindowClasses();
  SetActiveControls(&controls_);
  HINSTANCE instance = ::GetModuleHandleA(nullptr);
  WNDCLASSA wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hIcon = ::LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
  wc.hbrBackground = ::CreateSolidBrush(kPageColour);
  wc.lpszClassName = kMainClass;
  ::RegisterClassA(&wc);

  // Layered from the start: the fade sets its opacity before it is shown.
  hwnd_ = ::CreateWindowExA(WS_EX_LAYERED | WS_EX_APPWINDOW | WS_EX_CONTROLPARENT, kMainClass, "Vestrant 开服器 5.4",
                            WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX, 50, 50, kWidth, kHeight,
                            nullptr, nullptr, instance, this);
  controls_.Add(kMainWindow, hwnd_, Kind::kWindow, 0);
  poster_.SetWindow(hwnd_);
  ui_ = std::make_unique<WinUi>(controls_, hwnd_);
  app_ = std::make_unique<Application>(RunDir(run_dir), *ui_, poster_, SystemClock());

  BuildShell();
  BuildPages();
  BindTimers();
  app_->OnCreated();
}

MainWindow::~MainWindow() {
  for (std::size_t i = 0; i < timers_.size(); ++i) timers_[i]->SetIntervalListener(nullptr);
  app_.reset();
  if (hwnd_) {
    ::SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
    ::DestroyWindow(hwnd_);
  }
  SetActiveControls(nullptr);
}

void MainWindow::Show() {
  ::ShowWindow(hwnd_, SW_SHOW);
  ::UpdateWindow(hwnd_);
}

void MainWindow::BuildShell() {
  Shell& shell = app_->GetShell();
  Controls& c = controls_;

  HWND title = MakeLabel(c, hwnd_, "标题001", "  Vestrant 开服器 5.4", 0, 0, kWidth, 40, Font::kTitle);
  c.SetFill(Get(c, title), RGB(2, 158, 229));
  c.SetTextColour(Get(c, title), RGB(255, 255, 255));
  Get(c, title).label_format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
  Get(c, title).on_hover = [&shell] { shell.OnSurfaceMouseMove(); };
  Get(c, title).on_click = [this] { StartDrag(); };

  HWND close = MakeLabel(c, hwnd_, "透明标签1", "×", 960, 8, 32, 24, Font::kLarge);
  c.SetFill(Get(c, close), RGB(2, 158, 229));
  c.SetTextColour(Get(c, close), RGB(255, 255, 255));
  Get(c, close).hand_cursor = true;
  Get(c, close).on_click = [&shell] { shell.OnCloseControl(); };
  // The close control sits on the title: it must be above it.
  ::SetWindowPos(close, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  HWND side = MakeLabel(c, hwnd_, "sideBar", "", 0, 40, 203, 480);
  c.SetFill(Get(c, side), RGB(255, 255, 255));

  for (const NavPlacement& p : kNavPlacements) {
    HWND label = MakeLabel(c, hwnd_, p.name, p.caption, 4, p.top, 198, 40, Font::kNav);
    Control& nav = Get(c, label);
    c.SetFill(nav, RGB(255, 255, 255));
    nav.hand_cursor = true;
    const std::string name = p.name;
    nav.on_hover = [&shell, name] { shell.OnNavHover(name); };
    nav.on_click = [&shell, name] { shell.OnNavClick(name); };
    ::SetWindowPos(label, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  ::SetWindowPos(side, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  pages_ = MakePanel(c, hwnd_, kTabs, 203, 44, 798, 456, true);
  Get(c, pages_).kind = Kind::kPages;

  // Under everything else: the window's own background.
  HWND background = MakeLabel(c, hwnd_, "背景标签", "", 0, 0, kWidth, kHeight);
  c.SetFill(Get(c, background), kPageColour);
  Get(c, background).on_hover = [&shell] { shell.OnSurfaceMouseMove(); };
  Get(c, background).on_click = [this] { StartDrag(); };
  ::SetWindowPos(background, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void MainWindow::BuildPages() {
  PageContext ctx{*app_, controls_, hwnd_};
  Control& pages = Get(controls_, pages_);
  int count = 0;
  const PageEntry* entries = AllPages(&count);
  for (int i = 0; i < count; ++i) {
    HWND page = MakePanel(controls_, pages_, entries[i].object_name, 0, 0, 798, 456, i == 0);
    pages.pages.push_back(page);
    entries[i].build(ctx, page);
    SendGroupsToBottom(controls_, page);
  }
  pages.current_page = 0;
}

void MainWindow::BindTimers() {
  timers_ = app_->Timers();
  for (std::size_t i = 0; i < timers_.size(); ++i) {
    TickTimer* timer = timers_[i];
    const UINT_PTR id = i + 1;
    HWND hwnd = hwnd_;
    timer->SetIntervalListener([hwnd, id](int ms) {
      if (ms > 0) {
        ::SetTimer(hwnd, id, static_cast<UINT>(ms), nullptr);
      } else {
        ::KillTimer(hwnd, id);
      }
    });
    if (timer->Interval() > 0) ::SetTimer(hwnd_, id, static_cast<UINT>(timer->Interval()), nullptr);
  }
}

void MainWindow::StartDrag() {
  // The system moves the borderless window as if its title bar were pressed.
  ::ReleaseCapture();
  ::SendMessageA(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

LRESULT CALLBACK MainWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lp);
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<MainWindow*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (self && self->hwnd_ == hwnd) return self->Handle(msg, wp, lp);
  if (msg == WinPoster::kMessage) {
    WinPoster::Run(lp);
    return 0;
  }
  return ::DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT MainWindow::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  if (DispatchChildMessage(hwnd_, msg, wp, lp, &result)) return result;
  switch (msg) {
    case WinPoster::kMessage:
      WinPoster::Run(lp);
      return 0;
    case WM_TIMER: {
      const std::size_t index = static_cast<std::size_t>(wp) - 1;
      if (index < timers_.size()) timers_[index]->Tick();
      return 0;
    }
    case WM_MOUSEMOVE:
      app_->GetShell().OnSurfaceMouseMove();
      return 0;
    case WM_LBUTTONDOWN:
      StartDrag();
      return 0;
    case WM_CLOSE:
      // The query is never answered yes: a confirmed exit ends the process inside.
      app_->GetShell().OnCloseQuery();
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      ::BeginPaint(hwnd_, &ps);
      ::EndPaint(hwnd_, &ps);
      if (first_paint_hook_) {
        auto hook = std::move(first_paint_hook_);
        first_paint_hook_ = nullptr;
        hook();
      }
      return 0;
    }
    case WM_DESTROY:
      return 0;
    default:
      return ::DefWindowProcA(hwnd_, msg, wp, lp);
  }
}

}  // namespace vestrant::win

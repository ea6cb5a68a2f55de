#include "gui/windows/main_window.h"

#include "app/window_description.h"
#include "base/clock.h"
#include "gui/windows/widgets.h"
#include "gui/windows/window_builder.h"

namespace vestrant::win {

namespace {
constexpr char kMainClass[] = "VestrantMainWindow";
}  // namespace

MainWindow::MainWindow(const std::string& run_dir) {
  RegisterWindowClasses();
  SetActiveControls(&controls_);
  HINSTANCE instance = ::GetModuleHandleA(nullptr);
  WNDCLASSA wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  // The icon of the resources (vestrant.rc).
  wc.hIcon = ::LoadIconA(instance, MAKEINTRESOURCEA(1));
  if (!wc.hIcon) wc.hIcon = ::LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
  wc.hbrBackground = ::CreateSolidBrush(kPageColour);
  wc.lpszClassName = kMainClass;
  ::RegisterClassA(&wc);

  // Made before the core, so that what it posts has a window to go to; its
  // place and title come with the description. Layered from the start: the
  // fade sets its opacity before it is shown.
  hwnd_ = ::CreateWindowExA(WS_EX_LAYERED | WS_EX_APPWINDOW | WS_EX_CONTROLPARENT, kMainClass, "",
                            WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0, nullptr, nullptr,
                            instance, this);
  // The layout and the fonts follow the DPI of the window's monitor.
  SetCurrentDpi(QueryDpi(hwnd_));
  if (HANDLE small = ::LoadImageA(instance, MAKEINTRESOURCEA(1), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                  ::GetSystemMetrics(SM_CYSMICON), 0)) {
    ::SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  }
  poster_.SetWindow(hwnd_);
  ui_ = std::make_unique<WinUi>(controls_);
  // The core's calls go through the deferred pages: a page is made before
  // it is shown, when a control only a made page can answer for is asked,
  // or soon after the first paint (BuildNextPage).
  deferred_ = std::make_unique<DeferredPages>(*ui_, [this](ControlId page) {
    if (Control* c = controls_.Find(page)) BuildChildren(spec_, controls_, page, c->hwnd);
  });
  app_ = std::make_unique<Application>(RunDir(run_dir), *deferred_, poster_, SystemClock());
  spec_ = DescribeWindow(app_.get());
  deferred_->Describe(spec_);
  BuildFromDescription();
  ui_->Attach(&spec_, hwnd_);
  BindTimers();
  app_->OnCreated();
}

MainWindow::~MainWindow() {
  for (TickTimer* timer : spec_.timers) timer->SetIntervalListener(nullptr);
  // No event may reach the core while it goes.
  SetActiveControls(nullptr);
  app_.reset();
  if (hwnd_) {
    ::SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
    ::DestroyWindow(hwnd_);
  }
}

void MainWindow::Show() {
  ::ShowWindow(hwnd_, SW_SHOW);
  ::UpdateWindow(hwnd_);
}

void MainWindow::BuildFromDescription() {
  const ControlSpec* window = nullptr;
  for (const ControlSpec& c : spec_.controls) {
    if (c.kind == ControlKind::kWindow && c.parent.name.empty()) {
      window = &c;
      break;
    }
  }
  if (!window) {
    ReportProgrammingError("the window description has no main window");
    return;
  }
  self_ = &controls_.Add(window->id, hwnd_, ControlKind::kWindow, window);
  ::SetWindowTextA(hwnd_, window->caption.c_str());
  // Where it is stays; how big it is follows the DPI.
  ::SetWindowPos(hwnd_, nullptr, window->rect.x, window->rect.y, Scaled(window->rect.w), Scaled(window->rect.h),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  // Only the page on show at start is made before the first paint.
  BuildChildren(spec_, controls_, window->id, hwnd_, deferred_.get());
}

void MainWindow::BuildNextPage() {
  // The rest, one page a message, once the window has shown: the window
  // answers between them, and every control exists soon after the start.
  const std::string page = deferred_->FirstDeferred();
  if (page.empty()) return;
  deferred_->MakePage(page);
  poster_.Post([this] { BuildNextPage(); });
}

void MainWindow::BindTimers() {
  for (std::size_t i = 0; i < spec_.timers.size(); ++i) {
    TickTimer* timer = spec_.timers[i];
    const UINT_PTR id = i + 1;  // timer id = index + 1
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
  const ControlEvents* on = self_ && ActiveControls() ? &self_->On() : nullptr;
  switch (msg) {
    case WinPoster::kMessage:
      WinPoster::Run(lp);
      return 0;
    case WM_TIMER: {
      const std::size_t index = static_cast<std::size_t>(wp) - 1;
      if (index < spec_.timers.size()) spec_.timers[index]->Tick();
      return 0;
    }
    case WM_MOUSEMOVE:
      if (on && on->hover) on->hover();
      return 0;
    case WM_LBUTTONDOWN:
      if (self_ && self_->DragSurface()) StartDrag(hwnd_);
      return 0;
    case WM_CLOSE:
      // The core decides; a confirmed exit ends the process inside.
      if (on && on->close) on->close();
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      ::BeginPaint(hwnd_, &ps);
      ::EndPaint(hwnd_, &ps);
      if (!rest_posted_) {
        rest_posted_ = true;
        poster_.Post([this] { BuildNextPage(); });
      }
      if (first_paint_hook_) {
        auto hook = std::move(first_paint_hook_);
        first_paint_hook_ = nullptr;
        hook();
      }
      return 0;
    }
    case WM_DPICHANGED: {
      // Moved to a monitor of another DPI, or its scale changed.
      ApplyDpi(controls_, HIWORD(wp));
      const auto* want = reinterpret_cast<const RECT*>(lp);
      ::SetWindowPos(hwnd_, nullptr, want->left, want->top, want->right - want->left, want->bottom - want->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      ::InvalidateRect(hwnd_, nullptr, TRUE);
      return 0;
    }
    case WM_DESTROY:
      return 0;
    default:
      return ::DefWindowProcA(hwnd_, msg, wp, lp);
  }
}

}  // namespace vestrant::win

#include "gui/windows/notice_window.h"

#include "gui/windows/widgets.h"

namespace vestrant::win {

namespace {
constexpr char kClass[] = "VestrantNotice";
constexpr UINT_PTR kCloseTimer = 1;
constexpr int kWidth = 300;
constexpr int kHeight = 90;
}  // namespace

LRESULT CALLBACK NoticeWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      if (wp == kCloseTimer) {
        ::KillTimer(hwnd, kCloseTimer);
        ::ShowWindow(hwnd, SW_HIDE);
      }
      return 0;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    default:
      return ::DefWindowProcA(hwnd, msg, wp, lp);
  }
}

NoticeWindow::NoticeWindow(Controls& controls) {
  HINSTANCE instance = ::GetModuleHandleA(nullptr);
  WNDCLASSA wc{};
  if (!::GetClassInfoA(instance, kClass, &wc)) {
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = ::CreateSolidBrush(ToColorRef(*style::kNotice.fill));
    wc.lpszClassName = kClass;
    ::RegisterClassA(&wc);
  }
  hwnd_ =
      ::CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClass, std::string(kProductName).c_str(),
                        WS_POPUP, 0, 0, Scaled(kWidth), Scaled(kHeight), nullptr, nullptr, instance, nullptr);
  controls.Add(kNoticeWindow, hwnd_, ControlKind::kWindow, nullptr);
  label_ = MakeOwnLabel(controls, hwnd_, kNoticeText, Rect{8, 8, kWidth - 16, kHeight - 16}, style::kNotice.font);
  Control* label = controls.FindHwnd(label_);
  controls.SetFill(*label, ToColorRef(*style::kNotice.fill));
  controls.SetTextColour(*label, ToColorRef(*style::kNotice.text));
  label->label_format = DT_CENTER | DT_VCENTER | DT_WORDBREAK;
}

NoticeWindow::~NoticeWindow() {
  if (hwnd_) ::DestroyWindow(hwnd_);
}

void NoticeWindow::ShowText(const std::string& text) {
  ::SetWindowTextA(label_, text.c_str());
  ::InvalidateRect(label_, nullptr, TRUE);
  RECT area{};
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  const int w = Scaled(kWidth), h = Scaled(kHeight);
  ::SetWindowPos(hwnd_, HWND_TOPMOST, area.right - w - Scaled(16), area.bottom - h - Scaled(16), w, h,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
  ::SetTimer(hwnd_, kCloseTimer, kShowMs, nullptr);
}

}  // namespace vestrant::win

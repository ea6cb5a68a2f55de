// The about window, opened as a modal dialog from the home page.
#include "gui/windows/pages.h"
#include "gui/windows/widgets.h"

namespace vestrant::win {

namespace {
constexpr char kAboutClass[] = "VestrantAbout";

// Child messages get the first chance to be handled, which is how the button's on_click runs.
// Closing destroys the window, and that ends the loop in ShowAboutWindow.
LRESULT CALLBACK AboutProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  if (DispatchChildMessage(hwnd, msg, wp, lp, &result)) return result;
  if (msg == WM_CLOSE) {
    ::DestroyWindow(hwnd);
    return 0;
  }
  return ::DefWindowProcA(hwnd, msg, wp, lp);
}
}  // namespace

// Runs its own message loop and returns only when the window is gone or the loop fails or meets
// WM_QUIT. The owner is disabled meanwhile, which makes the dialog modal.
void ShowAboutWindow(Controls& controls, HWND owner) {
  HINSTANCE instance = ::GetModuleHandleA(nullptr);
  WNDCLASSA wc{};
  // The class stays registered after the first call, so later calls skip this.
  if (!::GetClassInfoA(instance, kAboutClass, &wc)) {
    wc.lpfnWndProc = AboutProc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = ::CreateSolidBrush(kPageColour);
    wc.lpszClassName = kAboutClass;
    ::RegisterClassA(&wc);
  }
  // This is the client area, before borders and caption are added. The button ends at 396 by 200,
  // leaving margins of 24 and 20.
  RECT frame{0, 0, 420, 220};
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  ::AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
  RECT at{};
  ::GetWindowRect(owner, &at);
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  // Centred on the owner: an owner from 100 to 900 and a width of 440 give a left edge of 100 +
  // (800 - 440) / 2 = 280.
  HWND about = ::CreateWindowExA(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kAboutClass, "关于程序", style,
                                 at.left + (at.right - at.left - w) / 2, at.top + (at.bottom - at.top - h) / 2, w, h,
                                 owner, nullptr, instance, nullptr);
  if (!about) return;
  controls.Add("关于窗口", about, Kind::kWindow, 0);
  MakeStatic(controls, about, "", "Vestrant 开服器 5.4", 24, 20, 372, 32, Font::kBig);
  MakeStatic(controls, about, "",
             "Minecraft（Java 版）服务器管理工具：启动与停止服务器、控制台、"
             "计划任务、自动重启、内存警报、server.properties 编辑与在线玩家管理。",
             24, 60, 372, 90);
  HWND ok = MakeButton(controls, about, "关于确定", "确定", 296, 168, 100, 32);
  ::SetWindowLongA(ok, GWL_STYLE, ::GetWindowLongA(ok, GWL_STYLE) | BS_DEFPUSHBUTTON);
  Get(controls, ok).on_click = [about] { ::DestroyWindow(about); };

  ::EnableWindow(owner, FALSE);
  ::ShowWindow(about, SW_SHOW);
  ::SetFocus(ok);
  MSG msg{};
  while (::IsWindow(about)) {
    const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // This loop has taken WM_QUIT off the queue, so it is posted again with its exit code for
      // the outer loop.
      if (got == 0) ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!::IsDialogMessageA(about, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
  // The window and its children were added to `controls`, so their entries are dropped once the
  // windows are destroyed.
  controls.ForgetDead();
  ::EnableWindow(owner, TRUE);
  ::SetForegroundWindow(owner);
}

}  // namespace vestrant::win

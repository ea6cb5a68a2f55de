// The floor of the Windows start-up figures: a borderless Win32 window of
// the manager's size that paints one line of Chinese text. Prints
// "first-paint" on its first paint when VESTRANT_REPORT_FIRST_PAINT is set,
// as vestrant.exe does, so bench/startup.py measures both alike.
#include <windows.h>

#include <cstdlib>

namespace {

bool reported = false;

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd, &ps);
      static const wchar_t kText[] = L"Minecraft \u670d\u52a1\u5668\u63a7\u5236\u53f0";
      ::TextOutW(dc, 20, 20, kText, static_cast<int>(wcslen(kText)));
      ::EndPaint(hwnd, &ps);
      if (!reported && std::getenv("VESTRANT_REPORT_FIRST_PAINT")) {
        reported = true;
        DWORD written = 0;
        HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
        if (out && out != INVALID_HANDLE_VALUE) ::WriteFile(out, "first-paint\n", 12, &written, nullptr);
      }
      return 0;
    }
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace

int main() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"MinimalWindow";
  ::RegisterClassW(&wc);
  HWND hwnd = ::CreateWindowExW(0, wc.lpszClassName, L"Minimal", WS_POPUP | WS_VISIBLE, 50, 50, 1002, 520, nullptr,
                                nullptr, wc.hInstance, nullptr);
  if (!hwnd) return 1;
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return 0;
}

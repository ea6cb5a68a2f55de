// The manager's entry on Windows: the run directory, the main window, the
// message loop.
#include "gui/windows/main_window.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/fs.h"

namespace {
void ShowUsage() {
  ::MessageBoxA(nullptr,
                "vestrant [--run-dir DIR]\r\n  --run-dir DIR   use DIR instead of the executable's folder for every file",
                "Vestrant", MB_OK | MB_ICONINFORMATION);
}

// Reports the first paint on standard output, for start-up measurements.
void ReportFirstPaint() {
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (!out || out == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(out, "first-paint\n", 12, &written, nullptr);
  ::FlushFileBuffers(out);
}
}  // namespace

int main(int argc, char** argv) {
  std::string run_dir;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--run-dir") == 0 && i + 1 < argc) {
      run_dir = argv[++i];
    } else if (std::strcmp(argv[i], "--help") == 0) {
      ShowUsage();
      return 0;
    }
  }
  if (run_dir.empty()) run_dir = vestrant::platform::ExecutableDirectory();
  while (run_dir.size() > 3 && (run_dir.back() == '\\' || run_dir.back() == '/')) run_dir.pop_back();
  if (!vestrant::platform::IsDirectory(run_dir)) {
    const std::string text = "运行目录不存在：" + run_dir;
    ::MessageBoxA(nullptr, text.c_str(), "Vestrant", MB_OK | MB_ICONERROR);
    return 2;
  }

  vestrant::win::MainWindow window(run_dir);
  if (std::getenv("VESTRANT_REPORT_FIRST_PAINT")) window.SetFirstPaintHook(ReportFirstPaint);
  window.Show();

  MSG msg{};
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}

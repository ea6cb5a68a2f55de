// The manager's entry on Windows: the run directory, the main window, the
// message loop.
#include "gui/windows/main_window.h"

#include <cstdlib>
#include <string>

#include "app/start_options.h"
#include "gui/windows/window_builder.h"
#include "platform/fs.h"

namespace {
void ShowUsage() {
  ::MessageBoxA(nullptr, vestrant::kUsage, std::string(vestrant::kProductName).c_str(), MB_OK | MB_ICONINFORMATION);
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
  const vestrant::StartOptions options = vestrant::ParseStartOptions(argc, argv);
  if (options.show_usage) {
    ShowUsage();
    return 0;
  }
  std::string run_dir = options.run_dir;
  while (run_dir.size() > 3 && (run_dir.back() == '\\' || run_dir.back() == '/')) run_dir.pop_back();
  if (!vestrant::platform::IsDirectory(run_dir)) {
    const std::string text = vestrant::kRunDirMissing + run_dir;
    ::MessageBoxA(nullptr, text.c_str(), std::string(vestrant::kProductName).c_str(), MB_OK | MB_ICONERROR);
    return 2;
  }

  // One manager per run directory: a second would start a second server.
  std::string refusal;
  const auto lock = vestrant::LockRunDir(run_dir, refusal);
  if (!lock) {
    ::MessageBoxA(nullptr, refusal.c_str(), std::string(vestrant::kProductName).c_str(), MB_OK | MB_ICONERROR);
    return 3;
  }

  vestrant::win::MainWindow window(run_dir);
  if (std::getenv("VESTRANT_REPORT_FIRST_PAINT")) window.SetFirstPaintHook(ReportFirstPaint);
  window.Show();

  // The loop runs until the core's exit ends the process. A WM_QUIT (posted
  // by another program or by a dialog's loop) starts that exit: leaving the
  // loop here would leave the server unsaved.
  MSG msg{};
  for (;;) {
    const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got < 0) return 1;
    if (got == 0) {
      window.App().GetShell().OnQuitRequest();
      continue;
    }
    if (vestrant::win::IsModelessDialogMessage(msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}

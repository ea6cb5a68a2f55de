#pragma once
// The pages of "主要", in index order. Each builder makes its controls on the
// page window it is given and connects them to the core.
#include "gui/windows/win_ui.h"

namespace vestrant {
class Application;
}

namespace vestrant::win {

struct PageContext {
  Application& app;
  Controls& controls;
  HWND main_window;
};

using PageBuilder = void (*)(PageContext&, HWND page);

struct PageEntry {
  const char* object_name;
  PageBuilder build;
};

void BuildHomePage(PageContext& ctx, HWND page);        // 0
void BuildConsolePage(PageContext& ctx, HWND page);     // 1
void BuildPropertiesPage(PageContext& ctx, HWND page);  // 2
void BuildSettingsPage(PageContext& ctx, HWND page);    // 3
void BuildResourcesPage(PageContext& ctx, HWND page);   // 4
void BuildFeedbackPage(PageContext& ctx, HWND page);    // 5
void BuildMonitorPage(PageContext& ctx, HWND page);     // 6
void BuildTasksPage(PageContext& ctx, HWND page);       // 7
void BuildCustomArgsPage(PageContext& ctx, HWND page);  // 8
void BuildTaskEditorPage(PageContext& ctx, HWND page);  // 9

const PageEntry* AllPages(int* count);

// The modal about window; returns once the user has closed it.
void ShowAboutWindow(Controls& controls, HWND owner);

}  // namespace vestrant::win

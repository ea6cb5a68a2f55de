#pragma once
// The pages of "主要", in index order. Each page file builds its widgets and
// connects them to the core.
#include <QWidget>
#include <vector>

namespace vestrant {
class Application;
}

namespace vestrant::qt {

class MainWindow;

struct PageContext {
  Application& app;
  MainWindow& window;
};

using PageBuilder = QWidget* (*)(PageContext&);

struct PageEntry {
  const char16_t* object_name;
  PageBuilder build;
};

QWidget* BuildHomePage(PageContext& ctx);        // 0
QWidget* BuildConsolePage(PageContext& ctx);     // 1
QWidget* BuildPropertiesPage(PageContext& ctx);  // 2
QWidget* BuildSettingsPage(PageContext& ctx);    // 3
QWidget* BuildResourcesPage(PageContext& ctx);   // 4
QWidget* BuildFeedbackPage(PageContext& ctx);    // 5
QWidget* BuildMonitorPage(PageContext& ctx);     // 6
QWidget* BuildTasksPage(PageContext& ctx);       // 7
QWidget* BuildCustomArgsPage(PageContext& ctx);  // 8
QWidget* BuildTaskEditorPage(PageContext& ctx);  // 9

const std::vector<PageEntry>& AllPages();

}  // namespace vestrant::qt

/*
 * Holds the page table, built on the first call and shared afterwards. A page's position is its
 * index, so the order must match the numbers in pages.h.
 */
#include "gui/qt/pages/pages.h"

namespace vestrant::qt {

const std::vector<PageEntry>& AllPages() {
  static const std::vector<PageEntry> pages = {
      {u"首页页", BuildHomePage},          {u"控制台页", BuildConsolePage},
      {u"文件配置页", BuildPropertiesPage}, {u"系统设置页", BuildSettingsPage},
      {u"资源下载页", BuildResourcesPage},  {u"意见反馈页", BuildFeedbackPage},
      {u"监控控制页", BuildMonitorPage},    {u"计划任务页", BuildTasksPage},
      {u"自定义参数页", BuildCustomArgsPage}, {u"新建计划任务页", BuildTaskEditorPage},
  };
  return pages;
}

}  // namespace vestrant::qt

#pragma once
// The pages of "主要", in index order; the frame makes them, each feature
// fills its own.
#include "base/ui.h"

namespace vestrant {

inline constexpr ControlId kHomePage{"首页页"};
inline constexpr ControlId kConsolePage{"控制台页"};
inline constexpr ControlId kPropertiesPage{"文件配置页"};
inline constexpr ControlId kSettingsPage{"系统设置页"};
inline constexpr ControlId kResourcesPage{"资源下载页"};
inline constexpr ControlId kFeedbackPage{"意见反馈页"};
inline constexpr ControlId kMonitorPage{"监控控制页"};
inline constexpr ControlId kTasksPage{"计划任务页"};
inline constexpr ControlId kCustomArgsPage{"自定义参数页"};
inline constexpr ControlId kTaskEditorPage{"新建计划任务页"};

inline constexpr ControlId kAllPages[] = {kHomePage,       kConsolePage,   kPropertiesPage, kSettingsPage,
                                          kResourcesPage,  kFeedbackPage,  kMonitorPage,    kTasksPage,
                                          kCustomArgsPage, kTaskEditorPage};

// Where the home page's own content sits: before the about tile.
inline constexpr ControlId kHomeContentPlace{"首页内容"};

}  // namespace vestrant

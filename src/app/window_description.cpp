// Every control of the manager's window, page by page. Places are in pixels
// relative to the parent; a control's rules are in the class its events call.
#include "app/window_description.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>

#include "app/application.h"
#include "config/settings_controls.h"
#include "config/settings_page.h"
#include "extras/feedback_mail.h"
#include "extras/resource_page.h"
#include "players/player_list.h"
#include "properties/properties_page.h"
#include "server/console_output.h"
#include "server/console_page.h"
#include "server/server_control.h"
#include "tasks/scheduled_tasks.h"
#include "tasks/task_editor.h"
#include "tasks/task_list.h"
#include "tasks/task_store.h"
#include "extras/folder_shortcuts.h"
#include "tools/connection_window.h"
#include "tools/log_window.h"
#include "tools/monitor_charts.h"
#include "tools/monitor_panel.h"
#include "tools/process_sampler.h"

namespace vestrant {

namespace {

using K = ControlKind;
using R = StyleRole;

constexpr int kWindowWidth = 1002;
constexpr int kWindowHeight = 520;

// The pages of "主要", in index order.
constexpr ControlId kHomePage{"首页页"};
constexpr ControlId kConsolePage{"控制台页"};
constexpr ControlId kPropertiesPage{"文件配置页"};
constexpr ControlId kSettingsPage{"系统设置页"};
constexpr ControlId kResourcesPage{"资源下载页"};
constexpr ControlId kFeedbackPage{"意见反馈页"};
constexpr ControlId kMonitorPage{"监控控制页"};
constexpr ControlId kTasksPage{"计划任务页"};
constexpr ControlId kCustomArgsPage{"自定义参数页"};
constexpr ControlId kTaskEditorPage{"新建计划任务页"};

// Group boxes nobody addresses but their children.
constexpr ControlId kLaunchGroup{"开服设置组"};
constexpr ControlId kGuardGroup{"守护机制组"};
constexpr ControlId kPropertiesGroup{"分组框_服务器配置"};

std::vector<std::string> Strings(const auto& views) {
  std::vector<std::string> out;
  for (std::string_view v : views) out.emplace_back(v);
  return out;
}

class Builder {
 public:
  explicit Builder(WindowSpec& spec) : spec_(spec) {}

  ControlSpec& Add(K kind, ControlId id, ControlId parent, Rect rect, std::string caption = {}) {
    ControlSpec& c = spec_.controls.emplace_back();
    c.kind = kind;
    c.id = id;
    c.parent = parent;
    c.rect = rect;
    c.caption = std::move(caption);
    return c;
  }
  // A caption nobody addresses.
  ControlSpec& Caption(ControlId parent, Rect rect, std::string text, Align align = Align::kLeft) {
    ControlSpec& c = Add(K::kLabel, ControlId{}, parent, rect, std::move(text));
    c.align = align;
    return c;
  }
  ControlSpec& Heading(ControlId parent, Rect rect, std::string text) {
    ControlSpec& c = Caption(parent, rect, std::move(text));
    c.role = R::kHeading;
    return c;
  }

 private:
  WindowSpec& spec_;
};

void DescribeShell(Builder& b, Application* app) {
  ControlSpec& window = b.Add(K::kWindow, kMainWindow, ControlId{}, {50, 50, kWindowWidth, kWindowHeight},
                              "Vestrant 开服器 5.4");
  // Kept apart: each Add may move the controls made before, `window` with them.
  const auto surface_hover = [app] { app->GetShell().OnSurfaceMouseMove(); };
  window.drag_surface = true;
  window.on.hover = surface_hover;
  window.on.close = [app] { app->GetShell().OnCloseQuery(); };

  ControlSpec& background = b.Add(K::kLabel, kBackground, kMainWindow, {0, 0, kWindowWidth, kWindowHeight});
  background.role = R::kSurface;
  background.drag_surface = true;
  background.on.hover = surface_hover;

  b.Add(K::kLabel, kSideBar, kMainWindow, {0, 40, 203, 480}).role = R::kSideStrip;

  ControlSpec& title = b.Add(K::kLabel, kTitleBar, kMainWindow, {0, 0, kWindowWidth, 40}, "  Vestrant 开服器 5.4");
  title.role = R::kTitleStrip;
  title.drag_surface = true;
  title.on.hover = surface_hover;

  ControlSpec& close = b.Add(K::kLabel, kCloseControl, kMainWindow, {960, 8, 32, 24}, "×");
  close.role = R::kCloseGlyph;
  close.align = Align::kCenter;
  close.hand_cursor = true;
  close.on.click = [app] { app->GetShell().OnCloseControl(); };

  // Top to bottom: neighbours overlap by a few pixels, and the lower one is drawn over.
  std::array<NavLabel, kNavLabels.size()> column = kNavLabels;
  std::sort(column.begin(), column.end(), [](const NavLabel& x, const NavLabel& y) { return x.top < y.top; });
  for (const NavLabel& nav : column) {
    ControlSpec& label = b.Add(K::kLabel, nav.id, kMainWindow, {4, nav.top, 198, 40}, std::string(nav.caption));
    label.role = R::kNav;
    label.align = Align::kCenter;
    label.hand_cursor = true;
    const ControlId id = nav.id;
    label.on.hover = [app, id] { app->GetShell().OnNavHover(id); };
    label.on.click = [app, id] { app->GetShell().OnNavClick(id); };
  }

  b.Add(K::kPageControl, kPages, kMainWindow, {203, 44, 798, 456});
  for (ControlId page : {kHomePage, kConsolePage, kPropertiesPage, kSettingsPage, kResourcesPage, kFeedbackPage,
                         kMonitorPage, kTasksPage, kCustomArgsPage, kTaskEditorPage}) {
    b.Add(K::kPage, page, kPages, {0, 0, 798, 456});
  }
}

void DescribeHomePage(Builder& b, Application* app) {
  ControlSpec& display =
      b.Add(K::kLabel, settings_ui::kDisplay, kHomePage, {24, 24, 750, 300}, "       欢迎使用！Vestrant开服器！");
  display.role = R::kDisplay;
  display.align = Align::kTopLeft;
  display.word_wrap = true;

  ControlSpec& run = b.Add(K::kLabel, settings_ui::kRunTile, kHomePage, {24, 350, 160, 56}, "运行");
  run.role = R::kTile;
  run.align = Align::kCenter;
  run.hand_cursor = true;
  run.on.click = [app] { app->GetStartup().RunAutoCheck(); };

  ControlSpec& about = b.Add(K::kLabel, settings_ui::kAboutTile, kHomePage, {614, 350, 160, 56}, "关于程序");
  about.role = R::kTile;
  about.align = Align::kCenter;
  about.hand_cursor = true;
  about.on.click = [app] { app->GetUi().ShowDialog(kAboutWindow); };
}

void DescribeConsolePage(Builder& b, Application* app) {
  namespace c = console_page;
  b.Add(K::kLabel, c::kStatus, kConsolePage, {8, 0, 620, 16}, std::string(kStatusStopped));

  ControlSpec& console = b.Add(K::kTextBox, c::kConsole, kConsolePage, {8, 16, 632, 360});
  console.role = R::kConsole;
  console.read_only = true;

  b.Add(K::kLabel, c::kPlayersCaption, kConsolePage, {656, 0, 140, 16}, "玩家列表 (在线:0)");
  ControlSpec& players = b.Add(K::kListBox, c::kPlayers, kConsolePage, {652, 16, 136, 360});
  players.on.context = [app] { app->Players().OnRightClick(); };
  b.Add(K::kMenu, c::kPlayersMenu, kConsolePage, {}).items = PlayerList::MenuEntries();

  ControlSpec& players_switch = b.Add(K::kComboBox, c::kPlayersSwitch, kConsolePage, {652, 384, 136, 28});
  players_switch.items = {"显示玩家列表", "取消玩家列表"};
  players_switch.on.select = [app](int index) { app->Players().OnSwitchChanged(index); };

  ControlSpec& command =
      b.Add(K::kEdit, c::kCommandBox, kConsolePage, {8, 384, 540, 28}, std::string(kCommandPlaceholder));
  command.dim_text = std::string(kCommandPlaceholder);
  command.on.focus = [app] { app->Server().OnCommandBoxFocus(); };
  command.on.enter = [app] { app->Server().OnCommandBoxKey(13); };
  command.on.key = [app](int key) { app->Server().OnCommandBoxHistoryKey(key); };

  b.Add(K::kButton, c::kSend, kConsolePage, {556, 384, 84, 28}, "发送").on.click = [app] {
    app->Server().SendFromCommandBox();
  };
  b.Add(K::kButton, c::kStart, kConsolePage, {8, 418, 120, 32}, "开启服务器").on.click = [app] {
    app->OnStartClicked();
  };
  ControlSpec& stop = b.Add(K::kButton, c::kStop, kConsolePage, {136, 418, 120, 32}, "关闭服务器");
  stop.enabled = false;
  stop.on.click = [app] { app->StopServer(); };
  ControlSpec& kill = b.Add(K::kButton, c::kKill, kConsolePage, {264, 418, 120, 32}, "强制关闭");
  kill.enabled = false;
  kill.on.click = [app] { app->ForceKillServer(); };
}

void DescribePropertiesPage(Builder& b, Application* app) {
  // Three columns of five settings, in the order of the field table.
  constexpr int kRowsPerColumn = 5;
  constexpr int kColumnLeft = 16;
  constexpr int kColumnWidth = 252;
  constexpr int kRowTop = 32;
  constexpr int kRowHeight = 50;
  constexpr int kLabelWidth = 96;
  constexpr int kControlWidth = 136;
  constexpr int kControlHeight = 26;
  constexpr int kGroupTop = 44;
  constexpr int kGroupHeight = kRowTop + kRowsPerColumn * kRowHeight + 4;

  b.Heading(kPropertiesPage, {16, 10, 500, 24}, "服务器配置（server.properties）");
  b.Add(K::kGroup, kPropertiesGroup, kPropertiesPage, {12, kGroupTop, 774, kGroupHeight}, "常用设置");

  const auto& fields = PropertyFields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const PropertyField& field = fields[i];
    const int column = static_cast<int>(i) / kRowsPerColumn;
    const int row = static_cast<int>(i) % kRowsPerColumn;
    const int left = kColumnLeft + column * kColumnWidth;
    const int top = kRowTop + row * kRowHeight;
    b.Caption(kPropertiesGroup, {left, top, kLabelWidth, kControlHeight}, std::string(field.label) + "：",
              Align::kRight);
    const Rect place{left + kLabelWidth + 4, top, kControlWidth, kControlHeight};
    if (field.mapping == PropertyMapping::kRaw) {
      b.Add(K::kEdit, field.control, kPropertiesGroup, place);
    } else {
      b.Add(K::kComboBox, field.control, kPropertiesGroup, place).items = Strings(field.items);
    }
  }

  const int buttons_top = kGroupTop + kGroupHeight + 20;
  b.Add(K::kButton, kSaveButton, kPropertiesPage, {16, buttons_top, 150, 34}, "保存配置").on.click = [app] {
    app->Properties().Save();
  };
  b.Add(K::kButton, kReloadButton, kPropertiesPage, {182, buttons_top, 150, 34}, "重新配置").on.click = [app] {
    app->Properties().Load();
  };
  b.Add(K::kButton, kEditFileButton, kPropertiesPage, {348, buttons_top, 220, 34}, "修改server.properties文档")
      .on.click = [app] { app->Properties().EditFile(); };
  b.Caption(kPropertiesPage, {16, buttons_top + 46, 500, 22}, "修改后请重启服务器，新的配置才会生效。");
}

void DescribeSettingsPage(Builder& b, Application* app) {
  namespace s = settings_ui;
  auto page = [app] { return &app->GetSettingsPage(); };

  b.Add(K::kGroup, kLaunchGroup, kSettingsPage, {8, 4, 782, 212}, "开服设置");
  b.Caption(kLaunchGroup, {12, 24, 100, 26}, "java路径：");
  b.Add(K::kEdit, s::kJavaPath, kLaunchGroup, {112, 24, 560, 26}).on.edited = [page](const std::string& text) {
    page()->OnJavaPathEdited(text);
  };
  b.Add(K::kButton, s::kBrowseJava, kLaunchGroup, {680, 24, 90, 26}, "浏览").on.click = [page] {
    page()->Browse();
  };

  b.Caption(kLaunchGroup, {12, 58, 100, 26}, "服务端文件名：");
  b.Add(K::kEdit, s::kJarName, kLaunchGroup, {112, 58, 400, 26});
  b.Add(K::kButton, s::kClearJar, kLaunchGroup, {520, 58, 90, 26}, "清空").on.click = [page] {
    page()->ClearJar();
  };
  b.Add(K::kButton, s::kSearchJar, kLaunchGroup, {618, 58, 152, 26}, "自动搜索运行目录").on.click = [app] {
    app->GetStartup().SearchRunDirectory();
  };

  b.Caption(kLaunchGroup, {12, 92, 100, 26}, "最大内存(MB)：");
  b.Add(K::kEdit, s::kMaxMemory, kLaunchGroup, {112, 92, 120, 26}, std::string(setting::kMaxMemory.fallback));
  b.Caption(kLaunchGroup, {252, 92, 100, 26}, "最小内存(MB)：");
  b.Add(K::kEdit, s::kMinMemory, kLaunchGroup, {352, 92, 120, 26}, std::string(setting::kMinMemory.fallback));
  b.Add(K::kButton, s::kRecommend, kLaunchGroup, {480, 92, 90, 26}, "自动推荐").on.click = [page] {
    page()->RecommendMemory();
  };

  // Read with the other fields when the page is saved.
  b.Add(K::kCheckBox, s::kAutoStart, kLaunchGroup, {12, 128, 200, 24}, "开启自启");
  b.Caption(kLaunchGroup, {252, 126, 110, 26}, "自定义启动参数：");
  b.Add(K::kButton, s::kViewArguments, kLaunchGroup, {362, 126, 90, 26}, "查看").on.click = [page] {
    page()->ViewArguments();
  };

  b.Add(K::kButton, s::kSave, kLaunchGroup, {12, 168, 120, 32}, "保存").on.click = [page] { page()->Save(); };
  ControlSpec& reset = b.Add(K::kLabel, s::kReset, kLaunchGroup, {150, 168, 120, 32}, "初始化");
  reset.role = R::kLink;
  reset.align = Align::kCenter;
  reset.hand_cursor = true;
  reset.on.click = [page] { page()->ResetSettings(); };

  // Read with the other fields when the page is saved.
  b.Caption(kLaunchGroup, {300, 171, 104, 26}, "控制台输出编码", Align::kRight);
  b.Add(K::kComboBox, s::kOutEncoding, kLaunchGroup, {410, 171, 130, 26}).items = {"自动", "UTF-8", "系统默认(GBK)"};
  b.Caption(kLaunchGroup, {548, 171, 88, 26}, "指令输入编码", Align::kRight);
  b.Add(K::kComboBox, s::kInEncoding, kLaunchGroup, {640, 171, 130, 26}).items = {"自动", "UTF-8", "系统默认(GBK)"};

  b.Add(K::kGroup, kGuardGroup, kSettingsPage, {8, 224, 782, 196}, "守护机制");
  b.Add(K::kCheckBox, s::kCrashRestart, kGuardGroup, {12, 24, 200, 24}, "开启自动重启机制").on.checked = [app](bool on) {
    app->GetWatchdogs().OnCrashRestartToggled(on);
  };
  ControlSpec& running =
      b.Add(K::kLabel, s::kCrashRestartRunning, kGuardGroup, {220, 24, 300, 24},
            std::string(s::kCrashRestartRunningCaption));
  running.role = R::kRunning;
  running.visible = false;

  b.Add(K::kCheckBox, s::kMemoryAlarm, kGuardGroup, {12, 60, 200, 24}, "开启内存警报机制").on.checked = [app](bool on) {
    app->GetWatchdogs().OnMemoryAlarmToggled(on);
  };
  b.Caption(kGuardGroup, {220, 60, 120, 24}, "可用内存低于(MB)：");
  b.Add(K::kEdit, s::kAlarmThreshold, kGuardGroup, {340, 60, 90, 26}, std::string(setting::kAlarmThreshold.fallback)).on.edited =
      [app](const std::string& text) { app->GetWatchdogs().OnThresholdEdited(text); };
  b.Caption(kGuardGroup, {436, 60, 30, 24}, "时：");
  ControlSpec& action = b.Add(K::kComboBox, s::kAlarmAction, kGuardGroup, {470, 60, 140, 26});
  action.items = {"重启服务器", "关闭服务器"};
  action.on.select = [app](int index) { app->GetWatchdogs().OnAlarmActionChosen(index); };

  ControlSpec& hint = b.Caption(kGuardGroup, {12, 100, 760, 48},
                                "提示：开启自动重启机制后，内存警报选择“关闭服务器”即可，"
                                "自动重启机制会自动重新启动服务器。");
  hint.role = R::kHint;
  hint.word_wrap = true;
}

void DescribeResourcesPage(Builder& b, Application* app) {
  b.Heading(kResourcesPage, {16, 12, 400, 24}, "资源下载");
  b.Caption(kResourcesPage, {16, 40, 600, 22}, "点击一项，用浏览器打开它的网址。");
  // Filled by the core once the window is built.
  ControlSpec& links = b.Add(K::kListBox, resources::kList, kResourcesPage, {16, 68, 766, 304});
  links.hand_cursor = true;
  links.on.select = [app](int row) { app->Resources().OnLinkClicked(row); };

  // The server's folders in the file manager, and its logs.
  struct Shortcut {
    FolderShortcut which;
    ControlId id;
    int left, width;
  };
  const Shortcut shortcuts[] = {{FolderShortcut::kServer, folders::kServerButton, 16, 140},
                                {FolderShortcut::kPlugins, folders::kPluginsButton, 166, 100},
                                {FolderShortcut::kLogs, folders::kLogsButton, 276, 100},
                                {FolderShortcut::kWorld, folders::kWorldButton, 386, 100}};
  for (const Shortcut& s : shortcuts) {
    const FolderShortcut which = s.which;
    b.Add(K::kButton, s.id, kResourcesPage, {s.left, 388, s.width, 34}, std::string(FolderCaption(which)))
        .on.click = [app, which] { app->OpenFolder(which); };
  }
  b.Add(K::kButton, logview::kOpenButton, kResourcesPage, {662, 388, 120, 34}, "服务器日志").on.click = [app] {
    app->LogDialog().Open();
  };
}

void DescribeFeedbackPage(Builder& b, Application* app) {
  b.Heading(kFeedbackPage, {16, 12, 400, 24}, "意见反馈");
  // The boxes start with their hint texts as content; the send treats those as empty.
  b.Add(K::kTextBox, feedback::kMessageBox, kFeedbackPage, {16, 44, 766, 300},
        std::string(feedback::kMessagePlaceholder));
  b.Caption(kFeedbackPage, {16, 358, 80, 28}, "联系方式：");
  b.Add(K::kEdit, feedback::kContactBox, kFeedbackPage, {96, 358, 480, 28},
        std::string(feedback::kContactPlaceholder));
  b.Add(K::kButton, feedback::kSendButton, kFeedbackPage, {642, 354, 140, 36}, "发送邮件").on.click = [app] {
    app->Feedback().OnSend();
  };
}

void DescribeMonitorPage(Builder& b, Application* app) {
  b.Heading(kMonitorPage, {16, 12, 340, 24}, "监控控制");
  struct Figure {
    ControlId id;
    std::string_view caption;
  };
  const Figure figures[] = {{monitor::kMemoryLabel, monitor::kMemoryInitial},
                            {monitor::kVirtualLabel, monitor::kVirtualInitial},
                            {monitor::kLatencyLabel, monitor::kLatencyInitial}};
  int top = 48;
  for (const Figure& f : figures) {
    b.Add(K::kLabel, f.id, kMonitorPage, {24, top, 336, 36}, std::string(f.caption)).role = R::kFigure;
    top += 52;
  }
  b.Add(K::kButton, monitor::kRefreshButton, kMonitorPage, {24, 212, 104, 34}, "立刻刷新").on.click = [app] {
    app->Monitor().RefreshInBackground();
  };
  b.Add(K::kButton, connection::kOpenButton, kMonitorPage, {140, 212, 104, 34}, "连接信息").on.click = [app] {
    app->ConnectionDialog().Open();
  };
  b.Add(K::kButton, connection::kPublicIpButton, kMonitorPage, {256, 212, 104, 34}, "公网IP").on.click = [app] {
    app->ConnectionDialog().LookUpPublicAddress();
  };
  ControlSpec& public_ip = b.Add(K::kLabel, connection::kPublicIpLabel, kMonitorPage, {24, 256, 336, 44},
                                 std::string(connection::kPublicIpHint));
  public_ip.align = Align::kTopLeft;
  public_ip.word_wrap = true;

  // The last 10 minutes, each chart under its newest value.
  struct Chart {
    ControlId value, chart;
    std::string caption;
  };
  const ResourceSample none;
  const Chart charts[] = {{monitor::kFreeMemoryValue, monitor::kFreeMemoryChart, FreeMemoryText(none)},
                          {monitor::kServerCpuValue, monitor::kServerCpuChart, ServerCpuText(none)},
                          {monitor::kServerMemoryValue, monitor::kServerMemoryChart, ServerMemoryText(none)}};
  int chart_top = 12;
  for (const Chart& c : charts) {
    b.Add(K::kLabel, c.value, kMonitorPage, {372, chart_top, 410, 20}, c.caption);
    b.Add(K::kChart, c.chart, kMonitorPage, {372, chart_top + 22, 410, 114});
    chart_top += 146;
  }
  b.Caption(kMonitorPage, {24, 420, 336, 20}, "右侧图表：最近 10 分钟，每 2 秒一次。").role = R::kHint;
}

void DescribeTasksPage(Builder& b, Application* app) {
  b.Heading(kTasksPage, {16, 10, 400, 24}, "计划任务");
  ControlSpec& list = b.Add(K::kListView, tasks::kListView, kTasksPage, {12, 44, 774, 340});
  for (const tasks::Column& column : tasks::kColumns) list.columns.push_back({std::string(column.header), column.width});
  list.on.click = [app] { app->Tasks().OnListLeftPress(); };
  list.on.context = [app] { app->Tasks().OnListRightClick(); };
  b.Add(K::kMenu, tasks::kListMenu, kTasksPage, {}).items = {
      std::string(tasks::kMenuDelete), std::string(tasks::kMenuNew), std::string(tasks::kMenuDeleteAll)};

  b.Add(K::kButton, tasks::kNewTaskButton, kTasksPage, {12, 396, 150, 34}, "新建计划任务").on.click = [app] {
    app->Tasks().Editor().OpenNew();
  };
  b.Add(K::kButton, tasks::kRefreshButton, kTasksPage, {178, 396, 100, 34}, "刷新").on.click = [app] {
    app->Tasks().List().RefreshTaskList();
  };
  b.Caption(kTasksPage, {294, 402, 210, 22}, "右键点击列表可删除任务。");
  b.Add(K::kButton, tasks::kBackupNowButton, kTasksPage, {516, 396, 120, 34}, "立即备份").on.click = [app] {
    app->BackupNow();
  };
  b.Add(K::kButton, tasks::kBackupFolderButton, kTasksPage, {646, 396, 140, 34}, "打开备份目录").on.click = [app] {
    app->OpenBackupFolder();
  };
}

void DescribeCustomArgsPage(Builder& b, Application* app) {
  namespace s = settings_ui;
  auto page = [app] { return &app->GetSettingsPage(); };
  b.Caption(kCustomArgsPage, {8, 4, 780, 22}, "自定义启动参数（不为空时开服器将直接使用此参数启动服务器）");
  b.Add(K::kTextBox, s::kArguments, kCustomArgsPage, {8, 28, 782, 348});
  b.Add(K::kButton, s::kConfirmArguments, kCustomArgsPage, {8, 388, 120, 32}, "确定").on.click = [page] {
    page()->ConfirmArguments();
  };
  b.Add(K::kButton, s::kResetArguments, kCustomArgsPage, {136, 388, 120, 32}, "初始化").on.click = [page] {
    page()->ResetArguments();
  };
  b.Add(K::kButton, s::kBackFromArguments, kCustomArgsPage, {264, 388, 120, 32}, "返回").on.click = [page] {
    page()->Back();
  };
}

void DescribeTaskEditorPage(Builder& b, Application* app) {
  namespace t = tasks;
  constexpr int kLeft = 24;
  constexpr int kLabelWidth = 300;
  constexpr int kFieldLeft = kLeft + kLabelWidth + 8;
  constexpr int kFieldWidth = 300;
  constexpr int kHeight = 26;
  auto editor = [app] { return &app->Tasks().Editor(); };
  auto label = [&](ControlId id, std::string text, int top) {
    ControlSpec& c = b.Add(K::kLabel, id, kTaskEditorPage, {kLeft, top, kLabelWidth, kHeight}, std::move(text));
    c.align = Align::kRight;
  };
  auto field = [&](K kind, ControlId id, int top) -> ControlSpec& {
    return b.Add(kind, id, kTaskEditorPage, {kFieldLeft, top, kFieldWidth, kHeight});
  };

  b.Heading(kTaskEditorPage, {16, 10, 400, 24}, "新建计划任务界面");
  label(ControlId{}, "新建计划任务序号（自定义，不可重复）：", 50);
  field(K::kEdit, t::kNameBox, 50);

  label(ControlId{}, "任务功能：", 88);
  ControlSpec& function = field(K::kComboBox, t::kFunctionBox, 88);
  function.items = Strings(t::kFunctionItems);
  function.on.select = [editor](int index) { editor()->OnFunctionChanged(index); };

  label(t::kCommandLabel, "命令：", 126);
  field(K::kEdit, t::kCommandBox, 126);

  label(ControlId{}, "任务属性：", 164);
  ControlSpec& kind = field(K::kComboBox, t::kKindBox, 164);
  kind.items = Strings(t::kKindItems);
  kind.on.select = [editor](int index) { editor()->OnKindChanged(index); };

  b.Add(K::kGroup, t::kTimeGroup, kTaskEditorPage, {kLeft, 200, 608, 64}, std::string(t::kOneTimeCaptions.group));
  b.Add(K::kLabel, t::kTimeBefore, t::kTimeGroup, {16, 26, 90, kHeight}, std::string(t::kOneTimeCaptions.before))
      .align = Align::kRight;
  b.Add(K::kEdit, t::kTimeBox, t::kTimeGroup, {112, 26, 80, kHeight});
  b.Add(K::kLabel, t::kTimeAfter, t::kTimeGroup, {200, 26, 390, kHeight}, std::string(t::kOneTimeCaptions.after));

  label(ControlId{}, "任务备注（可不填，中英随意）：", 280);
  field(K::kEdit, t::kRemarkBox, 280);

  b.Add(K::kButton, t::kSaveButton, kTaskEditorPage, {kFieldLeft, 330, 140, 34}, "确定").on.click = [editor] {
    editor()->Save();
  };
  b.Add(K::kButton, t::kCancelButton, kTaskEditorPage, {kFieldLeft + 160, 330, 140, 34}, "取消").on.click =
      [editor] { editor()->Cancel(); };
}

void DescribeAboutWindow(Builder& b, Application* app) {
  b.Add(K::kWindow, kAboutWindow, kMainWindow, {0, 0, 420, 220}, "关于程序");
  b.Caption(kAboutWindow, {24, 20, 372, 32}, "Vestrant 开服器 5.4").role = R::kDisplay;
  ControlSpec& text = b.Caption(kAboutWindow, {24, 60, 372, 90},
                                "Minecraft（Java 版）服务器管理工具：启动与停止服务器、控制台、"
                                "计划任务、自动重启、内存警报、server.properties 编辑与在线玩家管理。",
                                Align::kTopLeft);
  text.word_wrap = true;
  b.Add(K::kButton, kAboutOk, kAboutWindow, {296, 168, 100, 32}, "确定").on.click = [app] {
    app->GetUi().CloseDialog(kAboutWindow);
  };
}

void DescribeConnectionWindow(Builder& b, Application* app) {
  namespace c = connection;
  auto window = [app] { return &app->ConnectionDialog(); };
  b.Add(K::kWindow, c::kWindow, kMainWindow, {0, 0, 460, 320}, "连接信息").on.shown = [window] {
    window()->OnShown();
  };
  // The first button is the one Enter presses.
  b.Add(K::kButton, c::kCloseButton, c::kWindow, {344, 272, 100, 32}, "关闭").on.click = [window] {
    window()->Close();
  };
  b.Caption(c::kWindow, {16, 12, 428, 20}, "局域网地址（与本机在同一网络的玩家使用）：");
  b.Add(K::kListBox, c::kLanList, c::kWindow, {16, 36, 320, 120});
  ControlSpec& copy_lan = b.Add(K::kButton, c::kCopyLan, c::kWindow, {348, 36, 96, 30}, "复制");
  copy_lan.enabled = false;
  copy_lan.on.click = [window] { window()->CopyLan(); };
  b.Caption(c::kWindow, {16, 170, 428, 20}, "公网地址（其他网络的玩家使用，路由器需转发此端口）：");
  ControlSpec& public_box = b.Add(K::kEdit, c::kPublicBox, c::kWindow, {16, 194, 320, 28});
  public_box.read_only = true;
  ControlSpec& copy_public = b.Add(K::kButton, c::kCopyPublic, c::kWindow, {348, 193, 96, 30}, "复制");
  copy_public.enabled = false;
  copy_public.on.click = [window] { window()->CopyPublic(); };
  b.Add(K::kButton, c::kRefreshButton, c::kWindow, {16, 272, 100, 32}, "刷新").on.click = [window] {
    window()->Refresh();
  };
}

void DescribeLogWindow(Builder& b, Application* app) {
  namespace l = logview;
  auto window = [app] { return &app->LogDialog(); };
  b.Add(K::kWindow, l::kWindow, kMainWindow, {0, 0, 860, 520}, "服务器日志").on.shown = [window] {
    window()->OnShown();
  };
  // The first button is the one Enter presses: in the search box it finds the next match.
  b.Add(K::kButton, l::kFindNextButton, l::kWindow, {658, 440, 90, 30}, "下一个").on.click = [window] {
    window()->FindNext();
  };
  b.Caption(l::kWindow, {12, 10, 280, 20}, "日志文件（新的在前）：");
  b.Add(K::kListBox, l::kFileList, l::kWindow, {12, 32, 280, 440}).on.select = [window](int row) {
    window()->OnFileChosen(row);
  };
  ControlSpec& content = b.Add(K::kTextBox, l::kContent, l::kWindow, {304, 32, 544, 400});
  content.read_only = true;
  content.unwrapped = true;
  content.role = R::kConsole;
  b.Caption(l::kWindow, {304, 442, 44, 26}, "查找：");
  b.Add(K::kEdit, l::kSearchBox, l::kWindow, {350, 442, 300, 26}).on.enter = [window] { window()->FindNext(); };
  b.Add(K::kLabel, l::kStatus, l::kWindow, {12, 482, 620, 26});
  b.Add(K::kButton, l::kCloseButton, l::kWindow, {748, 478, 100, 32}, "关闭").on.click = [window] {
    window()->Close();
  };
}

}  // namespace

WindowSpec DescribeWindow(Application* app) {
  WindowSpec spec;
  Builder b(spec);
  DescribeShell(b, app);
  DescribeHomePage(b, app);
  DescribeConsolePage(b, app);
  DescribePropertiesPage(b, app);
  DescribeSettingsPage(b, app);
  DescribeResourcesPage(b, app);
  DescribeFeedbackPage(b, app);
  DescribeMonitorPage(b, app);
  DescribeTasksPage(b, app);
  DescribeCustomArgsPage(b, app);
  DescribeTaskEditorPage(b, app);
  DescribeAboutWindow(b, app);
  DescribeConnectionWindow(b, app);
  DescribeLogWindow(b, app);
  if (app) spec.timers = app->Timers();
  return spec;
}

}  // namespace vestrant

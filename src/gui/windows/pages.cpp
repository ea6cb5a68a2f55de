// Every page of "主要", with the controls, places and captions of the Qt
// pages, connected to the same core calls.
#include "gui/windows/pages.h"

#include <commctrl.h>

#include <string>

#include "app/application.h"
#include "extras/feedback_mail.h"
#include "extras/resource_page.h"
#include "gui/windows/widgets.h"
#include "properties/properties_page.h"
#include "server/server_control.h"
#include "tasks/scheduled_tasks.h"
#include "tools/monitor_panel.h"

namespace vestrant::win {

namespace {
constexpr COLORREF kBlue = RGB(2, 158, 229);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A label acting as a big blue button.
HWND BlueLabel(Controls& c, HWND page, std::string_view name, std::string_view text, int x, int y, int w, int h) {
  HWND hwnd = MakeLabel(c, page, name, text, x, y, w, h, Font::kLarge);
  c.SetFill(Get(c, hwnd), kBlue);
  c.SetTextColour(Get(c, hwnd), kWhite);
  Get(c, hwnd).hand_cursor = true;
  return hwnd;
}

// A caption in a given place; most have no name.
void Caption(Controls& c, HWND page, std::string_view text, int x, int y, int w, int h) {
  MakeStatic(c, page, "", text, x, y + 4, w, h - 4);
}
}  // namespace

void BuildHomePage(PageContext& ctx, HWND page) {
  Application& app = ctx.app;
  Controls& c = ctx.controls;
  MakeStatic(c, page, "显示", "       欢迎使用！Vestrant开服器！", 24, 24, 750, 300, Font::kBig);
  HWND run = BlueLabel(c, page, "运行标签", "运行", 24, 350, 160, 56);
  Get(c, run).on_click = [&app] { app.GetStartup().RunAutoCheck(); };
  HWND about = BlueLabel(c, page, "关于", "关于程序", 614, 350, 160, 56);
  HWND owner = ctx.main_window;
  Get(c, about).on_click = [&c, owner] { ShowAboutWindow(c, owner); };
}

void BuildConsolePage(PageContext& ctx, HWND page) {
  Application& app = ctx.app;
  Controls& c = ctx.controls;
  MakeStatic(c, page, "状态", "Minecraft 服务器控制台  当前：服务器关闭", 8, 0, 620, 16);

  HWND console = MakeMultiEdit(c, page, "信息EX", "", 8, 16, 632, 360, true);
  c.SetFill(Get(c, console), RGB(0, 0, 0));
  c.SetTextColour(Get(c, console), RGB(220, 220, 220));

  MakeStatic(c, page, "标签玩家", "玩家列表 (在线:0)", 656, 0, 140, 16);
  HWND players = MakeList(c, page, "列表框1", 652, 16, 136, 360);
  Get(c, players).on_context = [&app] { app.Players().OnRightClick(); };
  HWND players_switch = MakeCombo(c, page, "组合框1", 652, 384, 136, 28, {"显示玩家列表", "取消玩家列表"});
  Get(c, players_switch).on_select = [&app](int) { app.Players().OnSwitchChanged(); };

  const std::string placeholder(kCommandPlaceholder);
  HWND command = MakeEdit(c, page, "命令框", placeholder, 8, 384, 540, 28);
  Control& box = Get(c, command);
  auto colour_placeholder = [&c, command, placeholder] {
    Control& b = Get(c, command);
    c.SetTextColour(b, WindowText(command) == placeholder ? RGB(128, 128, 128) : RGB(0, 0, 0));
  };
  colour_placeholder();
  box.on_change = colour_placeholder;
  box.on_focus = [&app] { app.Server().OnCommandBoxFocus(); };
  box.on_enter = [&app] { app.Server().OnCommandBoxKey(13); };

  HWND send = MakeButton(c, page, "发送", "发送", 556, 384, 84, 28);
  Get(c, send).on_click = [&app] { app.Server().SendFromCommandBox(); };

  HWND start = MakeButton(c, page, "开服", "开启服务器", 8, 418, 120, 32);
  HWND stop = MakeButton(c, page, "关服", "关闭服务器", 136, 418, 120, 32);
  HWND kill = MakeButton(c, page, "强关", "强制关闭", 264, 418, 120, 32);
  ::EnableWindow(stop, FALSE);
  ::EnableWindow(kill, FALSE);
  Get(c, start).on_click = [&app] { app.LaunchServer(); };
  Get(c, stop).on_click = [&app] { app.Server().Stop(); };
  Get(c, kill).on_click = [&app] { app.Server().ForceKill(); };
}

void BuildPropertiesPage(PageContext& ctx, HWND page) {
  // Three columns of five settings, in the order of the table.
  constexpr int kRowsPerColumn = 5;
  constexpr int kColumnLeft = 16;
  constexpr int kColumnWidth = 252;
  constexpr int kRowTop = 32;
  constexpr int kRowHeight = 50;
  constexpr int kLabelWidth = 96;
  constexpr int kControlWidth = 136;
  constexpr int kControlHeight = 26;
  constexpr int kGroupLeft = 12;
  constexpr int kGroupTop = 44;
  Application& app = ctx.app;
  Controls& c = ctx.controls;

  MakeStatic(c, page, "", "服务器配置（server.properties）", 16, 10, 500, 24, Font::kHeading);
  const int group_height = kRowTop + kRowsPerColumn * kRowHeight + 4;
  MakeGroup(c, page, "分组框_服务器配置", "常用设置", kGroupLeft, kGroupTop, 774, group_height);

  const auto& fields = PropertyFields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const PropertyField& field = fields[i];
    const int column = static_cast<int>(i) / kRowsPerColumn;
    const int row = static_cast<int>(i) % kRowsPerColumn;
    const int left = kGroupLeft + kColumnLeft + column * kColumnWidth;
    const int top = kGroupTop + kRowTop + row * kRowHeight;
    MakeStatic(c, page, "", std::string(field.label) + "：", left, top + 4, kLabelWidth, kControlHeight - 4,
               Font::kNormal, SS_RIGHT);
    if (field.mapping == PropertyMapping::kRaw) {
      MakeEdit(c, page, field.control, "", left + kLabelWidth + 4, top, kControlWidth, kControlHeight);
    } else {
      HWND combo = MakeCombo(c, page, field.control, left + kLabelWidth + 4, top, kControlWidth, kControlHeight);
      for (std::string_view item : field.items) {
        const std::string s(item);
        ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
      }
      ::SendMessageA(combo, CB_SETCURSEL, 0, 0);
    }
  }

  const int buttons_top = kGroupTop + group_height + 20;
  HWND save = MakeButton(c, page, kSaveButton, "保存配置", 16, buttons_top, 150, 34);
  HWND reload = MakeButton(c, page, kReloadButton, "重新配置", 182, buttons_top, 150, 34);
  HWND edit = MakeButton(c, page, kEditFileButton, "修改server.properties文档", 348, buttons_top, 220, 34);
  MakeStatic(c, page, "", "修改后请重启服务器，新的配置才会生效。", 16, buttons_top + 46, 500, 22);
  Get(c, save).on_click = [&app] { app.Properties().Save(); };
  Get(c, reload).on_click = [&app] { app.Properties().Load(); };
  Get(c, edit).on_click = [&app] { app.Properties().EditFile(); };
}

void BuildSettingsPage(PageContext& ctx, HWND page) {
  Application& app = ctx.app;
  Controls& c = ctx.controls;
  // The group boxes only frame: their controls are the page's, placed over them.
  int gx = 8, gy = 4;
  MakeGroup(c, page, "", "开服设置", gx, gy, 782, 212);
  Caption(c, page, "java路径：", gx + 12, gy + 24, 100, 26);
  MakeEdit(c, page, "编辑j", "", gx + 112, gy + 24, 560, 26);
  HWND browse = MakeButton(c, page, "按钮4", "浏览", gx + 680, gy + 24, 90, 26);
  Get(c, browse).on_click = [&app] { app.GetSettingsPage().Browse(); };

  Caption(c, page, "服务端文件名：", gx + 12, gy + 58, 100, 26);
  MakeEdit(c, page, "编辑d", "", gx + 112, gy + 58, 400, 26);
  HWND clear = MakeButton(c, page, "按钮6", "清空", gx + 520, gy + 58, 90, 26);
  Get(c, clear).on_click = [&app] { app.GetSettingsPage().ClearJar(); };
  HWND search = MakeButton(c, page, "按钮17", "自动搜索运行目录", gx + 618, gy + 58, 152, 26);
  Get(c, search).on_click = [&app] { app.GetStartup().SearchRunDirectory(); };

  Caption(c, page, "最大内存(MB)：", gx + 12, gy + 92, 100, 26);
  MakeEdit(c, page, "最大内存", "1024", gx + 112, gy + 92, 120, 26);
  Caption(c, page, "最小内存(MB)：", gx + 252, gy + 92, 100, 26);
  MakeEdit(c, page, "最小内存", "512", gx + 352, gy + 92, 120, 26);
  HWND recommend = MakeButton(c, page, "按钮11", "自动推荐", gx + 480, gy + 92, 90, 26);
  Get(c, recommend).on_click = [&app] { app.GetSettingsPage().RecommendMemory(); };

  MakeCheck(c, page, "自动启动", "开启自启", gx + 12, gy + 128, 200, 24);
  Caption(c, page, "自定义启动参数：", gx + 252, gy + 126, 110, 26);
  HWND view = MakeButton(c, page, "按19", "查看", gx + 362, gy + 126, 90, 26);
  Get(c, view).on_click = [&app] { app.GetSettingsPage().ViewArguments(); };

  HWND save = MakeButton(c, page, "按钮7", "保存", gx + 12, gy + 168, 120, 32);
  Get(c, save).on_click = [&app] { app.GetSettingsPage().Save(); };
  HWND reset = MakeLabel(c, page, "初始化", "初始化", gx + 150, gy + 168, 120, 32);
  Get(c, reset).hand_cursor = true;
  c.SetTextColour(Get(c, reset), kBlue);
  Get(c, reset).on_click = [&app] { app.GetSettingsPage().ResetSettings(); };

  gx = 8;
  gy = 224;
  MakeGroup(c, page, "", "守护机制", gx, gy, 782, 196);
  HWND crash_restart = MakeCheck(c, page, "重启机制", "开启自动重启机制", gx + 12, gy + 24, 200, 24);
  Get(c, crash_restart).on_click = [&app] { app.GetWatchdogs().OnCrashRestartToggled(); };
  HWND running = MakeStatic(c, page, "自动崩溃启动", "自动重新启动机制运行中....", gx + 220, gy + 28, 300, 20);
  c.SetTextColour(Get(c, running), RGB(0, 150, 0));
  ::ShowWindow(running, SW_HIDE);

  HWND alarm = MakeCheck(c, page, "内存警报", "开启内存警报机制", gx + 12, gy + 60, 200, 24);
  Get(c, alarm).on_click = [&app] { app.GetWatchdogs().OnMemoryAlarmToggled(); };
  Caption(c, page, "可用内存低于(MB)：", gx + 220, gy + 60, 120, 24);
  MakeEdit(c, page, "警报抵制内存", "100", gx + 340, gy + 60, 90, 26);
  Caption(c, page, "时：", gx + 436, gy + 60, 30, 24);
  MakeCombo(c, page, "内存警报组合K", gx + 470, gy + 60, 140, 26, {"重启服务器", "关闭服务器"});
  HWND hint = MakeStatic(c, page, "",
                         "提示：开启自动重启机制后，内存警报选择“关闭服务器”即可，"
                         "自动重启机制会自动重新启动服务器。",
                         gx + 12, gy + 100, 760, 48);
  c.SetTextColour(Get(c, hint), RGB(128, 128, 128));
}

void BuildResourcesPage(PageContext& ctx, HWND page) {
  Application& app = ctx.app;
  Controls& c = ctx.controls;
  MakeStatic(c, page, "", "资源下载", 16, 12, 400, 24, Font::kHeading);
  MakeStatic(c, page, "", "点击一项，用浏览器打开它的网址。", 16, 40, 600, 22);
  HWND links = MakeList(c, page, resources::kList, 16, 68, 766, 360);
  Get(c, links).on_select = [&app, links](int row) {
    if (row < 0) return;
    // Cleared again, so a second click on the same line opens it again.
    ::SendMessageA(links, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    app.Resources().OnLinkClicked(row);
  };
}

void BuildFeedbackPage(PageContext& ctx, HWND page) {
  Application& app = ctx.app;
  Controls& c = ctx.controls;
  MakeStatic(c, page, "", "意见反馈", 16, 12, 400, 24, Font::kHeading);
  // The boxes start with their hint texts as content; the send treats those as empty.
  MakeMultiEdit(c, page, feedback::kMessageBox, std::string(feedback::kMessagePlaceholder), 16, 44, 766, 300, false);
  Caption(c, page, "联系方式：", 16, 358, 80, 28);
  MakeEdit(c, page, feedback::kContactBox, std::string(feedback::kContactPlaceholder), 96, 358, 480, 28);
  HWND send = MakeButton(c, page, feedback::kSendButton, "发送邮件", 642, 354, 140, 36);
  Get(c, send).on_click = [&app] { app.Feedback().OnSend(); };
}

void BuildMonitorPage(PageContext& ctx, HWND page) {
  Application& app = ctx.app;
  Controls& c = ctx.controls;
  MakeStatic(c, page, "", "监控控制", 16, 12, 400, 24, Font::kHeading);
  struct Figure {
    std::string_view name;
    std::string_view caption;
  };
  const Figure figures[] = {{monitor::kMemoryLabel, monitor::kMemoryInitial},
                            {monitor::kVirtualLabel, monitor::kVirtualInitial},
                            {monitor::kLatencyLabel, monitor::kLatencyInitial}};
  int top = 64;
  for (const Figure& f : figures) {
    MakeStatic(c, page, f.name, f.caption, 40, top, 500, 36, Font::kBig);
    top += 56;
  }
  HWND refresh = MakeButton(c, page, monitor::kRefreshButton, "立刻刷新", 40, top + 16, 140, 36);
  Get(c, refresh).on_click = [&app] { app.Monitor().RefreshInBackground(); };
}

void BuildTasksPage(PageContext& ctx, HWND page) {
  Application& app = ctx.app;
  Controls& c = ctx.controls;
  MakeStatic(c, page, "", "计划任务", 16, 10, 400, 24, Font::kHeading);
  HWND list = MakeListView(c, page, tasks::kListView, 12, 44, 774, 340);
  int index = 0;
  for (const tasks::Column& column : tasks::kColumns) {
    std::string header(column.header);
    LVCOLUMNA col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    col.cx = column.width;
    col.pszText = header.data();
    col.iSubItem = index;
    ::SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&col));
    ++index;
  }
  Get(c, list).on_click = [&app] { app.Tasks().OnListLeftPress(); };
  Get(c, list).on_context = [&app] { app.Tasks().OnListRightClick(); };

  HWND add = MakeButton(c, page, tasks::kNewTaskButton, "新建计划任务", 12, 396, 150, 34);
  HWND refresh = MakeButton(c, page, tasks::kRefreshButton, "刷新", 178, 396, 100, 34);
  MakeStatic(c, page, "", "右键点击列表可删除任务。", 294, 402, 300, 22);
  Get(c, add).on_click = [&app] { app.Tasks().Editor().OpenNew(); };
  Get(c, refresh).on_click = [&app] { app.Tasks().Store().RefreshTaskList(); };
}

void BuildCustomArgsPage(PageContext& ctx, HWND page) {
  Application& app = ctx.app;
  Controls& c = ctx.controls;
  MakeStatic(c, page, "", "自定义启动参数（不为空时开服器将直接使用此参数启动服务器）", 8, 4, 780, 22);
  MakeMultiEdit(c, page, "参数", "", 8, 28, 782, 348, false);
  HWND confirm = MakeButton(c, page, "按钮15", "确定", 8, 388, 120, 32);
  Get(c, confirm).on_click = [&app] { app.GetSettingsPage().ConfirmArguments(); };
  HWND reset = MakeButton(c, page, "按钮18", "初始化", 136, 388, 120, 32);
  Get(c, reset).on_click = [&app] { app.GetSettingsPage().ResetArguments(); };
  HWND back = MakeButton(c, page, "按钮16", "返回", 264, 388, 120, 32);
  Get(c, back).on_click = [&app] { app.GetSettingsPage().Back(); };
}

void BuildTaskEditorPage(PageContext& ctx, HWND page) {
  namespace t = tasks;
  constexpr int kLeft = 24;
  constexpr int kLabelWidth = 300;
  constexpr int kFieldLeft = kLeft + kLabelWidth + 8;
  constexpr int kFieldWidth = 300;
  constexpr int kHeight = 26;
  Application& app = ctx.app;
  Controls& c = ctx.controls;
  auto label = [&](std::string_view name, std::string_view text, int top) {
    return MakeStatic(c, page, name, text, kLeft, top + 4, kLabelWidth, kHeight - 4, Font::kNormal, SS_RIGHT);
  };

  MakeStatic(c, page, "", "新建计划任务界面", 16, 10, 400, 24, Font::kHeading);
  label("", "新建计划任务序号（自定义，不可重复）：", 50);
  MakeEdit(c, page, t::kNameBox, "", kFieldLeft, 50, kFieldWidth, kHeight);

  label("", "任务功能：", 88);
  HWND function = MakeCombo(c, page, t::kFunctionBox, kFieldLeft, 88, kFieldWidth, kHeight);
  for (std::string_view item : t::kFunctionItems) {
    const std::string s(item);
    ::SendMessageA(function, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
  }
  ::SendMessageA(function, CB_SETCURSEL, 0, 0);

  label(t::kCommandLabel, "命令：", 126);
  MakeEdit(c, page, t::kCommandBox, "", kFieldLeft, 126, kFieldWidth, kHeight);

  label("", "任务属性：", 164);
  HWND kind = MakeCombo(c, page, t::kKindBox, kFieldLeft, 164, kFieldWidth, kHeight);
  for (std::string_view item : t::kKindItems) {
    const std::string s(item);
    ::SendMessageA(kind, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
  }
  ::SendMessageA(kind, CB_SETCURSEL, 0, 0);

  const int gx = kLeft, gy = 200;
  MakeGroup(c, page, t::kTimeGroup, t::kOneTimeCaptions.group, gx, gy, 608, 64);
  MakeStatic(c, page, t::kTimeBefore, t::kOneTimeCaptions.before, gx + 16, gy + 30, 90, kHeight - 4, Font::kNormal,
             SS_RIGHT);
  MakeEdit(c, page, t::kTimeBox, "", gx + 112, gy + 26, 80, kHeight);
  MakeStatic(c, page, t::kTimeAfter, t::kOneTimeCaptions.after, gx + 200, gy + 30, 390, kHeight - 4);

  label("", "任务备注（可不填，中英随意）：", 280);
  MakeEdit(c, page, t::kRemarkBox, "", kFieldLeft, 280, kFieldWidth, kHeight);

  HWND save = MakeButton(c, page, t::kSaveButton, "确定", kFieldLeft, 330, 140, 34);
  HWND cancel = MakeButton(c, page, t::kCancelButton, "取消", kFieldLeft + 160, 330, 140, 34);
  Get(c, function).on_select = [&app](int index) { app.Tasks().Editor().OnFunctionChanged(index); };
  Get(c, kind).on_select = [&app](int index) { app.Tasks().Editor().OnKindChanged(index); };
  Get(c, save).on_click = [&app] { app.Tasks().Editor().Save(); };
  Get(c, cancel).on_click = [&app] { app.Tasks().Editor().Cancel(); };
}

const PageEntry* AllPages(int* count) {
  static const PageEntry pages[] = {
      {"首页页", BuildHomePage},          {"控制台页", BuildConsolePage},
      {"文件配置页", BuildPropertiesPage}, {"系统设置页", BuildSettingsPage},
      {"资源下载页", BuildResourcesPage},  {"意见反馈页", BuildFeedbackPage},
      {"监控控制页", BuildMonitorPage},    {"计划任务页", BuildTasksPage},
      {"自定义参数页", BuildCustomArgsPage}, {"新建计划任务页", BuildTaskEditorPage},
  };
  *count = static_cast<int>(sizeof pages / sizeof pages[0]);
  return pages;
}

}  // namespace vestrant::win

/*
 * Joins the settings page with the startup sequence and describes the home, settings and
 * custom-argument controls. The two objects work through callbacks: the page asks the sequence to
 * apply a Java choice, and the sequence drives the shell, the players, the tasks and the launch.
 * The server in turn asks the sequence for a Java's release and whether a launch has to wait.
 * These callbacks hold references, so the app, the players and the tasks must outlive what is
 * built here.
 */
#include "app/settings/settings_feature.h"

#include <string>

#include "app/console/console_feature.h"
#include "app/frame/pages.h"
#include "app/frame/shell.h"
#include "app/players/players_feature.h"
#include "app/tasks/tasks_feature.h"
#include "config/settings_controls.h"
#include "server/console_output.h"
#include "server/server_control.h"

namespace vestrant {

namespace {
constexpr ControlId kLaunchGroup{"开服设置组"};
}  // namespace

// The page's last callback uses startup_, which is still empty while the page is being built. It
// must not be called before the body below has created the sequence.
SettingsFeature::SettingsFeature(AppServices& app, PlayersFeature& players, TasksFeature& tasks)
    : page_(
          app.GetSettings(), app.GetUi(), app.Pages(), [&app] { app.Server().Control().ApplyEncodingSettings(); },
          [this] { startup_->ApplyJavaChoice(true); }) {
  const SharedTimers shared = app.Shared();
  // Looked up once and kept by the hooks, so the shell must already exist when this feature is
  // built and must not be replaced later.
  Shell& shell = app.GetShell();
  // The console is opened through OnNavClick, the same path as a real click, so the label's work
  // and colours follow. The player panel goes through the list's Apply, and a launch goes through
  // the app's server, where the gate set below also applies.
  startup_ = std::make_unique<StartupSequence>(
      app.Dir(), app.GetSettings(), app.GetUi(), app.GetPoster(), app.GetClock(),
      StartupSequence::Timers{.memory_alarm = shared.memory_alarm,
                              .crash_watchdog = shared.crash_watchdog,
                              .player_list = shared.player_list},
      StartupSequence::Hooks{.detect_java = nullptr,
                             .detect_runtimes = nullptr,
                             .show_player_panel = [&players](bool shown) { players.List().Apply(shown, false); },
                             .show_at_once = [&shell] { shell.ShowAtOnce(); },
                             .start_fade_in = [&shell] { shell.StartFadeIn(); },
                             .switch_to_console = [&shell] { shell.OnNavClick(kNavConsole); },
                             .launch = [&app] { app.Server().Launch(); },
                             .ensure_task_file = [&tasks] { tasks.Tasks().Store().EnsureTaskFile(); }});
  // The launch knows its Java's release, for the console's encoding.
  app.Server().Control().SetJavaReleaseOf([this](const std::string& path) { return startup_->JavaReleaseOf(path); });
  // A launch asked before the search for Java has ended runs on its choice.
  app.Server().SetLaunchGate([this](std::function<void()> then) { return startup_->WaitsForJavaSearch(std::move(then)); });
}

// Fills three separate places in turn: the home page's content, the settings page and the
// custom-argument page. Each In call decides where the controls after it are collected, so a
// control moved across one of these calls changes its place in the creation order.
void SettingsFeature::Describe(DescriptionBuilder& b, SettingsFeature* self) {
  using K = ControlKind;
  using R = StyleRole;
  namespace s = settings_ui;
  // Takes the page's address when an event runs. Capturing the address directly would use `self`
  // while describing, where it may be null.
  auto page = [self] { return &self->page_; };

  // The frame reserves this place ahead of its about tile, so these controls come before it
  // whenever this feature is described.
  b.In(kHomeContentPlace);
  ControlSpec& display =
      b.Add(K::kLabel, s::kDisplay, kHomePage, {24, 24, 750, 300}, "       欢迎使用！Vestrant开服器！");
  display.role = R::kDisplay;
  display.align = Align::kTopLeft;
  display.word_wrap = true;

  ControlSpec& state =
      b.Add(K::kLabel, s::kServerState, kHomePage, {200, 350, 400, 56}, HomeStateText(kStatusStopped, -1));
  state.role = R::kDisplay;
  state.align = Align::kCenter;

  // Shares one row with the state text and the frame's about tile: this one ends at 24 + 160 =
  // 184, the text spans 200 to 600 and the about tile starts at 614. Widening one of them soon
  // makes it overlap its neighbour.
  ControlSpec& run = b.Add(K::kLabel, s::kRunTile, kHomePage, {24, 350, 160, 56}, "运行");
  run.role = R::kTile;
  run.align = Align::kCenter;
  run.hand_cursor = true;
  // Goes through the startup sequence's check and does not call the server's launch from here.
  run.on.click = [self] { self->startup_->RunAutoCheck(); };

  b.In(kSettingsPage);
  // The controls inside are placed relative to the group, not the page: the save row ends at 168 +
  // 32 = 200, within the group's height of 212.
  b.Add(K::kGroup, kLaunchGroup, kSettingsPage, {8, 4, 782, 212}, "开服设置");
  b.Caption(kLaunchGroup, {12, 24, 100, 26}, "java路径：");
  // Reported on each edit, unlike the jar name and the memory fields, which have no event bound
  // here.
  b.Add(K::kEdit, s::kJavaPath, kLaunchGroup, {112, 24, 560, 26}).on.edited = [page](const std::string& text) {
    page()->OnJavaPathEdited(text);
  };
  b.Add(K::kButton, s::kBrowseJava, kLaunchGroup, {680, 24, 90, 26}, "浏览").on.click = [page] { page()->Browse(); };
  // Starts without text. It begins at 460, just past the view button, which ends at 362 + 90 =
  // 452.
  b.Add(K::kLabel, s::kJavaChoice, kLaunchGroup, {460, 128, 318, 24});

  b.Caption(kLaunchGroup, {12, 58, 100, 26}, "服务端文件名：");
  b.Add(K::kEdit, s::kJarName, kLaunchGroup, {112, 58, 400, 26});
  b.Add(K::kButton, s::kClearJar, kLaunchGroup, {520, 58, 90, 26}, "清空").on.click = [page] { page()->ClearJar(); };
  // Handled by the startup sequence, while the clear button beside it goes to the page.
  b.Add(K::kButton, s::kSearchJar, kLaunchGroup, {618, 58, 152, 26}, "自动搜索运行目录").on.click = [self] {
    self->startup_->SearchRunDirectory();
  };

  b.Caption(kLaunchGroup, {12, 92, 100, 26}, "最大内存(MB)：");
  // The default comes from the setting's own definition, so the number shown at first and the
  // stored fallback cannot drift apart.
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
  // A label dressed as a link: role, alignment and hand cursor are set one by one because a label
  // does not get them from its kind.
  ControlSpec& reset = b.Add(K::kLabel, s::kReset, kLaunchGroup, {150, 168, 120, 32}, "初始化");
  reset.role = R::kLink;
  reset.align = Align::kCenter;
  reset.hand_cursor = true;
  reset.on.click = [page] { page()->ResetSettings(); };

  // Read with the other fields when the page is saved.
  b.Caption(kLaunchGroup, {300, 171, 104, 26}, "控制台输出编码", Align::kRight);
  // Output and input are separate choices with the same three entries, so the console can be read
  // in one encoding and written in another.
  b.Add(K::kComboBox, s::kOutEncoding, kLaunchGroup, {410, 171, 130, 26}).items = {"自动", "UTF-8", "系统默认(GBK)"};
  b.Caption(kLaunchGroup, {548, 171, 88, 26}, "指令输入编码", Align::kRight);
  b.Add(K::kComboBox, s::kInEncoding, kLaunchGroup, {640, 171, 130, 26}).items = {"自动", "UTF-8", "系统默认(GBK)"};

  // Under the guard group: the network tools' settings, saved as they are edited.
  b.Caption(kSettingsPage, {20, 426, 96, 26}, "公网IP查询页：");
  // Placed on the page itself, outside the launch group, so these coordinates count from the page:
  // 426 + 26 = 452 stays just inside the page height of 456.
  ControlSpec& ip_page = b.Add(K::kEdit, s::kIpPage, kSettingsPage, {116, 426, 380, 26});
  ip_page.on.edited = [page](const std::string& text) { page()->OnIpPageEdited(text); };
  b.Caption(kSettingsPage, {512, 426, 74, 26}, "Ping主机：");
  ControlSpec& ping_host = b.Add(K::kEdit, s::kPingHost, kSettingsPage, {586, 426, 204, 26});
  ping_host.on.edited = [page](const std::string& text) { page()->OnPingHostEdited(text); };

  // No navigation label leads here: this is entry 8 of kAllPages, and the labels cover 0 to 7. The
  // page therefore carries its own button for going back.
  b.In(kCustomArgsPage);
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

}  // namespace vestrant

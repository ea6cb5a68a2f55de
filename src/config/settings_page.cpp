#include "config/settings_page.h"

#include "base/ini.h"
#include "config/java_runtime.h"
#include "config/settings_controls.h"

namespace vestrant {

namespace {


constexpr std::string_view kSaveIncomplete = "保存失败。请完善所有内容，不能有空。";
constexpr std::string_view kSaved = "保存正常。数据已成功保存。";
constexpr std::string_view kArgsSaved = "保存正常。";
constexpr std::string_view kSaveFailed = "保存异常，数据未成功保存，请确认文件是否被占用。";
constexpr std::string_view kWelcome = "       欢迎使用！Vestrant开服器！";
constexpr std::string_view kSettingsReset = "OK！已将开服器配置删除了啦！";
constexpr std::string_view kArgsReset = "初始化完毕。";

}  // namespace

std::string CustomArgsTemplate(const Settings& settings) {
  const std::string java = settings.ReadSetting(cfg::kMain, cfg::kJava,
                                                settings.Launch().java.empty() ? "<Java路径>" : "");
  return "\"" + java + "\" -Xms" + settings.ReadSetting(cfg::kMain, cfg::kXmx2, cfg::kDefaultXmx2) + "M -Xmx" +
         settings.ReadSetting(cfg::kMain, cfg::kXmx1, cfg::kDefaultXmx1) + "M " +
         "-Djline.terminal=jline.UnsupportedTerminal " + "-jar " +
         settings.ReadSetting(cfg::kMain, cfg::kName, "<服务端名.jar>");
}

SettingsPage::SettingsPage(Settings& settings, Ui& ui, PageControl& pages)
    : settings_(settings), ui_(ui), pages_(pages) {}

void SettingsPage::Browse() {
  const std::string chosen =
      ui_.ChooseFile("选择java路径", "java (" + std::string(JavaLauncherName()) + ");;所有文件 (*)");
  if (!chosen.empty()) ui_.SetText(settings_ui::kJavaPath, chosen);
}

void SettingsPage::ClearJar() { ui_.SetText(settings_ui::kJarName, ""); }

void SettingsPage::Save() {
  const std::string min = ui_.Text(settings_ui::kMinMemory);
  const std::string max = ui_.Text(settings_ui::kMaxMemory);
  const std::string jar = ui_.Text(settings_ui::kJarName);
  const std::string java = ui_.Text(settings_ui::kJavaPath);
  if (min.empty() || max.empty() || jar.empty() || java.empty()) {
    ui_.ShowNotice(std::string(kSaveIncomplete));
    return;
  }
  const std::string_view start = ui_.IsChecked(settings_ui::kAutoStart) ? cfg::kOn : cfg::kOff;
  // A value the file cannot hold is refused before anything is written.
  bool ok = ini::IsStorableValue(jar) && ini::IsStorableValue(java) && ini::IsStorableValue(max) &&
            ini::IsStorableValue(min);
  ok = ok && settings_.WriteSetting(cfg::kMain, cfg::kName, jar);
  ok = ok && settings_.WriteSetting(cfg::kMain, cfg::kJava, java);
  ok = ok && settings_.WriteSetting(cfg::kMain, cfg::kXmx1, max);
  ok = ok && settings_.WriteSetting(cfg::kMain, cfg::kXmx2, min);
  ok = ok && settings_.WriteSetting(cfg::kMain, cfg::kAutoStart, start);
  if (!ok) {
    ui_.MessageBox(std::string(kSaveFailed), "", mb::kOk | mb::kIconError);
    return;
  }
  ui_.ShowNotice(std::string(kSaved));
}

void SettingsPage::RecommendMemory() {
  ui_.SetText(settings_ui::kMaxMemory, std::string(cfg::kDefaultXmx1));
  ui_.SetText(settings_ui::kMinMemory, std::string(cfg::kDefaultXmx2));
}

void SettingsPage::ResetSettings() {
  settings_.ResetSettings();
  ui_.SetText(settings_ui::kJarName, "");
  ui_.SetText(settings_ui::kJavaPath, "");
  ui_.SetText(settings_ui::kMinMemory, std::string(cfg::kDefaultXmx2));
  ui_.SetText(settings_ui::kMaxMemory, std::string(cfg::kDefaultXmx1));
  ui_.SetText(settings_ui::kDisplay, std::string(kWelcome));
  ui_.ShowNotice(std::string(kSettingsReset));
}

void SettingsPage::ViewArguments() {
  pages_.Show(kCustomArgsPageIndex);
  ui_.SetText(settings_ui::kArguments, settings_.ReadCustomArgs());
  if (ui_.Text(settings_ui::kArguments).empty()) ui_.SetText(settings_ui::kArguments, CustomArgsTemplate(settings_));
}

void SettingsPage::ConfirmArguments() {
  if (!settings_.WriteCustomArgs(ui_.Text(settings_ui::kArguments))) {
    ui_.MessageBox(std::string(kSaveFailed), "", mb::kOk | mb::kIconError);
    return;
  }
  ui_.ShowNotice(std::string(kArgsSaved));
  pages_.Show(kSettingsPageIndex);
}

void SettingsPage::ResetArguments() {
  settings_.ResetCustomArgs();
  ui_.SetText(settings_ui::kArguments, "");
  ui_.ShowNotice(std::string(kArgsReset));
  pages_.Show(kSettingsPageIndex);
}

void SettingsPage::Back() { pages_.Show(kSettingsPageIndex); }

}  // namespace vestrant

#include "config/settings.h"

#include "platform/fs.h"
#include "config/settings_controls.h"

namespace vestrant {

Settings::Settings(const RunDir& run_dir)
    : ini_(run_dir.File(cfg::kFile)), custom_args_path_(run_dir.File(cfg::kCustomArgsFile)) {}

std::string Settings::ReadSetting(std::string_view section, std::string_view key, std::string_view def) const {
  return ini_.Read(section, key, def);
}

bool Settings::WriteSetting(std::string_view section, std::string_view key, std::string_view value) const {
  return ini_.Write(section, key, value);
}

bool Settings::FileExists() const { return ini_.Exists(); }

void Settings::LoadLaunchConfig() {
  launch_.java = ReadSetting(cfg::kMain, cfg::kJava);
  launch_.name = ReadSetting(cfg::kMain, cfg::kName);
  launch_.xmx1 = ReadSetting(cfg::kMain, cfg::kXmx1, cfg::kDefaultXmx1);
  launch_.xmx2 = ReadSetting(cfg::kMain, cfg::kXmx2, cfg::kDefaultXmx2);
}

std::string Settings::ReadCustomArgs() const {
  std::string text;
  if (!platform::IsRegularFile(custom_args_path_) || !platform::ReadWholeFile(custom_args_path_, text)) return {};
  return text;
}

bool Settings::WriteCustomArgs(std::string_view text) const {
  return platform::WriteFileAtomic(custom_args_path_, text);
}

void Settings::ResetSettings(Ui& ui) {
  ini_.Remove();
  ui.SetText(settings_ui::kJarName, "");
  ui.SetText(settings_ui::kJavaPath, "");
  launch_ = LaunchConfig{};
  ui.SetText(settings_ui::kMinMemory, std::string(cfg::kDefaultXmx2));
  ui.SetText(settings_ui::kMaxMemory, std::string(cfg::kDefaultXmx1));
  ui.SetText(settings_ui::kDisplay, "       欢迎使用！Vestrant开服器！");
  ui.ShowNotice("OK！已将开服器配置删除了啦！");
}

void Settings::ResetCustomArgs(Ui& ui) {
  platform::RemoveFile(custom_args_path_);
  ui.SetText(settings_ui::kArguments, "");
  ui.ShowNotice("初始化完毕。");
  ui.SetCurrentIndex(kPages, 3);
}

void Settings::RecommendMemory(Ui& ui) {
  ui.SetText(settings_ui::kMaxMemory, std::string(cfg::kDefaultXmx1));
  ui.SetText(settings_ui::kMinMemory, std::string(cfg::kDefaultXmx2));
}

}  // namespace vestrant

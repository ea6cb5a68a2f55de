#pragma once
// The rules of the system-settings page (page 3 of "主要") and of the
// custom-argument page (page 8).
#include <string>

#include "base/page_control.h"
#include "base/ui.h"
#include "config/settings.h"

namespace vestrant {

inline constexpr int kSettingsPageIndex = 3;
inline constexpr int kCustomArgsPageIndex = 8;

// The launch line shown on the custom-argument page when no arguments are
// saved, built from the settings file.
std::string CustomArgsTemplate(const Settings& settings);

class SettingsPage {
 public:
  SettingsPage(Settings& settings, Ui& ui, PageControl& pages);

  // "按钮4": a chosen file into "编辑j"; nothing is saved.
  void Browse();
  // "按钮6".
  void ClearJar();
  // "按钮7".
  void Save();
  // "按钮11".
  void RecommendMemory();
  // Label "初始化".
  void ResetSettings();
  // "按19": the custom-argument page with the saved text or the template.
  void ViewArguments();

  // "按钮15".
  void ConfirmArguments();
  // "按钮18".
  void ResetArguments();
  // "按钮16".
  void Back();

 private:
  Settings& settings_;
  Ui& ui_;
  PageControl& pages_;
};

}  // namespace vestrant

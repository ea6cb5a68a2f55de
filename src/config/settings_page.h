#pragma once
// The rules of the system-settings page (page 3 of "主要") and of the
// custom-argument page (page 8).
#include <functional>
#include <optional>
#include <string>

#include "base/page_control.h"
#include "base/ui.h"
#include "config/settings.h"

namespace vestrant {

inline constexpr int kSettingsPageIndex = 3;
inline constexpr int kCustomArgsPageIndex = 8;

// The launch line the custom-argument page shows as its box's grey hint,
// built from the settings file.
std::string CustomArgsTemplate(const Settings& settings);

// What "初始化" asks first: the fields it resets, and that the rest stays.
std::string ResetSettingsQuestion();

// The encoding boxes as the settings file has them (start-up, reset).
void ShowEncodingSettings(const Settings& settings, Ui& ui);
// The public-IP page and the ping host as the settings file has them.
void ShowNetworkSettings(const Settings& settings, Ui& ui);

class SettingsPage {
 public:
  // `encodings_saved` runs after a save or a reset, so a running server's
  // console takes the encodings at once; `choose_java` after a save, so the
  // Java is chosen again for the jar saved (unless the user chose one).
  SettingsPage(Settings& settings, Ui& ui, PageControl& pages, std::function<void()> encodings_saved = nullptr,
               std::function<void()> choose_java = nullptr);

  // "按钮4": a chosen file into "编辑j"; nothing is saved yet, but the next
  // save keeps that path at later starts ("JavaPinned").
  void Browse();
  // "编辑j" changed by the user: cleared, a browse is forgotten. The saved
  // choice stays until the page is saved with the box empty, which hands
  // the choice back to the manager.
  void OnJavaPathEdited(const std::string& text);
  // "公网IP查询页" / "Ping主机" changed by the user: saved at once (blanks
  // around it dropped). An empty ping host means no ping.
  void OnIpPageEdited(const std::string& text);
  void OnPingHostEdited(const std::string& text);
  // "按钮6".
  void ClearJar();
  // "按钮7": every field in one write of the file, or nothing.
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
  // The custom-argument file as the page was filled from it.
  struct ArgumentsShown {
    std::string file;   // its bytes
    std::string shown;  // what the box gave back once filled
  };

  void SaveEdited(const SettingKey& key, const std::string& text);

  Settings& settings_;
  Ui& ui_;
  PageControl& pages_;
  std::function<void()> encodings_saved_;
  std::function<void()> choose_java_;
  bool java_browsed_ = false;
  std::optional<ArgumentsShown> arguments_;
};

}  // namespace vestrant

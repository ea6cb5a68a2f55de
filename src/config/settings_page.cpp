/*
 * Moves the launch settings between the page's boxes and the settings file, and does the same for
 * the custom launch line on a page of its own. A full save gathers the boxes into one list of
 * entries, writes them together and runs the callbacks only after that write succeeds, while the
 * network boxes are written on each edit. java_browsed_ carries a browse over to the next save,
 * which then pins the path. arguments_ remembers what the custom-line box was filled from, so that
 * confirming can tell an edit from an untouched box.
 */
#include "config/settings_page.h"

#include "base/bytes.h"
#include "config/custom_args_edit.h"
#include "config/java_runtime.h"
#include "config/settings_controls.h"
#include "platform/fs.h"

namespace vestrant {

namespace {

constexpr std::string_view kSaveIncomplete = "保存失败。请完善所有内容，不能有空。";
constexpr std::string_view kSaved = "保存正常。数据已成功保存。";
constexpr std::string_view kArgsSaved = "保存正常。";
constexpr std::string_view kSaveFailed = "保存异常，数据未成功保存，请确认文件是否被占用。";
constexpr std::string_view kWelcome = "       欢迎使用！Vestrant开服器！";
constexpr std::string_view kSettingsReset = "OK！已将开服设置恢复为默认值啦！";
constexpr std::string_view kArgsReset = "初始化完毕。";
constexpr std::string_view kSettingsResetFailed =
    "初始化失败：无法修改开服器配置文件，请确认文件是否被占用。原有配置仍然有效。\r\n";
constexpr std::string_view kArgsResetFailed =
    "初始化失败：无法删除自定义启动参数文件，请确认文件是否被占用。原有参数仍然有效。\r\n";

}  // namespace

std::string ResetSettingsQuestion() {
  std::string fields;
  for (std::string_view field : LaunchFieldsReset()) {
    if (!fields.empty()) fields += "、";
    fields += field;
  }
  return "初始化将把开服设置恢复为默认值：" + fields +
         "。\r\n其余设置保持不变，包括守护机制和只能在 vestrant.cfg 中修改的设置。\r\n确定要初始化吗？";
}

std::string CustomArgsTemplate(const Settings& settings) {
  // The placeholder is the fallback only while the launch record has no Java either; otherwise the
  // fallback is empty.
  const std::string java = settings.Read(setting::kJava, settings.Launch().java.empty() ? "<Java路径>" : "");
  return "\"" + java + "\" -Xms" + settings.Read(setting::kMinMemory) + "M -Xmx" + settings.Read(setting::kMaxMemory) +
         "M " + "-Djline.terminal=jline.UnsupportedTerminal " + "-jar " +
         settings.Read(setting::kName, "<服务端名.jar>");
}

void ShowEncodingSettings(const Settings& settings, Ui& ui) {
  // The saved text is turned into a list position here; Save turns the position back into text
  // with EncodingChoiceValue, so the two mappings have to agree.
  ui.SetCurrentIndex(settings_ui::kOutEncoding, EncodingChoiceIndex(settings.Read(setting::kOutEncoding)));
  ui.SetCurrentIndex(settings_ui::kInEncoding, EncodingChoiceIndex(settings.Read(setting::kInEncoding)));
}

void ShowNetworkSettings(const Settings& settings, Ui& ui) {
  ui.SetText(settings_ui::kIpPage, settings.Read(setting::kIpPage));
  ui.SetText(settings_ui::kPingHost, settings.Read(setting::kPingHost));
}

SettingsPage::SettingsPage(Settings& settings, Ui& ui, PageControl& pages, std::function<void()> encodings_saved,
                           std::function<void()> choose_java)
    : settings_(settings),
      ui_(ui),
      pages_(pages),
      encodings_saved_(std::move(encodings_saved)),
      choose_java_(std::move(choose_java)) {}

void SettingsPage::Browse() {
  const std::string chosen =
      ui_.ChooseFile("选择java路径", "java (" + std::string(JavaLauncherName()) + ");;所有文件 (*)");
  // An empty result leaves both the box and the browse flag as they were.
  if (chosen.empty()) return;
  ui_.SetText(settings_ui::kJavaPath, chosen);
  // Browsing to the path already saved leaves the box equal to the file, so Save could not see the
  // choice by comparing; this flag makes it write the pin anyway.
  java_browsed_ = true;
}

void SettingsPage::OnJavaPathEdited(const std::string& text) {
  // Typed text needs no flag, since Save notices it by comparing the box with the saved path.
  if (text.empty()) java_browsed_ = false;
}

void SettingsPage::SaveEdited(const SettingKey& key, const std::string& text) {
  const std::string value(TrimBlanks(text));
  // The line break stands in for a key the file lacks, so an emptied box still differs from it and
  // is written as empty. An unchanged value costs no write.
  if (settings_.Read(key, "\n") == value) return;
  if (!settings_.Write(key, value)) ui_.ShowNotice(std::string(kSaveFailed));
}

void SettingsPage::OnIpPageEdited(const std::string& text) { SaveEdited(setting::kIpPage, text); }

void SettingsPage::OnPingHostEdited(const std::string& text) { SaveEdited(setting::kPingHost, text); }

void SettingsPage::ClearJar() { ui_.SetText(settings_ui::kJarName, ""); }

void SettingsPage::Save() {
  const std::string min = ui_.Text(settings_ui::kMinMemory);
  const std::string max = ui_.Text(settings_ui::kMaxMemory);
  const std::string jar = ui_.Text(settings_ui::kJarName);
  const std::string java = ui_.Text(settings_ui::kJavaPath);
  // An empty Java box is no missing field: the manager chooses the Java.
  if (min.empty() || max.empty() || jar.empty()) {
    ui_.ShowNotice(std::string(kSaveIncomplete));
    return;
  }
  const std::string_view start = ui_.IsChecked(settings_ui::kAutoStart) ? cfg::kOn : cfg::kOff;
  std::vector<IniFile::Entry> entries = {
      setting::kName.With(jar),
      setting::kMaxMemory.With(max),
      setting::kMinMemory.With(min),
      setting::kAutoStart.With(start),
      setting::kOutEncoding.With(EncodingChoiceValue(ui_.CurrentIndex(settings_ui::kOutEncoding))),
      setting::kInEncoding.With(EncodingChoiceValue(ui_.CurrentIndex(settings_ui::kInEncoding))),
  };
  // A path the user browsed to or typed is theirs: the start-up keeps it.
  if (java.empty()) {
    // No java path entry is added for an empty box: the old path stays in the file until the
    // callback below chooses, and only a pin that is on is switched off.
    if (FlagIsOn(settings_.Read(setting::kJavaPinned))) entries.push_back(setting::kJavaPinned.With(cfg::kOff));
  } else {
    // A path the manager picked and the user left alone stays unpinned: with A in the file and A
    // in the box, no pin is written unless A was browsed to. Typing B over it pins B.
    if (java_browsed_ || java != settings_.Read(setting::kJava)) entries.push_back(setting::kJavaPinned.With(cfg::kOn));
    entries.push_back(setting::kJava.With(java));
  }
  if (!settings_.WriteSettings(entries)) {
    // Returning before the browse flag is cleared lets a second try still pin the path.
    ui_.MessageBox(std::string(kSaveFailed), "", mb::kOk | mb::kIconError);
    return;
  }
  java_browsed_ = false;
  // This runs after the write so that the choice can rest on the jar and pin just saved. It may
  // replace the saved path, so the box is filled again from the file.
  if (choose_java_) {
    choose_java_();
    ui_.SetText(settings_ui::kJavaPath, settings_.Read(setting::kJava));
  }
  if (encodings_saved_) encodings_saved_();
  ui_.ShowNotice(std::string(kSaved));
}

void SettingsPage::RecommendMemory() {
  // Only the boxes change; the file keeps its old limits until Save.
  ui_.SetText(settings_ui::kMaxMemory, std::string(setting::kMaxMemory.fallback));
  ui_.SetText(settings_ui::kMinMemory, std::string(setting::kMinMemory.fallback));
}

void SettingsPage::ResetSettings() {
  // Any answer but yes leaves everything untouched, and the second button is the default, so a
  // stray Enter does not reset.
  if (ui_.MessageBox(ResetSettingsQuestion(), "", mb::kYesNo | mb::kIconQuestion | mb::kDefaultButton2) != mb::kIdYes) {
    return;
  }
  if (!settings_.ResetSettings()) {
    ui_.MessageBox(std::string(kSettingsResetFailed) + settings_.FilePath(), "", mb::kOk | mb::kIconError);
    return;
  }
  java_browsed_ = false;
  // The encoding and network boxes are read back from the file just reset, while the boxes further
  // down get their blank or fallback values directly.
  ShowEncodingSettings(settings_, ui_);
  ShowNetworkSettings(settings_, ui_);
  if (encodings_saved_) encodings_saved_();
  ui_.SetText(settings_ui::kJarName, "");
  ui_.SetText(settings_ui::kJavaPath, "");
  ui_.SetText(settings_ui::kJavaChoice, "");
  ui_.SetText(settings_ui::kMinMemory, std::string(setting::kMinMemory.fallback));
  ui_.SetText(settings_ui::kMaxMemory, std::string(setting::kMaxMemory.fallback));
  ui_.SetText(settings_ui::kDisplay, std::string(kWelcome));
  ui_.ShowNotice(std::string(kSettingsReset));
}

void SettingsPage::ViewArguments() {
  pages_.Show(kCustomArgsPageIndex);
  ArgumentsShown shown{settings_.ReadCustomArgs(), {}};
  // The template only as the hint: a box that opened filled would be used as it stands.
  ui_.SetPlaceholder(settings_ui::kArguments, CustomArgsTemplate(settings_));
  ui_.SetText(settings_ui::kArguments, shown.file);
  // The box may hand its text back changed, for instance in its line ends. Its own version is kept
  // beside the file's, so that an untouched box is not taken for an edit.
  shown.shown = ui_.Text(settings_ui::kArguments);
  arguments_ = std::move(shown);
}

void SettingsPage::ConfirmArguments() {
  if (!arguments_) {
    // Filled by the start-up, not by "查看".
    const std::string file = settings_.ReadCustomArgs();
    // What the box returned at start-up was not kept, so the file's text serves for both sides of
    // the comparison.
    arguments_ = ArgumentsShown{file, file};
  }
  const std::optional<std::string> edited = EditedCustomArgs(
      arguments_->file, arguments_->shown, ui_.Text(settings_ui::kArguments), platform::NativeLineEnd());
  // An empty box over no file is no custom line: no empty file either.
  const bool nothing = edited && edited->empty() && arguments_->file.empty();
  // No result means there is nothing to write. Clearing a box whose file had text does write the
  // empty line, whereas empty over empty is skipped; both skipped cases still end in the success
  // notice. On failure arguments_ stays, so a second try compares with the same text.
  if (edited && !nothing && !settings_.WriteCustomArgs(*edited)) {
    ui_.MessageBox(std::string(kSaveFailed), "", mb::kOk | mb::kIconError);
    return;
  }
  arguments_.reset();
  ui_.ShowNotice(std::string(kArgsSaved));
  pages_.Show(kSettingsPageIndex);
}

void SettingsPage::ResetArguments() {
  // The file goes first: if it cannot be removed, the box and the remembered text still match it.
  if (!settings_.ResetCustomArgs()) {
    ui_.MessageBox(std::string(kArgsResetFailed) + settings_.CustomArgsPath(), "", mb::kOk | mb::kIconError);
    return;
  }
  arguments_.reset();
  ui_.SetText(settings_ui::kArguments, "");
  ui_.ShowNotice(std::string(kArgsReset));
  pages_.Show(kSettingsPageIndex);
}

void SettingsPage::Back() {
  // The box keeps its text here; ViewArguments fills it from the file again.
  arguments_.reset();
  pages_.Show(kSettingsPageIndex);
}

}  // namespace vestrant

#include "properties/properties_page.h"

#include <optional>
#include <utility>

#include "base/bytes.h"
#include "properties/java_properties.h"

namespace vestrant {

namespace {
constexpr std::string_view kTrue = "true";
constexpr std::string_view kFalse = "false";
constexpr std::string_view kSaveFailedTitle = "保存失败！";
constexpr std::string_view kEditorFailedText = "无法打开server.properties文档，请用文本编辑器直接打开：\r\n";
constexpr std::string_view kSaveFailedText =
    "server.properties保存失败！原因可能文档正在被另一个程序调用，请重试几次！ 或者您可以：\r\n"
    "单击直接修改server.properties文档按钮！";
constexpr std::string_view kSavedNotice = "服务器配置文档已经保存！";
constexpr std::string_view kGeneratedText = "没有找到server.properties文档，已自动生成一份配置文档到服务端。";
constexpr std::string_view kReadFailedText = "server.properties文档读取失败！请稍后重试。";
constexpr std::string_view kConflictText =
    "server.properties在本页载入后被其他程序改过，下列设置在文件中也已改变：\r\n";
constexpr std::string_view kConflictQuestion = "\r\n要用本页的设置覆盖它们吗？";
constexpr std::string_view kNotSavedNotice = "server.properties没有保存。";
constexpr std::string_view kUnchangedNotice = "没有修改任何设置，server.properties保持原样。";

const std::vector<std::string_view> kYesNoItems = {"是", "否"};
}  // namespace

const std::array<PropertyField, 15>& PropertyFields() {
  using M = PropertyMapping;
  static const std::array<PropertyField, 15> fields = {{
      {ControlId{"组合框_地狱"}, "allow-nether", M::kYesNo, "允许地狱", kYesNoItems, {}, "true"},
      {ControlId{"编辑框_端口"}, "server-port", M::kRaw, "服务器端口", {}, {}, "25565"},
      {ControlId{"组合框_飞行"}, "allow-flight", M::kYesNo, "允许飞行", kYesNoItems, {}, "false"},
      {ControlId{"编辑框_地图种子"}, "level-seed", M::kRaw, "地图种子", {}, {}, ""},
      {ControlId{"编辑框_天空高度"}, "max-build-height", M::kRaw, "最大建筑高度", {}, {}, "256"},
      {ControlId{"组合框_npc"}, "spawn-npcs", M::kYesNo, "生成村民", kYesNoItems, {}, "true"},
      {ControlId{"组合框_白名单"}, "white-list", M::kYesNo, "启用白名单", kYesNoItems, {}, "false"},
      {ControlId{"组合框_动物"}, "spawn-animals", M::kYesNo, "生成动物", kYesNoItems, {}, "true"},
      {ControlId{"组合框_极限模式"}, "hardcore", M::kYesNo, "极限模式", kYesNoItems, {}, "false"},
      {ControlId{"组合框_正版"}, "online-mode", M::kYesNo, "正版验证", kYesNoItems, {}, "true"},
      {ControlId{"组合框_PVP"}, "pvp", M::kYesNo, "允许PVP", kYesNoItems, {}, "true"},
      {ControlId{"组合框_难度"},
       "difficulty",
       M::kIndex,
       "游戏难度",
       {"和平", "简单", "普通", "困难"},
       {"peaceful", "easy", "normal", "hard"},
       "1"},
      {ControlId{"组合框_服务器模式"},
       "gamemode",
       M::kIndex,
       "游戏模式",
       {"生存", "创造"},
       {"survival", "creative", "adventure", "spectator"},
       "0"},
      {ControlId{"编辑框_人数上限"}, "max-players", M::kRaw, "人数上限", {}, {}, "20"},
      {ControlId{"组合框_怪物"}, "spawn-monsters", M::kYesNo, "生成怪物", kYesNoItems, {}, "true"},
  }};
  return fields;
}

int PropertyItemIndex(const PropertyField& field, std::string_view value) {
  long long index = -1;
  switch (field.mapping) {
    case PropertyMapping::kYesNo:
      return value == kTrue ? 0 : 1;
    case PropertyMapping::kIndex: {
      // Newer servers write names where older ones wrote numbers; a name read
      // as the number 0 would turn "easy" into peaceful on the next save.
      index = ToInt(value);
      for (std::size_t i = 0; i < field.value_names.size(); ++i) {
        if (value == field.value_names[i]) index = static_cast<long long>(i);
      }
      break;
    }
    case PropertyMapping::kRaw:
      return -1;
  }
  return index >= 0 && index < static_cast<long long>(field.items.size()) ? static_cast<int>(index) : -1;
}

PropertiesPage::PropertiesPage(const RunDir& run_dir, Ui& ui, OpenInEditor open_in_editor)
    : ui_(ui), file_(run_dir), open_in_editor_(std::move(open_in_editor)) {}

PropertiesPage::Shown PropertiesPage::Current(const PropertyField& field) const {
  if (field.mapping == PropertyMapping::kRaw) return {ui_.Text(field.control), -1};
  return {{}, ui_.CurrentIndex(field.control)};
}

void PropertiesPage::ShowText(const std::string& text) {
  const auto& fields = PropertyFields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const PropertyField& field = fields[i];
    // A key the file lacks runs with the server's default.
    const std::string value = FindPropertyValue(text, field.key).value_or(std::string(field.initial));
    if (field.mapping == PropertyMapping::kRaw) {
      ui_.SetText(field.control, value);
    } else {
      ui_.SetCurrentIndex(field.control, PropertyItemIndex(field, value));
    }
    // What the control holds now, as the front end gives it back: a later
    // difference is the user's edit.
    shown_[i] = Current(field);
  }
  loaded_text_ = text;
}

void PropertiesPage::ShowInitialValues() { ShowText({}); }

void PropertiesPage::Load() {
  switch (file_.LoadProperties()) {
    case PropertiesLoad::kLoaded:
      break;
    case PropertiesLoad::kMissing:
      ui_.MessageBox(std::string(kPropertiesMissingText), "", mb::kOk);
      return;
    case PropertiesLoad::kReadFailed:
      ui_.MessageBox(std::string(kReadFailedText), "", mb::kOk | mb::kIconError);
      return;
  }
  ShowText(file_.Text());
  // The server refuses such a file as a whole; the page still edits it.
  if (const std::size_t line = ParseProperties(file_.Text()).malformed_line; line > 0) {
    ui_.MessageBox("server.properties 第 " + std::to_string(line) +
                       " 行的 \\u 转义不完整，服务器读不了这个文件，请单击直接修改server.properties文档按钮改正它。",
                   "", mb::kOk | mb::kIconWarning);
  }
}

void PropertiesPage::Save() {
  const auto& fields = PropertyFields();
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (Current(fields[i]) != shown_[i]) changed.push_back(i);
  }
  // Check everything before touching the text, so a refused field changes nothing.
  for (std::size_t i : changed) {
    const PropertyField& field = fields[i];
    if (field.mapping == PropertyMapping::kRaw && HasLineBreak(ui_.Text(field.control))) {
      ui_.MessageBox("“" + std::string(field.label) + "”中不能有换行，server.properties没有保存。",
                     std::string(kSaveFailedTitle), mb::kOk | mb::kIconWarning);
      return;
    }
  }
  // The file as it is now: edits made elsewhere since the load are kept.
  file_.SetText({});
  if (file_.LoadProperties() == PropertiesLoad::kReadFailed) {
    ui_.MessageBox(std::string(kSaveFailedText), std::string(kSaveFailedTitle), mb::kOk | mb::kIconError);
    return;
  }
  // The value each changed control writes.
  std::vector<std::pair<const PropertyField*, std::string>> writes;
  for (std::size_t i : changed) {
    const PropertyField& field = fields[i];
    const int index = ui_.CurrentIndex(field.control);
    switch (field.mapping) {
      case PropertyMapping::kYesNo:
        writes.emplace_back(&field, std::string(index == 0 ? kTrue : kFalse));
        break;
      case PropertyMapping::kIndex:
        // No item selected: the value in the file names none of them; keep it.
        if (index >= 0 && index < static_cast<int>(field.items.size())) {
          writes.emplace_back(&field, std::to_string(index));
        }
        break;
      case PropertyMapping::kRaw:
        writes.emplace_back(&field, ui_.Text(field.control));
        break;
    }
  }
  if (writes.empty()) {
    ShowText(file_.Text());
    ui_.ShowNotice(std::string(kUnchangedNotice));
    return;
  }
  // A key changed here and, differently, in the file since the load.
  std::string clashes;
  for (const auto& [field, value] : writes) {
    const std::optional<std::string> now = FindPropertyValue(file_.Text(), field->key);
    if (now != FindPropertyValue(loaded_text_, field->key) && now != value) {
      clashes += std::string(field->label) + "（" + std::string(field->key) + "）\r\n";
    }
  }
  if (!clashes.empty() && ui_.MessageBox(std::string(kConflictText) + clashes + std::string(kConflictQuestion), "",
                                         mb::kYesNo | mb::kIconWarning) != mb::kIdYes) {
    ui_.ShowNotice(std::string(kNotSavedNotice));
    return;
  }
  for (const auto& [field, value] : writes) file_.SetPropertyValue(field->key, value);
  switch (file_.SaveProperties()) {
    case PropertiesSave::kSaved:
      ShowText(file_.Text());
      ui_.ShowNotice(std::string(kSavedNotice));
      break;
    case PropertiesSave::kGenerated:
      ShowText(file_.Text());
      ui_.MessageBox(std::string(kGeneratedText), "", mb::kOk | mb::kIconWarning);
      break;
    case PropertiesSave::kWriteFailed:
      // The page keeps the user's edits and what it was loaded from, so
      // another press tries the same save again.
      ui_.MessageBox(std::string(kSaveFailedText), std::string(kSaveFailedTitle), mb::kOk | mb::kIconError);
      break;
  }
}

void PropertiesPage::EditFile() {
  if (!file_.Exists()) {
    ui_.MessageBox(std::string(kPropertiesMissingText), "", mb::kOk);
    return;
  }
  if (!open_in_editor_ || !open_in_editor_(file_.Path())) {
    ui_.MessageBox(std::string(kEditorFailedText) + file_.Path(), "", mb::kOk | mb::kIconWarning);
  }
}

}  // namespace vestrant

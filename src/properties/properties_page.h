#pragma once
// Rules of the file-configuration page: fifteen controls, each bound to one
// key of server.properties, read and written in the order of the table.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ui.h"
#include "platform/run_dir.h"
#include "properties/properties_file.h"

namespace vestrant {

enum class PropertyMapping {
  kYesNo,  // "是"/"否": "true" selects 是; 是 writes "true", anything else "false"
  kIndex,  // the value as an integer is the selected item; written back as decimal
  kRaw,    // an edit box with the value's bytes
};

struct PropertyField {
  ControlId control;
  std::string_view key;
  PropertyMapping mapping;
  std::string_view label;                     // the caption beside the control
  std::vector<std::string_view> items;        // combo items; empty for edit boxes
  std::vector<std::string_view> value_names;  // kIndex: names newer servers write, by index
  std::string_view initial;                   // shown before any file was read
};

// In the order the page reads and writes them.
const std::array<PropertyField, 15>& PropertyFields();

// The item a value selects, or -1 when it names none of the items.
int PropertyItemIndex(const PropertyField& field, std::string_view value);

inline constexpr ControlId kSaveButton{"保存server"};
inline constexpr ControlId kReloadButton{"按钮9"};
inline constexpr ControlId kEditFileButton{"按钮3"};

class PropertiesPage {
 public:
  // Opens a file in the system's editor; true when the editor could be started.
  using OpenInEditor = std::function<bool(const std::string& path)>;

  PropertiesPage(const RunDir& run_dir, Ui& ui, OpenInEditor open_in_editor);

  // Once the controls exist: the values a new server starts with, so that a
  // save before the server's first start writes a usable file.
  void ShowInitialValues();
  // Opening the page and "重新配置": the file into the controls, or the
  // missing-file message with the controls left as they are.
  void Load();
  // "保存server": every control into the text, then the file is written.
  void Save();
  // "修改server.properties文档".
  void EditFile();

  PropertiesFile& File() { return file_; }

 private:
  void Show(const PropertyField& field, std::string_view value);

  Ui& ui_;
  PropertiesFile file_;
  OpenInEditor open_in_editor_;
};

}  // namespace vestrant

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
  std::string_view initial;                   // the server's default: shown for a missing key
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

  // Once the controls exist: the server's defaults, as for a file that is
  // still to be written.
  void ShowInitialValues();
  // Opening the page and "重新配置": the file into the controls, a missing key
  // as the server's default; or the missing-file message with the controls
  // left as they are.
  void Load();
  // "保存server": the file as it is now, with only the keys whose control the
  // user changed since the page was filled set from their controls; every
  // other byte stays. A changed key that was also changed in the file since
  // then is overwritten only when the user says yes.
  void Save();
  // "修改server.properties文档".
  void EditFile();

  PropertiesFile& File() { return file_; }

 private:
  // What one control holds: the text of an edit box or a combo's index.
  struct Shown {
    std::string text;
    int index = -1;
    friend bool operator==(const Shown&, const Shown&) = default;
  };
  Shown Current(const PropertyField& field) const;
  // Every control from that text, which becomes what edits are measured from.
  void ShowText(const std::string& text);

  Ui& ui_;
  PropertiesFile file_;
  OpenInEditor open_in_editor_;
  std::string loaded_text_;  // the file as the controls were last filled from it
  std::array<Shown, 15> shown_{};
};

}  // namespace vestrant

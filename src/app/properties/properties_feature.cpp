/*
 * Builds the server.properties page from the field table, so the table decides which settings
 * appear, in which order and with which kind of control. The buttons pass straight to the page
 * object, which loads, saves and opens the file. A click on the navigation label loads the page as
 * well.
 */
#include "app/properties/properties_feature.h"

#include <string>

#include "app/frame/pages.h"
#include "app/frame/shell.h"
#include "platform/desktop.h"

namespace vestrant {

namespace {
constexpr ControlId kPropertiesGroup{"分组框_服务器配置"};
}  // namespace

// Load is registered as the work done after the label is marked current and before the page is
// switched, so the values are loaded again on each click. The handler keeps `this`, so the object
// must still exist whenever the label is clicked.
PropertiesFeature::PropertiesFeature(AppServices& app) : page_(app.Dir(), app.GetUi(), platform::OpenFileInEditor) {
  app.GetShell().SetNavWork(kNavProperties, nullptr, [this] { page_.Load(); });
}

void PropertiesFeature::Describe(DescriptionBuilder& b, PropertiesFeature* self) {
  using K = ControlKind;
  // Three columns of five settings, in the order of the field table.
  constexpr int kRowsPerColumn = 5;
  constexpr int kColumnLeft = 16;
  constexpr int kColumnWidth = 252;
  constexpr int kRowTop = 32;
  constexpr int kRowHeight = 50;
  constexpr int kLabelWidth = 96;
  constexpr int kControlWidth = 136;
  constexpr int kControlHeight = 26;
  constexpr int kGroupTop = 44;
  // 32 + 5 * 50 + 4 = 286: the rows plus a small margin at the bottom.
  constexpr int kGroupHeight = kRowTop + kRowsPerColumn * kRowHeight + 4;

  b.In(kPropertiesPage);
  b.Heading(kPropertiesPage, {16, 10, 500, 24}, "服务器配置（server.properties）");
  b.Add(K::kGroup, kPropertiesGroup, kPropertiesPage, {12, kGroupTop, 774, kGroupHeight}, "常用设置");

  const auto& fields = PropertyFields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const PropertyField& field = fields[i];
    // Fills column by column: field 7 lands in column 1, row 2, at left 16 + 252 = 268 and top 32
    // + 100 = 132. A 16th field would start a fourth column at 772, at the edge of the group,
    // which is 774 wide.
    const int column = static_cast<int>(i) / kRowsPerColumn;
    const int row = static_cast<int>(i) % kRowsPerColumn;
    const int left = kColumnLeft + column * kColumnWidth;
    const int top = kRowTop + row * kRowHeight;
    b.Caption(kPropertiesGroup, {left, top, kLabelWidth, kControlHeight}, std::string(field.label) + "：",
              Align::kRight);
    const Rect place{left + kLabelWidth + 4, top, kControlWidth, kControlHeight};
    // A raw value is typed freely; any other mapping offers the field's own items as choices.
    if (field.mapping == PropertyMapping::kRaw) {
      b.Add(K::kEdit, field.control, kPropertiesGroup, place);
    } else {
      b.Add(K::kComboBox, field.control, kPropertiesGroup, place).items = ItemStrings(field.items);
    }
  }

  // 44 + 286 + 20 = 350, so the buttons move along if the number of rows changes.
  const int buttons_top = kGroupTop + kGroupHeight + 20;
  b.Add(K::kButton, kSaveButton, kPropertiesPage, {16, buttons_top, 150, 34}, "保存配置").on.click = [self] {
    self->page_.Save();
  };
  b.Add(K::kButton, kReloadButton, kPropertiesPage, {182, buttons_top, 150, 34}, "重新配置").on.click = [self] {
    self->page_.Load();
  };
  b.Add(K::kButton, kEditFileButton, kPropertiesPage, {348, buttons_top, 220, 34}, "修改server.properties文档")
      .on.click = [self] { self->page_.EditFile(); };
  b.Caption(kPropertiesPage, {16, buttons_top + 46, 500, 22}, "修改后请重启服务器，新的配置才会生效。");
}

}  // namespace vestrant

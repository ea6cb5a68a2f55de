/*
 * Builds the server.properties page from the PropertyFields() table: a labelled control per entry,
 * laid out in a grid, with buttons below that save, reload or open the file through Properties().
 * The controls take their type, choices and object names from the table, so adding or reordering
 * entries changes the page without touching the loop.
 */
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/application.h"
#include "gui/qt/pages/pages.h"
#include "gui/qt/qt_ui.h"
#include "properties/properties_page.h"

namespace vestrant::qt {

namespace {
// Three columns of five settings, in the order of the table.
constexpr int kColumns = 3;
constexpr int kRowsPerColumn = 5;
constexpr int kColumnLeft = 16;
// A column uses 96 for the label, 4 between and 136 for the control, 236 in all, which leaves 16
// before the next column.
constexpr int kColumnWidth = 252;
constexpr int kRowTop = 32;
constexpr int kRowHeight = 50;
constexpr int kLabelWidth = 96;
constexpr int kControlWidth = 136;
constexpr int kControlHeight = 26;
}  // namespace

QWidget* BuildPropertiesPage(PageContext& ctx) {
  auto* page = new QWidget();
  auto* title = new QLabel(QStringLiteral(u"服务器配置（server.properties）"), page);
  title->setGeometry(16, 10, 500, 24);
  QFont big = title->font();
  big.setPointSize(12);
  title->setFont(big);

  auto* group = new QGroupBox(QStringLiteral(u"常用设置"), page);
  group->setObjectName(QStringLiteral(u"分组框_服务器配置"));
  // The height follows the rows: 32 + 5 * 50 + 4 = 286.
  group->setGeometry(12, 44, 774, kRowTop + kRowsPerColumn * kRowHeight + 4);

  const auto& fields = PropertyFields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const PropertyField& field = fields[i];
    // Fills downwards first: entry 7 gets column 1 and row 2, so left is 16 + 252 = 268 and top is
    // 32 + 100 = 132.
    const int column = static_cast<int>(i) / kRowsPerColumn;
    const int row = static_cast<int>(i) % kRowsPerColumn;
    const int left = kColumnLeft + column * kColumnWidth;
    const int top = kRowTop + row * kRowHeight;
    // Checks the grid constants, not the table's length. An entry with index 15 would start column
    // 3 at left 772, at the edge of the 774 wide group.
    static_assert(kColumns * kRowsPerColumn == 15);

    auto* label = new QLabel(FromBytes(field.label) + QStringLiteral(u"："), group);
    label->setGeometry(left, top, kLabelWidth, kControlHeight);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    QWidget* control = nullptr;
    // Raw properties are typed freely; the other mappings offer the table's fixed items, kept in
    // table order so that an index means the same in both.
    if (field.mapping == PropertyMapping::kRaw) {
      control = new QLineEdit(group);
    } else {
      auto* combo = new QComboBox(group);
      for (std::string_view item : field.items) combo->addItem(FromBytes(item));
      control = combo;
    }
    control->setObjectName(FromBytes(field.control));
    control->setGeometry(left + kLabelWidth + 4, top, kControlWidth, kControlHeight);
    label->setBuddy(control);
  }

  // 44 is the group's top on the page, so this gives 44 + 286 + 20 = 350 and follows the group
  // when rows are added.
  const int buttons_top = 44 + group->height() + 20;
  auto* save = new QPushButton(QStringLiteral(u"保存配置"), page);
  save->setObjectName(FromBytes(kSaveButton));
  save->setGeometry(16, buttons_top, 150, 34);
  auto* reload = new QPushButton(QStringLiteral(u"重新配置"), page);
  reload->setObjectName(FromBytes(kReloadButton));
  reload->setGeometry(182, buttons_top, 150, 34);
  auto* edit = new QPushButton(QStringLiteral(u"修改server.properties文档"), page);
  edit->setObjectName(FromBytes(kEditFileButton));
  edit->setGeometry(348, buttons_top, 220, 34);

  auto* hint = new QLabel(QStringLiteral(u"修改后请重启服务器，新的配置才会生效。"), page);
  hint->setGeometry(16, buttons_top + 46, 500, 22);

  Application& app = ctx.app;
  QObject::connect(save, &QPushButton::clicked, page, [&app] { app.Properties().Save(); });
  QObject::connect(reload, &QPushButton::clicked, page, [&app] { app.Properties().Load(); });
  QObject::connect(edit, &QPushButton::clicked, page, [&app] { app.Properties().EditFile(); });
  return page;
}

}  // namespace vestrant::qt

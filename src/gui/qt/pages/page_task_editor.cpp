/*
 * Builds the form for a scheduled task: name, function, command, kind, time and remark, with
 * buttons to save or cancel. Labels and fields are placed in two columns by the helpers, and the
 * fields take their object names and choices from the tasks namespace. Changes of function or kind
 * and both buttons go to Tasks().Editor().
 */
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/application.h"
#include "gui/qt/pages/pages.h"
#include "gui/qt/qt_ui.h"
#include "tasks/scheduled_tasks.h"

namespace vestrant::qt {

namespace {
constexpr int kLeft = 24;
constexpr int kLabelWidth = 300;
// 24 + 300 + 8 = 332, so the fields end at 632, which is also the right edge of the time group (24
// + 608).
constexpr int kFieldLeft = kLeft + kLabelWidth + 8;
constexpr int kFieldWidth = 300;
constexpr int kHeight = 26;

// Right-aligned, so the text ends next to its field; passing the same top to AddField puts both on
// one row.
QLabel* AddLabel(QWidget* parent, const QString& text, int top) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(kLeft, top, kLabelWidth, kHeight);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

// Makes the field of a row. W must be a widget that can be constructed from its parent alone, such
// as QLineEdit or QComboBox; returning W* saves the caller a cast.
template <typename W>
W* AddField(QWidget* parent, std::string_view name, int top) {
  auto* w = new W(parent);
  w->setObjectName(FromBytes(name));
  w->setGeometry(kFieldLeft, top, kFieldWidth, kHeight);
  return w;
}
}  // namespace

QWidget* BuildTaskEditorPage(PageContext& ctx) {
  namespace t = tasks;
  auto* page = new QWidget();
  auto* title = new QLabel(QStringLiteral(u"新建计划任务界面"), page);
  title->setGeometry(16, 10, 400, 24);
  QFont big = title->font();
  big.setPointSize(12);
  title->setFont(big);

  AddLabel(page, QStringLiteral(u"新建计划任务序号（自定义，不可重复）："), 50);
  AddField<QLineEdit>(page, t::kNameBox, 50);

  AddLabel(page, QStringLiteral(u"任务功能："), 88);
  auto* function = AddField<QComboBox>(page, t::kFunctionBox, 88);
  // The items keep the order of kFunctionItems, since OnFunctionChanged receives nothing but the
  // index.
  for (std::string_view item : t::kFunctionItems) function->addItem(FromBytes(item));

  // This label gets an object name, unlike the fixed ones, so that it can be found and changed
  // later.
  QLabel* command_label = AddLabel(page, QStringLiteral(u"命令："), 126);
  command_label->setObjectName(FromBytes(t::kCommandLabel));
  AddField<QLineEdit>(page, t::kCommandBox, 126);

  AddLabel(page, QStringLiteral(u"任务属性："), 164);
  auto* kind = AddField<QComboBox>(page, t::kKindBox, 164);
  for (std::string_view item : t::kKindItems) kind->addItem(FromBytes(item));

  // The group starts with the one-time captions. Its title and the labels on both sides of the box
  // have names of their own, so the wording can be switched without rebuilding the page.
  auto* group = new QGroupBox(FromBytes(t::kOneTimeCaptions.group), page);
  group->setObjectName(FromBytes(t::kTimeGroup));
  group->setGeometry(kLeft, 200, 608, 64);
  auto* before = new QLabel(FromBytes(t::kOneTimeCaptions.before), group);
  before->setObjectName(FromBytes(t::kTimeBefore));
  // Inside the group, positions count from the group's corner: the box at 112 follows the label's
  // end at 106.
  before->setGeometry(16, 26, 90, kHeight);
  before->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* minutes = new QLineEdit(group);
  minutes->setObjectName(FromBytes(t::kTimeBox));
  minutes->setGeometry(112, 26, 80, kHeight);
  auto* after = new QLabel(FromBytes(t::kOneTimeCaptions.after), group);
  after->setObjectName(FromBytes(t::kTimeAfter));
  after->setGeometry(200, 26, 390, kHeight);

  AddLabel(page, QStringLiteral(u"任务备注（可不填，中英随意）："), 280);
  AddField<QLineEdit>(page, t::kRemarkBox, 280);

  auto* save = new QPushButton(QStringLiteral(u"确定"), page);
  save->setObjectName(FromBytes(t::kSaveButton));
  save->setGeometry(kFieldLeft, 330, 140, 34);
  auto* cancel = new QPushButton(QStringLiteral(u"取消"), page);
  cancel->setObjectName(FromBytes(t::kCancelButton));
  cancel->setGeometry(kFieldLeft + 160, 330, 140, 34);

  Application& app = ctx.app;
  // Connected last: filling a combo box moves its index from -1 to 0, and an earlier connection
  // would call the editor while the form is still incomplete.
  QObject::connect(function, &QComboBox::currentIndexChanged, page,
                   [&app](int index) { app.Tasks().Editor().OnFunctionChanged(index); });
  QObject::connect(kind, &QComboBox::currentIndexChanged, page,
                   [&app](int index) { app.Tasks().Editor().OnKindChanged(index); });
  QObject::connect(save, &QPushButton::clicked, page, [&app] { app.Tasks().Editor().Save(); });
  QObject::connect(cancel, &QPushButton::clicked, page, [&app] { app.Tasks().Editor().Cancel(); });
  return page;
}

}  // namespace vestrant::qt

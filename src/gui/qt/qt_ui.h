/*
 * Declares the Qt side of the core's Ui interface, where callers name a control by its ControlId
 * and never touch a widget. WidgetBuilder calls Register for each named widget it creates, so a
 * control has to be built before calls can reach it. SetDescription hands over the description
 * together with a callback that builds a dialog's children, because the builder's normal pass
 * leaves windows out. Text is std::string on the core's side and QString on Qt's, with FromBytes
 * and ToBytes between them.
 */
#pragma once
// The core's Ui over the widgets built from the window description, found by
// their handles.
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "base/ui.h"
#include "base/window_spec.h"

namespace vestrant::qt {}  // namespace vestrant::qt
#include "gui/qt/notice_window.h"
namespace vestrant::qt {

class QtUi final : public Ui {
 public:
  explicit QtUi(QWidget* window);
  ~QtUi() override;

  void SetText(ControlId control, const std::string& text) override;
  void AppendText(ControlId control, const std::string& text) override;
  std::string Text(ControlId control) const override;
  void SetEnabled(ControlId control, bool enabled) override;
  bool IsEnabled(ControlId control) const override;
  void SetVisible(ControlId control, bool visible) override;
  bool IsVisible(ControlId control) const override;
  void SetChecked(ControlId control, bool checked) override;
  bool IsChecked(ControlId control) const override;
  void SetCurrentIndex(ControlId control, int index) override;
  int CurrentIndex(ControlId control) const override;
  void SetWidth(ControlId control, int width) override;
  void SetFillColor(ControlId control, Rgb colour) override;
  void SetPlaceholder(ControlId control, const std::string& text) override;
  void SetItems(ControlId control, const std::vector<std::string>& items) override;
  std::vector<std::string> Items(ControlId control) const override;
  void SetSeries(ControlId chart, const ChartSeries& series) override;
  void SelectLineText(ControlId control, std::size_t line, std::size_t byte_column, std::size_t byte_length) override;
  void SetLineSource(ControlId control, const LineSource* source) override;
  void LinesChanged(ControlId control, bool follow_end) override;
  void CopyToClipboard(const std::string& text) override;
  void SetOpacity(int alpha) override;
  int MessageBox(const std::string& text, const std::string& title, unsigned flags) override;
  void ShowNotice(const std::string& text) override;
  void Beep() override;
  int PopupMenu(ControlId menu) override;
  void ShowDialog(ControlId dialog) override;
  void CloseDialog(ControlId dialog) override;
  std::string ChooseFile(const std::string& title, const std::string& filter) override;
  void EndProcess(int code) override;

  // The description the widgets were built from, and the builder of a dialog's widgets.
  void SetDescription(const WindowSpec* spec, std::function<void(ControlId, QWidget*)> build_children);
  void Register(ControlId control, QWidget* widget);
  QWidget* Find(ControlId control) const;
  NoticeWindow* Notice() const { return notice_; }
  // Tests replace the end of the process.
  void SetEndProcessHook(std::function<void(int)> hook) { end_process_hook_ = std::move(hook); }

 private:
  QWidget* window_;
  // Null until a description is set. The pointer does not own the description.
  const WindowSpec* spec_ = nullptr;
  std::function<void(ControlId, QWidget*)> build_children_;
  // A QPointer turns null when Qt deletes its widget, so an entry can outlast the widget and needs
  // a null test before use.
  std::map<std::string, QPointer<QWidget>, std::less<>> widgets_;
  // Mutable so that const members can add to it too.
  mutable std::set<std::string, std::less<>> reported_;
  // Notice() returns null before a notice window exists and again after Qt has destroyed it.
  QPointer<NoticeWindow> notice_;
  std::function<void(int)> end_process_hook_;
};

// The builder passes captions, items and placeholders through FromBytes, and edited text comes
// back to the core's callbacks through ToBytes.
QString FromBytes(std::string_view bytes);
std::string ToBytes(const QString& text);

}  // namespace vestrant::qt

#pragma once
// The core's Ui over the widgets of the main window, found by object name.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "base/ui.h"

namespace vestrant::qt {

}  // namespace vestrant::qt
#include "gui/qt/notice_window.h"
namespace vestrant::qt {

class QtUi final : public Ui {
 public:
  explicit QtUi(QWidget* window);
  ~QtUi() override;

  void SetText(std::string_view control, const std::string& text) override;
  void AppendText(std::string_view control, const std::string& text) override;
  std::string Text(std::string_view control) const override;
  void SetEnabled(std::string_view control, bool enabled) override;
  bool IsEnabled(std::string_view control) const override;
  void SetVisible(std::string_view control, bool visible) override;
  bool IsVisible(std::string_view control) const override;
  void SetChecked(std::string_view control, bool checked) override;
  bool IsChecked(std::string_view control) const override;
  void SetCurrentIndex(std::string_view control, int index) override;
  int CurrentIndex(std::string_view control) const override;
  void SetWidth(std::string_view control, int width) override;
  void SetFillColor(std::string_view control, Rgb colour) override;
  void SetItems(std::string_view control, const std::vector<std::string>& items) override;
  std::vector<std::string> Items(std::string_view control) const override;
  void SetOpacity(int alpha) override;
  int MessageBox(const std::string& text, const std::string& title, unsigned flags) override;
  void ShowNotice(const std::string& text) override;
  void Beep() override;
  int PopupMenu(std::string_view menu, const std::vector<std::string>& entries) override;
  std::string ChooseFile(const std::string& title, const std::string& filter) override;
  void EndProcess(int code) override;

  QWidget* Find(std::string_view control) const;
  NoticeWindow* Notice() const { return notice_; }
  // Tests replace the end of the process.
  void SetEndProcessHook(std::function<void(int)> hook) { end_process_hook_ = std::move(hook); }

 private:
  QWidget* window_;
  QPointer<NoticeWindow> notice_;
  std::function<void(int)> end_process_hook_;
};

QString FromBytes(std::string_view bytes);
std::string ToBytes(const QString& text);

}  // namespace vestrant::qt

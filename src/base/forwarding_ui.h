/*
 * Holds a reference to another Ui and hands it each call with the arguments and the result
 * unchanged, so a derived class starts out behaving just like the Ui it wraps. No control state is
 * kept here, which lets decorators be stacked: each layer's inner Ui may itself be a decorator. An
 * override that still wants the wrapped behaviour calls it through Inner() or the ForwardingUi
 * version of the method; calling its own virtual method again would recurse.
 */
#pragma once
// A Ui that passes every call on to another one. A decorator derives from it
// and overrides only the calls it watches; a call added to Ui gets its
// forwarding line here, beside the interface.
#include "base/ui.h"

namespace vestrant {

class ForwardingUi : public Ui {
 public:
  // Keeps the reference, not a copy, so `inner` must outlive this object.
  explicit ForwardingUi(Ui& inner) : inner_(inner) {}

  void SetText(ControlId c, const std::string& t) override { inner_.SetText(c, t); }
  void AppendText(ControlId c, const std::string& t) override { inner_.AppendText(c, t); }
  std::string Text(ControlId c) const override { return inner_.Text(c); }
  void SetEnabled(ControlId c, bool e) override { inner_.SetEnabled(c, e); }
  bool IsEnabled(ControlId c) const override { return inner_.IsEnabled(c); }
  void SetVisible(ControlId c, bool v) override { inner_.SetVisible(c, v); }
  bool IsVisible(ControlId c) const override { return inner_.IsVisible(c); }
  void SetChecked(ControlId c, bool v) override { inner_.SetChecked(c, v); }
  bool IsChecked(ControlId c) const override { return inner_.IsChecked(c); }
  void SetCurrentIndex(ControlId c, int i) override { inner_.SetCurrentIndex(c, i); }
  int CurrentIndex(ControlId c) const override { return inner_.CurrentIndex(c); }
  void SetWidth(ControlId c, int w) override { inner_.SetWidth(c, w); }
  void SetPlaceholder(ControlId c, const std::string& t) override { inner_.SetPlaceholder(c, t); }
  void SetFillColor(ControlId c, Rgb colour) override { inner_.SetFillColor(c, colour); }
  void SetItems(ControlId c, const std::vector<std::string>& items) override { inner_.SetItems(c, items); }
  std::vector<std::string> Items(ControlId c) const override { return inner_.Items(c); }
  void SetSeries(ControlId c, const ChartSeries& series) override { inner_.SetSeries(c, series); }
  void SelectLineText(ControlId c, std::size_t line, std::size_t byte_column, std::size_t byte_length) override {
    inner_.SelectLineText(c, line, byte_column, byte_length);
  }
  // The pointer goes through as given; this layer neither keeps the source nor frees it.
  void SetLineSource(ControlId c, const LineSource* source) override { inner_.SetLineSource(c, source); }
  void LinesChanged(ControlId c, bool follow_end) override { inner_.LinesChanged(c, follow_end); }
  void SetOpacity(int alpha) override { inner_.SetOpacity(alpha); }
  int MessageBox(const std::string& text, const std::string& title, unsigned flags) override {
    return inner_.MessageBox(text, title, flags);
  }
  void ShowNotice(const std::string& text) override { inner_.ShowNotice(text); }
  void Beep() override { inner_.Beep(); }
  int PopupMenu(ControlId menu) override { return inner_.PopupMenu(menu); }
  void ShowDialog(ControlId dialog) override { inner_.ShowDialog(dialog); }
  void CloseDialog(ControlId dialog) override { inner_.CloseDialog(dialog); }
  std::string ChooseFile(const std::string& title, const std::string& filter) override {
    return inner_.ChooseFile(title, filter);
  }
  void CopyToClipboard(const std::string& text) override { inner_.CopyToClipboard(text); }
  void EndProcess(int code) override { inner_.EndProcess(code); }

 protected:
  // Const yet gives a mutable Ui, as a reference member does not pass on the constness of its
  // holder. This lets a const read-back in a derived class also call setters on the wrapped Ui.
  Ui& Inner() const { return inner_; }

 private:
  // Not owned. Being a reference, it can't be pointed at another Ui later, and it leaves the class
  // without assignment.
  Ui& inner_;
};

}  // namespace vestrant

#pragma once
// The pages of the page control whose controls a front end makes when they
// are first needed instead of before the first paint. The core's calls go
// through this Ui: what it sets on a control not yet made is kept, read back
// as the made control would answer, and set on it once it is made; a call
// that only a made control can answer, and a switch to the page, make the
// page first.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/forwarding_ui.h"
#include "base/ui.h"
#include "base/window_spec.h"

namespace vestrant {

class LineSource;

// What the core set on a control not yet made; only what it set.
struct PendingControl {
  std::optional<std::string> text;
  std::optional<bool> enabled, visible, checked;
  std::optional<int> index;
  std::optional<std::vector<std::string>> items;
  std::optional<std::string> placeholder;
  std::optional<Rgb> fill;
  std::optional<int> width;
  std::optional<const LineSource*> source;
  std::optional<ChartSeries> series;
  std::optional<bool> lines_changed;  // with follow_end
};

class DeferredPages final : public ForwardingUi {
 public:
  // `make_page` makes the controls of a page under its window (the front
  // end's builder); the page's own window exists already.
  DeferredPages(Ui& inner, std::function<void(ControlId page)> make_page)
      : ForwardingUi(inner), make_page_(std::move(make_page)) {}

  // Which page each control of the description lies on. Every page of the
  // page control but the first (the one on show at start) is deferred: the
  // builder leaves its controls for later.
  void Describe(const WindowSpec& spec);
  bool IsDeferred(std::string_view page) const { return deferred_.count(page) > 0; }
  // The deferred page a control lies on; empty when it lies on none.
  std::string DeferredPageOf(ControlId control) const;
  // The first deferred page, in the description's order; empty when none is.
  std::string FirstDeferred() const;
  // Makes a deferred page's controls and sets on them what was kept; false
  // when they are made already.
  bool MakePage(std::string_view page);

  void SetText(ControlId c, const std::string& t) override;
  void AppendText(ControlId c, const std::string& t) override;
  std::string Text(ControlId c) const override;
  void SetEnabled(ControlId c, bool e) override;
  bool IsEnabled(ControlId c) const override;
  void SetVisible(ControlId c, bool v) override;
  bool IsVisible(ControlId c) const override;
  void SetChecked(ControlId c, bool v) override;
  bool IsChecked(ControlId c) const override;
  void SetCurrentIndex(ControlId c, int i) override;
  int CurrentIndex(ControlId c) const override;
  void SetWidth(ControlId c, int w) override;
  void SetPlaceholder(ControlId c, const std::string& t) override;
  void SetFillColor(ControlId c, Rgb colour) override;
  void SetItems(ControlId c, const std::vector<std::string>& items) override;
  std::vector<std::string> Items(ControlId c) const override;
  void SetSeries(ControlId c, const ChartSeries& series) override;
  void SelectLineText(ControlId c, std::size_t line, std::size_t byte_column, std::size_t byte_length) override;
  void SetLineSource(ControlId c, const LineSource* source) override;
  void LinesChanged(ControlId c, bool follow_end) override;

 private:
  const ControlSpec* Spec(ControlId control) const { return spec_ ? spec_->Find(control) : nullptr; }
  // The state kept for a control of a deferred page; null for any other.
  PendingControl* PendingFor(ControlId control) const;
  // Makes the page the control lies on, if it is deferred.
  void MakePageOf(ControlId control) const;
  // Read back as the made control would answer; nullopt when only the made
  // control can say (a text box, a line view).
  std::optional<std::string> KeptText(ControlId control) const;
  std::optional<int> KeptIndex(ControlId control, const PendingControl& p) const;

  std::function<void(ControlId)> make_page_;
  const WindowSpec* spec_ = nullptr;
  std::vector<std::string> pages_;  // the page control's, in index order
  std::map<std::string, std::string, std::less<>> page_of_;
  std::set<std::string, std::less<>> deferred_;
  // Written from read-backs too: a control's entry is made on first use.
  mutable std::map<std::string, PendingControl, std::less<>> pending_;
};

}  // namespace vestrant

#pragma once
// The pages of the page control whose controls a front end makes when they
// are first needed instead of before the first paint, and what the core
// set on those controls meanwhile: kept here, read back as the made control
// would answer, and handed to the front end once it makes them.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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

  // New rows leave no row chosen in a list and the first in a combo box.
  void SetItems(const std::vector<std::string>& rows) {
    items = rows;
    index.reset();
  }
};

class DeferredPages {
 public:
  // Which page each control of the description lies on.
  void Describe(const WindowSpec& spec);
  void Defer(ControlId page);
  bool AnyDeferred() const { return !deferred_.empty(); }
  bool IsDeferred(std::string_view page) const { return deferred_.count(page) > 0; }
  // The deferred page a control lies on; empty when it lies on none.
  std::string DeferredPageOf(ControlId control) const;
  // The first deferred page, in the description's order; empty when none is.
  std::string FirstDeferred() const;

  // The state kept for a control of a deferred page; null for any other.
  PendingControl* PendingFor(ControlId control);
  const PendingControl* PendingFor(ControlId control) const;

  // Read back as the made control would answer; nullopt when only the made
  // control can say (a text box, a line view, a list view's rows).
  std::optional<std::string> Text(ControlId control) const;
  std::optional<bool> IsEnabled(ControlId control) const;
  std::optional<bool> IsVisible(ControlId control) const;
  std::optional<bool> IsChecked(ControlId control) const;
  std::optional<int> CurrentIndex(ControlId control) const;
  std::optional<std::vector<std::string>> Items(ControlId control) const;

  // The page is being made: no longer deferred. Returns what was kept for
  // its controls, to be set on them once made.
  std::vector<std::pair<std::string, PendingControl>> TakePage(std::string_view page);

  // Sets what was kept on the made control through `ui`, in the order the
  // core could have set it (the items before the row).
  static void Apply(Ui& ui, ControlId control, const PendingControl& p);

 private:
  const ControlSpec* Spec(ControlId control) const { return spec_ ? spec_->Find(control) : nullptr; }

  const WindowSpec* spec_ = nullptr;
  std::vector<std::string> pages_;  // in the description's order
  std::map<std::string, std::string, std::less<>> page_of_;
  std::set<std::string, std::less<>> deferred_;
  // Written from const read-backs too: a control's entry is made on first use.
  mutable std::map<std::string, PendingControl, std::less<>> pending_;
};

}  // namespace vestrant

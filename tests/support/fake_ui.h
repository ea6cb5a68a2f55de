#pragma once
// A recording Ui for core tests: controls are plain state, dialogs are
// answered from a script and remembered (base/recording_ui.h). It knows the
// controls of the window description and fails the test on any other name. A
// message box stays "open" while `while_box_open` runs: a test sets it to run
// the due timers (support/timer_driver.h), as a box's nested event loop does.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/window_description.h"
#include "base/recording_ui.h"

namespace vestrant::testing {

using Control = RecordingUi::Control;
using ShownBox = RecordingUi::ShownBox;

class FakeUi : public RecordingUi {
 public:
  FakeUi() : spec_(DescribeWindow(nullptr)) {
    controls[std::string(kMainWindow.name)];
    for (const ControlSpec& c : spec_.controls) {
      if (!c.id.name.empty()) controls[std::string(c.id.name)];
    }
  }

  // The description bound to the application, so that tests press controls
  // through the events the front ends call.
  void Describe(Application* app) { spec_ = DescribeWindow(app); }
  // Controls described outside the window description (a window whose rules
  // are tested before it is wired): known from now on, with their events.
  void Know(const WindowSpec& extra) {
    for (const ControlSpec& c : extra.controls) {
      if (!c.id.name.empty() && spec_.Find(c.id)) continue;
      spec_.controls.push_back(c);
      if (!c.id.name.empty()) controls[std::string(c.id.name)];
    }
  }
  const ControlEvents& On(std::string_view c) const {
    const ControlSpec* spec = spec_.Find(ControlId{c});
    if (!spec) Unknown("control", ControlId{c});
    return spec->on;
  }
  void Click(std::string_view c) const { On(c).click(); }
  void Select(std::string_view c, int row) {
    SetCurrentIndex(ControlId{c}, row);
    On(c).select(row);
  }

  // Test-side access by name, as strict as the core's.
  using RecordingUi::CurrentIndex;
  using RecordingUi::Get;
  using RecordingUi::IsChecked;
  using RecordingUi::IsEnabled;
  using RecordingUi::IsVisible;
  using RecordingUi::Items;
  using RecordingUi::SetChecked;
  using RecordingUi::SetCurrentIndex;
  using RecordingUi::SetEnabled;
  using RecordingUi::SetItems;
  using RecordingUi::SetText;
  using RecordingUi::SetVisible;
  using RecordingUi::Text;
  std::string Text(std::string_view c) const { return Text(ControlId{c}); }
  bool IsEnabled(std::string_view c) const { return IsEnabled(ControlId{c}); }
  bool IsVisible(std::string_view c) const { return IsVisible(ControlId{c}); }
  bool IsChecked(std::string_view c) const { return IsChecked(ControlId{c}); }
  int CurrentIndex(std::string_view c) const { return CurrentIndex(ControlId{c}); }
  std::vector<std::string> Items(std::string_view c) const { return Items(ControlId{c}); }
  void SetText(std::string_view c, const std::string& t) { SetText(ControlId{c}, t); }
  void SetChecked(std::string_view c, bool v) { SetChecked(ControlId{c}, v); }
  void SetCurrentIndex(std::string_view c, int i) { SetCurrentIndex(ControlId{c}, i); }
  void SetItems(std::string_view c, const std::vector<std::string>& items) { SetItems(ControlId{c}, items); }
  void SetEnabled(std::string_view c, bool e) { SetEnabled(ControlId{c}, e); }
  void SetVisible(std::string_view c, bool v) { SetVisible(ControlId{c}, v); }
  const Control& Get(std::string_view c) const { return Get(ControlId{c}); }

  Control& At(ControlId c) override {
    auto it = controls.find(std::string(c.name));
    if (it != controls.end()) return it->second;
    Unknown("control", c);
  }

 protected:
  std::vector<std::string> MenuEntries(ControlId menu) override {
    const ControlSpec* spec = spec_.Find(menu);
    if (!spec || spec->kind != ControlKind::kMenu) Unknown("menu", menu);
    return spec->items;
  }
  void DialogShown(ControlId dialog) override {
    const ControlSpec* spec = spec_.Find(dialog);
    if (!spec || spec->kind != ControlKind::kWindow) Unknown("dialog", dialog);
    if (spec->on.shown) spec->on.shown();
  }

 private:
  // A name the description lacks is a programming error: the test ends here.
  [[noreturn]] static void Unknown(const char* what, ControlId id) {
    std::fprintf(stderr, "FakeUi: no %s named \"%.*s\" in the window description\n", what,
                 static_cast<int>(id.name.size()), id.name.data());
    std::abort();
  }

  WindowSpec spec_;
};

}  // namespace vestrant::testing

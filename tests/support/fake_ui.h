#pragma once
// A recording Ui for core tests: controls are plain state, dialogs are
// answered from a script and remembered. It knows the controls of the window
// description and fails the test on any other name. A message box stays
// "open" while `while_box_open` runs: a test sets it to run the due timers
// (support/timer_driver.h), as a box's nested event loop does.
#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <cstdio>
#include <cstdlib>

#include "app/window_description.h"
#include "base/ui.h"

namespace vestrant::testing {

struct Control {
  std::string text;
  bool enabled = true;
  bool visible = true;
  bool checked = false;
  int index = -1;
  int width = 0;
  Rgb fill{};
  bool has_fill = false;
  std::vector<std::string> items;
};

struct ShownBox {
  std::string text;
  std::string title;
  unsigned flags;
};

class FakeUi : public Ui {
 public:
  FakeUi() : spec_(DescribeWindow(nullptr)) {
    controls[std::string(kMainWindow.name)];
    for (const ControlSpec& c : spec_.controls) {
      if (!c.id.name.empty()) controls[std::string(c.id.name)];
    }
  }

  void SetText(ControlId c, const std::string& t) override { At(c).text = t; }
  void AppendText(ControlId c, const std::string& t) override { At(c).text += t; }
  std::string Text(ControlId c) const override { return Get(c).text; }
  void SetEnabled(ControlId c, bool e) override { At(c).enabled = e; }
  bool IsEnabled(ControlId c) const override { return Get(c).enabled; }
  void SetVisible(ControlId c, bool v) override { At(c).visible = v; }
  bool IsVisible(ControlId c) const override { return Get(c).visible; }
  void SetChecked(ControlId c, bool v) override { At(c).checked = v; }
  bool IsChecked(ControlId c) const override { return Get(c).checked; }
  void SetCurrentIndex(ControlId c, int i) override { At(c).index = i; }
  int CurrentIndex(ControlId c) const override { return Get(c).index; }
  void SetWidth(ControlId c, int w) override { At(c).width = w; }
  void SetFillColor(ControlId c, Rgb rgb) override {
    auto& ctl = At(c);
    ctl.fill = rgb;
    ctl.has_fill = true;
    fill_changes.push_back(std::string(c.name));
  }
  void SetItems(ControlId c, const std::vector<std::string>& items) override { At(c).items = items; }
  std::vector<std::string> Items(ControlId c) const override { return Get(c).items; }
  void SetSeries(ControlId c, const ChartSeries& s) override {
    At(c);
    series[std::string(c.name)] = s;
    series_updates.push_back(std::string(c.name));
  }
  void SelectLineText(ControlId c, std::size_t line, std::size_t column, std::size_t length) override {
    At(c);
    selections.push_back({std::string(c.name), line, column, length});
  }
  void CopyToClipboard(const std::string& text) override { clipboard.push_back(text); }
  void SetOpacity(int alpha) override { opacity.push_back(alpha); }
  int MessageBox(const std::string& text, const std::string& title, unsigned flags) override {
    boxes.push_back({text, title, flags});
    ++open_boxes;
    most_open_boxes = std::max(most_open_boxes, open_boxes);
    if (while_box_open) while_box_open();
    --open_boxes;
    if (answers.empty()) return mb::kIdOk;
    int a = answers.front();
    answers.pop_front();
    return a;
  }
  void ShowNotice(const std::string& text) override { notices.push_back(text); }
  void Beep() override { ++beeps; }
  int PopupMenu(ControlId menu) override {
    const ControlSpec* spec = spec_.Find(menu);
    if (!spec || spec->kind != ControlKind::kMenu) {
      Unknown("menu", menu);
      return -1;
    }
    menus.push_back({std::string(menu.name), spec->items});
    if (on_menu) on_menu();
    if (menu_choices.empty()) return -1;
    int c = menu_choices.front();
    menu_choices.pop_front();
    return c;
  }
  void ShowDialog(ControlId dialog) override {
    const ControlSpec* spec = spec_.Find(dialog);
    if (!spec || spec->kind != ControlKind::kWindow) Unknown("dialog", dialog);
    dialogs.push_back(std::string(dialog.name));
    // Modal: the dialog's events run here, then it is closed.
    if (spec->on.shown) spec->on.shown();
    if (on_dialog) on_dialog(std::string(dialog.name));
  }
  void CloseDialog(ControlId dialog) override { closed_dialogs.push_back(std::string(dialog.name)); }
  std::string ChooseFile(const std::string& title, const std::string& filter) override {
    file_dialogs.push_back(title + "|" + filter);
    return chosen_file;
  }
  void EndProcess(int code) override { ended_with.push_back(code); }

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

  const Control& Get(ControlId c) const { return const_cast<FakeUi*>(this)->At(c); }
  const Control& Get(std::string_view c) const { return Get(ControlId{c}); }
  Control& At(ControlId c) {
    auto it = controls.find(std::string(c.name));
    if (it != controls.end()) return it->second;
    Unknown("control", c);
    std::abort();
  }

  mutable std::map<std::string, Control> controls;
  std::vector<int> opacity;
  std::vector<ShownBox> boxes;
  std::deque<int> answers;
  std::function<void()> while_box_open;
  int open_boxes = 0;
  int most_open_boxes = 0;
  std::vector<std::string> notices;
  std::vector<std::string> fill_changes;
  std::vector<int> ended_with;
  int beeps = 0;
  struct ShownMenu {
    std::string menu;
    std::vector<std::string> entries;
  };
  std::vector<ShownMenu> menus;
  std::deque<int> menu_choices;
  std::function<void()> on_menu;  // runs while the menu is open
  std::vector<std::string> file_dialogs;
  std::vector<std::string> dialogs;
  std::vector<std::string> closed_dialogs;
  std::string chosen_file;
  std::function<void(const std::string&)> on_dialog;  // runs while the dialog is open
  std::map<std::string, ChartSeries> series;
  std::vector<std::string> series_updates;
  struct Selection {
    std::string control;
    std::size_t line, column, length;
    friend bool operator==(const Selection&, const Selection&) = default;
  };
  std::vector<Selection> selections;
  std::vector<std::string> clipboard;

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

#pragma once
// A recording Ui for core tests: controls are plain state, dialogs are
// answered from a script and remembered.
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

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
  void SetText(std::string_view c, const std::string& t) override { controls[std::string(c)].text = t; }
  void AppendText(std::string_view c, const std::string& t) override { controls[std::string(c)].text += t; }
  std::string Text(std::string_view c) const override { return Get(c).text; }
  void SetEnabled(std::string_view c, bool e) override { controls[std::string(c)].enabled = e; }
  bool IsEnabled(std::string_view c) const override { return Get(c).enabled; }
  void SetVisible(std::string_view c, bool v) override { controls[std::string(c)].visible = v; }
  bool IsVisible(std::string_view c) const override { return Get(c).visible; }
  void SetChecked(std::string_view c, bool v) override { controls[std::string(c)].checked = v; }
  bool IsChecked(std::string_view c) const override { return Get(c).checked; }
  void SetCurrentIndex(std::string_view c, int i) override { controls[std::string(c)].index = i; }
  int CurrentIndex(std::string_view c) const override { return Get(c).index; }
  void SetWidth(std::string_view c, int w) override { controls[std::string(c)].width = w; }
  void SetFillColor(std::string_view c, Rgb rgb) override {
    auto& ctl = controls[std::string(c)];
    ctl.fill = rgb;
    ctl.has_fill = true;
    fill_changes.push_back(std::string(c));
  }
  void SetItems(std::string_view c, const std::vector<std::string>& items) override {
    controls[std::string(c)].items = items;
  }
  std::vector<std::string> Items(std::string_view c) const override { return Get(c).items; }
  void SetOpacity(int alpha) override { opacity.push_back(alpha); }
  int MessageBox(const std::string& text, const std::string& title, unsigned flags) override {
    boxes.push_back({text, title, flags});
    if (answers.empty()) return mb::kIdOk;
    int a = answers.front();
    answers.pop_front();
    return a;
  }
  void ShowNotice(const std::string& text) override { notices.push_back(text); }
  void Beep() override { ++beeps; }
  int PopupMenu(std::string_view menu, const std::vector<std::string>& entries) override {
    menus.push_back({std::string(menu), entries});
    if (on_menu) on_menu();
    if (menu_choices.empty()) return -1;
    int c = menu_choices.front();
    menu_choices.pop_front();
    return c;
  }
  std::string ChooseFile(const std::string& title, const std::string& filter) override {
    file_dialogs.push_back(title + "|" + filter);
    return chosen_file;
  }
  void EndProcess(int code) override { ended_with.push_back(code); }

  const Control& Get(std::string_view c) const {
    static const Control none;
    auto it = controls.find(std::string(c));
    return it == controls.end() ? none : it->second;
  }

  mutable std::map<std::string, Control> controls;
  std::vector<int> opacity;
  std::vector<ShownBox> boxes;
  std::deque<int> answers;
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
  std::string chosen_file;
};

}  // namespace vestrant::testing

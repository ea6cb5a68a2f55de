#pragma once
// A Ui that is no toolkit: it keeps each control's state, remembers every box,
// notice, menu and dialog, and answers them from a script (OK, no choice, no
// file when the script is empty). The test and benchmark doubles derive from
// it; a call added to Ui gets its recording here, beside the interface.
// Calls may come from more than one thread (a benchmark's poster and its
// driver); the callbacks run with no lock held.
#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/line_source.h"
#include "base/ui.h"

namespace vestrant {

class RecordingUi : public Ui {
 public:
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
    std::string placeholder;
  };
  struct ShownBox {
    std::string text;
    std::string title;
    unsigned flags;
  };
  struct ShownMenu {
    std::string menu;
    std::vector<std::string> entries;
  };
  struct Selection {
    std::string control;
    std::size_t line, column, length;
    friend bool operator==(const Selection&, const Selection&) = default;
  };

  void SetText(ControlId c, const std::string& t) override {
    Locked([&] { At(c).text = t; });
  }
  void AppendText(ControlId c, const std::string& t) override {
    Locked([&] { At(c).text += t; });
  }
  // A line view's text: its source's lines, each ended by "\n" but the last.
  std::string Text(ControlId c) const override {
    const LineSource* source = nullptr;
    {
      std::lock_guard<std::mutex> l(m_);
      auto it = line_sources.find(std::string(c.name));
      if (it != line_sources.end()) source = it->second;
    }
    if (!source) return Read(c, &Control::text);
    std::string out;
    for (const ShownLine& line : source->Lines(0, source->LineCount())) out += line.text + "\n";
    if (!out.empty()) out.pop_back();
    return out;
  }
  void SetPlaceholder(ControlId c, const std::string& t) override {
    Locked([&] { At(c).placeholder = t; });
  }
  std::string Placeholder(ControlId c) const { return Read(c, &Control::placeholder); }
  void SetEnabled(ControlId c, bool e) override {
    Locked([&] { At(c).enabled = e; });
  }
  bool IsEnabled(ControlId c) const override { return Read(c, &Control::enabled); }
  void SetVisible(ControlId c, bool v) override {
    Locked([&] { At(c).visible = v; });
  }
  bool IsVisible(ControlId c) const override { return Read(c, &Control::visible); }
  void SetChecked(ControlId c, bool v) override {
    Locked([&] { At(c).checked = v; });
  }
  bool IsChecked(ControlId c) const override { return Read(c, &Control::checked); }
  void SetCurrentIndex(ControlId c, int i) override {
    Locked([&] { At(c).index = i; });
  }
  int CurrentIndex(ControlId c) const override { return Read(c, &Control::index); }
  void SetWidth(ControlId c, int w) override {
    Locked([&] { At(c).width = w; });
  }
  void SetFillColor(ControlId c, Rgb rgb) override {
    Locked([&] {
      Control& ctl = At(c);
      ctl.fill = rgb;
      ctl.has_fill = true;
      fill_changes.push_back(std::string(c.name));
    });
  }
  void SetItems(ControlId c, const std::vector<std::string>& items) override {
    Locked([&] { At(c).items = items; });
  }
  std::vector<std::string> Items(ControlId c) const override { return Read(c, &Control::items); }
  void SetSeries(ControlId c, const ChartSeries& s) override {
    Locked([&] {
      At(c);
      series[std::string(c.name)] = s;
      series_updates.push_back(std::string(c.name));
    });
  }
  void SelectLineText(ControlId c, std::size_t line, std::size_t column, std::size_t length) override {
    Locked([&] {
      At(c);
      selections.push_back({std::string(c.name), line, column, length});
    });
  }
  void SetLineSource(ControlId c, const LineSource* source) override {
    Locked([&] {
      At(c);
      line_sources[std::string(c.name)] = source;
    });
  }
  void LinesChanged(ControlId c, bool) override {
    Locked([&] {
      At(c);
      ++lines_changed[std::string(c.name)];
    });
  }
  void SetOpacity(int alpha) override {
    Locked([&] { opacity.push_back(alpha); });
  }
  int MessageBox(const std::string& text, const std::string& title, unsigned flags) override {
    Locked([&] {
      boxes.push_back({text, title, flags});
      ++open_boxes;
      most_open_boxes = std::max(most_open_boxes, open_boxes);
    });
    if (while_box_open) while_box_open();
    // Unanswered, a box whose default is its second button gets that one, as Enter would.
    int answer = mb::kIdOk;
    if (flags & mb::kDefaultButton2) answer = (flags & 0x0F) == mb::kYesNo ? mb::kIdNo : mb::kIdCancel;
    Locked([&] {
      --open_boxes;
      if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
      }
    });
    return answer;
  }
  void ShowNotice(const std::string& text) override {
    Locked([&] { notices.push_back(text); });
  }
  void Beep() override {
    Locked([&] { ++beeps; });
  }
  int PopupMenu(ControlId menu) override {
    std::vector<std::string> entries = MenuEntries(menu);
    Locked([&] { menus.push_back({std::string(menu.name), std::move(entries)}); });
    if (on_menu) on_menu();
    int choice = -1;
    Locked([&] {
      if (!menu_choices.empty()) {
        choice = menu_choices.front();
        menu_choices.pop_front();
      }
    });
    return choice;
  }
  void ShowDialog(ControlId dialog) override {
    Locked([&] { dialogs.push_back(std::string(dialog.name)); });
    // Modal: the dialog's events run here, then it is closed.
    DialogShown(dialog);
    if (on_dialog) on_dialog(std::string(dialog.name));
  }
  void CloseDialog(ControlId dialog) override {
    Locked([&] { closed_dialogs.push_back(std::string(dialog.name)); });
  }
  std::string ChooseFile(const std::string& title, const std::string& filter) override {
    std::string chosen;
    Locked([&] {
      file_dialogs.push_back(title + "|" + filter);
      chosen = chosen_file;
    });
    return chosen;
  }
  void CopyToClipboard(const std::string& text) override {
    Locked([&] { clipboard.push_back(text); });
  }
  void EndProcess(int code) override {
    Locked([&] { ended_with.push_back(code); });
  }

  // A control's state, made on first use; a strict double refuses a name it
  // does not know here.
  virtual Control& At(ControlId c) { return controls[std::string(c.name)]; }
  const Control& Get(ControlId c) const { return const_cast<RecordingUi*>(this)->At(c); }

  std::map<std::string, Control> controls;
  std::vector<int> opacity;
  std::vector<ShownBox> boxes;
  std::deque<int> answers;
  std::function<void()> while_box_open;  // runs while a box is open
  int open_boxes = 0;
  int most_open_boxes = 0;
  std::vector<std::string> notices;
  std::vector<std::string> fill_changes;
  std::vector<int> ended_with;
  int beeps = 0;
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
  std::vector<Selection> selections;
  std::vector<std::string> clipboard;
  std::map<std::string, const LineSource*> line_sources;
  std::map<std::string, int> lines_changed;

 protected:
  // What a double that knows the window adds: a menu's entries, a dialog's events.
  virtual std::vector<std::string> MenuEntries(ControlId) { return {}; }
  virtual void DialogShown(ControlId) {}

 private:
  template <typename Fn>
  void Locked(Fn fn) {
    std::lock_guard<std::mutex> l(m_);
    fn();
  }
  template <typename T>
  T Read(ControlId c, T Control::*field) const {
    std::lock_guard<std::mutex> l(m_);
    return Get(c).*field;
  }

  mutable std::mutex m_;
};

}  // namespace vestrant

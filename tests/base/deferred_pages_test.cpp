// What the core sets on controls of a page not yet made is read back as the
// made control would answer, and handed over, whole, when the page is made.
#include "base/deferred_pages.h"

#include <gtest/gtest.h>

#include "base/recording_ui.h"

namespace vestrant {
namespace {

constexpr ControlId kFirst{"first"}, kSecond{"second"}, kBox{"box"}, kLabel{"label"}, kEdit{"edit"},
    kCombo{"combo"}, kList{"list"}, kCheck{"check"}, kText{"text"}, kOnFirst{"on first"};

WindowSpec Spec() {
  WindowSpec spec;
  auto add = [&spec](ControlKind kind, ControlId id, ControlId parent, std::string caption = {},
                     std::vector<std::string> items = {}) -> ControlSpec& {
    ControlSpec c;
    c.kind = kind;
    c.id = id;
    c.parent = parent;
    c.caption = std::move(caption);
    c.items = std::move(items);
    spec.controls.push_back(std::move(c));
    return spec.controls.back();
  };
  add(ControlKind::kWindow, kMainWindow, ControlId{});
  add(ControlKind::kPageControl, kPages, kMainWindow);
  add(ControlKind::kPage, kFirst, kPages);
  add(ControlKind::kPage, kSecond, kPages);
  add(ControlKind::kLabel, kOnFirst, kFirst, "one");
  add(ControlKind::kGroup, kBox, kSecond, "box");
  add(ControlKind::kLabel, kLabel, kBox, "caption").visible = false;
  add(ControlKind::kEdit, kEdit, kBox, "typed").enabled = false;
  add(ControlKind::kComboBox, kCombo, kSecond, "", {"a", "b"});
  add(ControlKind::kListBox, kList, kSecond, "", {"x", "y"});
  add(ControlKind::kCheckBox, kCheck, kSecond, "check");
  add(ControlKind::kTextBox, kText, kSecond, "lines");
  return spec;
}

TEST(DeferredPagesTest, ReadsBackTheDescriptionThenWhatWasSet) {
  const WindowSpec spec = Spec();
  DeferredPages pages;
  pages.Describe(spec);
  pages.Defer(kSecond);
  EXPECT_EQ(pages.DeferredPageOf(kEdit), "second");  // inside a group of the page
  EXPECT_EQ(pages.DeferredPageOf(kOnFirst), "");
  EXPECT_EQ(pages.PendingFor(kOnFirst), nullptr);
  EXPECT_EQ(pages.Text(kOnFirst), std::nullopt);

  // As described.
  EXPECT_EQ(pages.Text(kLabel), "caption");
  EXPECT_EQ(pages.IsVisible(kLabel), false);
  EXPECT_EQ(pages.IsEnabled(kEdit), false);
  EXPECT_EQ(pages.Text(kCombo), "a");
  EXPECT_EQ(pages.CurrentIndex(kCombo), 0);
  EXPECT_EQ(pages.CurrentIndex(kList), -1);
  EXPECT_EQ(pages.Items(kList), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(pages.IsChecked(kCheck), false);
  // Only the made control can say.
  EXPECT_EQ(pages.Text(kText), std::nullopt);

  // As set.
  pages.PendingFor(kLabel)->text = "new";
  pages.PendingFor(kEdit)->enabled = true;
  pages.PendingFor(kCombo)->index = 1;
  EXPECT_EQ(pages.Text(kCombo), "b");
  pages.PendingFor(kCombo)->SetItems({"c"});  // new rows: the first is chosen again
  EXPECT_EQ(pages.Text(kCombo), "c");
  EXPECT_EQ(pages.CurrentIndex(kCombo), 0);
  pages.PendingFor(kList)->index = 1;
  EXPECT_EQ(pages.CurrentIndex(kList), 1);
  pages.PendingFor(kList)->index = 5;  // no such row
  EXPECT_EQ(pages.CurrentIndex(kList), -1);
  pages.PendingFor(kCheck)->checked = true;
  EXPECT_EQ(pages.Text(kLabel), "new");
  EXPECT_EQ(pages.IsEnabled(kEdit), true);
  EXPECT_EQ(pages.IsChecked(kCheck), true);
  EXPECT_EQ(pages.FirstDeferred(), "second");
  pages.PendingFor(kEdit)->enabled = false;  // the last setting counts

  // Made: what was set goes to it, through the Ui, the rows before the row.
  const auto kept = pages.TakePage("second");
  EXPECT_FALSE(pages.AnyDeferred());
  EXPECT_EQ(pages.PendingFor(kLabel), nullptr);
  EXPECT_EQ(pages.FirstDeferred(), "");
  RecordingUi ui;
  for (const auto& [control, state] : kept) DeferredPages::Apply(ui, ControlId(control), state);
  EXPECT_EQ(ui.controls["label"].text, "new");
  EXPECT_FALSE(ui.controls["edit"].enabled);
  EXPECT_EQ(ui.controls["combo"].items, (std::vector<std::string>{"c"}));
  EXPECT_EQ(ui.controls["list"].index, 5);
  EXPECT_TRUE(ui.controls["check"].checked);
  EXPECT_TRUE(pages.TakePage("second").empty());
}

}  // namespace
}  // namespace vestrant

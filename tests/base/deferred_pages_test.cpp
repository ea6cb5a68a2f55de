// What the core sets on controls of a page not yet made is read back as the
// made control would answer, and handed over, whole, when the page is made.
#include "base/deferred_pages.h"

#include <gtest/gtest.h>

#include "base/recording_ui.h"

namespace vestrant {
namespace {

constexpr ControlId kFirst{"first"}, kSecond{"second"}, kBox{"box"}, kLabel{"label"}, kEdit{"edit"}, kCombo{"combo"},
    kList{"list"}, kCheck{"check"}, kText{"text"}, kOnFirst{"on first"};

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

// The core's Ui over a recording one; the pages after the first wait.
struct DeferredPagesTest : ::testing::Test {
  DeferredPagesTest() { pages.Describe(spec); }
  const WindowSpec spec = Spec();
  RecordingUi inner;
  std::vector<std::string> made;  // the pages the front end was asked to make
  DeferredPages pages{inner, [this](ControlId page) { made.emplace_back(page.name); }};
};

TEST_F(DeferredPagesTest, ReadsBackTheDescriptionThenWhatWasSet) {
  EXPECT_EQ(pages.DeferredPageOf(kEdit), "second");  // inside a group of the page
  EXPECT_EQ(pages.DeferredPageOf(kOnFirst), "");
  pages.SetText(kOnFirst, "two");  // a made page's control: straight through
  EXPECT_EQ(inner.controls["on first"].text, "two");

  // As described.
  EXPECT_EQ(pages.Text(kLabel), "caption");
  EXPECT_FALSE(pages.IsVisible(kLabel));
  EXPECT_FALSE(pages.IsEnabled(kEdit));
  EXPECT_EQ(pages.Text(kCombo), "a");
  EXPECT_EQ(pages.CurrentIndex(kCombo), 0);
  EXPECT_EQ(pages.CurrentIndex(kList), -1);
  EXPECT_EQ(pages.Items(kList), (std::vector<std::string>{"x", "y"}));
  EXPECT_FALSE(pages.IsChecked(kCheck));

  // As set.
  pages.SetText(kLabel, "new");
  pages.SetEnabled(kEdit, true);
  pages.SetCurrentIndex(kCombo, 1);
  EXPECT_EQ(pages.Text(kCombo), "b");
  pages.SetItems(kCombo, {"c"});  // new rows: the first is chosen again
  EXPECT_EQ(pages.Text(kCombo), "c");
  EXPECT_EQ(pages.CurrentIndex(kCombo), 0);
  pages.SetCurrentIndex(kList, 1);
  EXPECT_EQ(pages.CurrentIndex(kList), 1);
  pages.SetCurrentIndex(kList, 5);  // no such row
  EXPECT_EQ(pages.CurrentIndex(kList), -1);
  pages.SetChecked(kCheck, true);
  EXPECT_EQ(pages.Text(kLabel), "new");
  EXPECT_TRUE(pages.IsEnabled(kEdit));
  EXPECT_TRUE(pages.IsChecked(kCheck));
  EXPECT_EQ(pages.FirstDeferred(), "second");
  pages.SetEnabled(kEdit, false);  // the last setting counts
  EXPECT_EQ(inner.controls.count("label"), 0u) << "kept, not passed on";
  EXPECT_TRUE(made.empty());

  // Shown: made first, then what was set goes to it, the rows before the row.
  pages.SetCurrentIndex(kPages, 1);
  EXPECT_EQ(made, (std::vector<std::string>{"second"}));
  EXPECT_EQ(inner.controls["主要"].index, 1);
  EXPECT_EQ(pages.FirstDeferred(), "");
  EXPECT_EQ(inner.controls["label"].text, "new");
  EXPECT_FALSE(inner.controls["edit"].enabled);
  EXPECT_EQ(inner.controls["combo"].items, (std::vector<std::string>{"c"}));
  EXPECT_EQ(inner.controls["list"].index, 5);
  EXPECT_TRUE(inner.controls["check"].checked);
  EXPECT_FALSE(pages.MakePage("second"));
  pages.SetText(kLabel, "later");  // now straight through
  EXPECT_EQ(inner.controls["label"].text, "later");
}

TEST_F(DeferredPagesTest, WhatOnlyAMadeControlCanSayMakesItsPage) {
  pages.SetText(kText, "kept");
  EXPECT_TRUE(made.empty());
  // A text box is read from the made box, which got what was kept.
  EXPECT_EQ(pages.Text(kText), "kept");
  EXPECT_EQ(made, (std::vector<std::string>{"second"}));
}

}  // namespace
}  // namespace vestrant

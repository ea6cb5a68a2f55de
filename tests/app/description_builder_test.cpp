// The parts of the window description: each feature adds its controls to a
// page, a dialog or a place another left, and the controls come out in the
// window's order whichever feature was described first.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/description_builder.h"

namespace vestrant {
namespace {

constexpr ControlId kRoot{"root"};
constexpr ControlId kPage{"page"};
constexpr ControlId kDialog{"dialog"};
constexpr std::string_view kPanel = "panel";

std::vector<std::string> Names(const WindowSpec& spec) {
  std::vector<std::string> out;
  for (const ControlSpec& c : spec.controls) out.emplace_back(c.id.name);
  return out;
}

void Add(DescriptionBuilder& b, std::string_view name) { b.Add(ControlKind::kButton, ControlId{name}, kPage, {}); }

TEST(DescriptionBuilderTest, PartsComeWhereTheyArePlacedWhicheverIsDescribedFirst) {
  for (bool panel_first : {false, true}) {
    DescriptionBuilder b;
    const auto panel = [&] {
      b.In(kPanel);
      Add(b, "list");
      Add(b, "switch");
    };
    if (panel_first) panel();
    // A dialog nobody places comes after everything, in the order first named.
    b.In(kDialog);
    Add(b, "ok");
    b.In(ControlId{});
    Add(b, "window");
    b.Place(kPage);
    b.In(kPage);
    Add(b, "console");
    b.Place(kPanel);
    Add(b, "command");
    if (!panel_first) panel();
    b.In(kRoot);
    Add(b, "late");
    EXPECT_EQ(Names(b.Finish()),
              (std::vector<std::string>{"window", "console", "list", "switch", "command", "ok", "late"}))
        << (panel_first ? "panel described first" : "panel described last");
  }
}

TEST(DescriptionBuilderTest, AControlStaysAddressableWhileMoreAreAdded) {
  DescriptionBuilder b;
  ControlSpec& first = b.Add(ControlKind::kButton, ControlId{"first"}, kPage, {}, "caption");
  for (int i = 0; i < 1000; ++i) Add(b, "more");
  first.enabled = false;
  const WindowSpec spec = b.Finish();
  ASSERT_EQ(spec.controls.size(), 1001u);
  EXPECT_FALSE(spec.controls.front().enabled);
  EXPECT_EQ(spec.controls.front().caption, "caption");
}

TEST(DescriptionBuilderTest, APartPlacedTwiceOrInARingIsRefused) {
  {
    DescriptionBuilder b;
    b.Place(kPanel);
    EXPECT_THROW(b.Place(kPanel), std::logic_error);
    b.In(kPage);
    EXPECT_THROW(b.Place(kPage), std::logic_error) << "in itself";
  }
  {
    // Two parts placed in each other reach nothing: their controls would be lost.
    DescriptionBuilder b;
    b.In(kPage);
    b.Place(kDialog);
    Add(b, "lost");
    b.In(kDialog);
    b.Place(kPage);
    EXPECT_THROW(b.Finish(), std::logic_error);
  }
}

}  // namespace
}  // namespace vestrant

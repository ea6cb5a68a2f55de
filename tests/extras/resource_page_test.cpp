/*
 * Checks the list of resource links: a setting's text is parsed into names and addresses, shown in
 * a list, and a click hands the address of that row to a callback in place of the browser. Page()
 * ties the fixture's settings, fake UI and callback together, and Show() fills the list before the
 * rows are clicked.
 */
#include "extras/resource_page.h"

#include <gtest/gtest.h>

#include "support/fake_ui.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

TEST(ResourceLinksTest, EntriesAreNameBarAddressSeparatedBySemicolons) {
  // Splits into five pieces and keeps two: the empty ones and the name with a blank address are
  // dropped, and an address without a bar is its own name.
  const auto links = ParseResourceLinks(" 服务端 | https://a.test/x ;; https://b.test/ ;名字|  ;");
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].name, "服务端");
  EXPECT_EQ(links[0].url, "https://a.test/x");
  EXPECT_EQ(links[1].name, "https://b.test/");
  EXPECT_EQ(links[1].url, "https://b.test/");
  EXPECT_EQ(ParseResourceLinks(resources::kDefaultLinks).size(), 2u);
}

class ResourcePageTest : public ::testing::Test {
 protected:
  ResourcePageTest() : run_dir_(dir_.Path()), settings_(run_dir_) {}
  ResourcePage Page() {
    return ResourcePage(settings_, ui_, [this](const std::string& url) {
      opened_.push_back(url);
      return open_ok_;
    });
  }
  testing::TempDir dir_;
  RunDir run_dir_;
  Settings settings_;
  testing::FakeUi ui_;
  std::vector<std::string> opened_;
  bool open_ok_ = true;
};

TEST_F(ResourcePageTest, ListsTheLinksAndOpensOnlyTheClickedWebAddress) {
  ASSERT_TRUE(settings_.WriteSetting(resources::kSection, resources::kLinksKey,
                                     "甲|http://127.0.0.1:8/a;乙|file:///etc/passwd;丙|https://127.0.0.1:9/c"));
  ResourcePage page = Page();
  page.Show();
  EXPECT_TRUE(opened_.empty()) << "nothing is opened before a click";
  ASSERT_EQ(ui_.Items(resources::kList).size(), 3u);
  EXPECT_EQ(ui_.Items(resources::kList)[0], "甲    http://127.0.0.1:8/a");

  page.OnLinkClicked(2);
  // Row 1 is a file address: it is refused with a box and not opened. Rows 3 and -1 lie outside
  // the list and are ignored without a box, which is why one box is expected.
  page.OnLinkClicked(1);
  page.OnLinkClicked(3);
  page.OnLinkClicked(-1);
  EXPECT_EQ(opened_, std::vector<std::string>{"https://127.0.0.1:9/c"});
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_NE(ui_.boxes[0].text.find("file:///etc/passwd"), std::string::npos);

  open_ok_ = false;
  page.OnLinkClicked(0);
  ASSERT_EQ(ui_.boxes.size(), 2u);
  EXPECT_NE(ui_.boxes[1].text.find("无法打开浏览器"), std::string::npos);
}

TEST_F(ResourcePageTest, UnsetSettingShowsTheDefaultLinks) {
  ResourcePage page = Page();
  page.Show();
  EXPECT_EQ(ui_.Items(resources::kList).size(), 2u);
  EXPECT_TRUE(opened_.empty());
}

}  // namespace
}  // namespace vestrant

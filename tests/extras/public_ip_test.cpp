/*
 * Checks that an address is cut out of a page's text and that a lookup which cannot give one ends
 * in empty text. The fetch is a lambda that counts calls or records the URL, so nothing leaves the
 * process.
 */
#include "extras/public_ip.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace vestrant {
namespace {

TEST(FirstDottedIpv4Test, CutsTheFirstAddressOutOfAPage) {
  struct Case {
    std::string text, address;
  };
  const Case cases[] = {
      {"203.0.113.7", "203.0.113.7"},
      {"<html><body>您的IP是：[198.51.100.23] 来自：某地 电信</body></html>", "198.51.100.23"},
      {"ip=0.0.0.0 then 10.1.2.3", "0.0.0.0"},
      {"version 1.2.3.4.5 then 8.8.4.4.", "8.8.4.4"},
      {"256.1.1.1 is no address, 25.1.1.1 is", "25.1.1.1"},
      {"1234.5.6.7 and 12.34.56.78", "12.34.56.78"},
      {"1.2.3 and 1..2.3.4", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstDottedIpv4(c.text), c.address) << c.text;
}

TEST(PublicIpLookupTest, UnsetPageMeansNoRequestAndEmptyText) {
  testing::TempDir dir;
  RunDir run_dir(dir.Path());
  Settings settings(run_dir);
  int calls = 0;
  auto get = [&calls](const std::string&) {
    ++calls;
    return extras::HttpResult{true, "1.2.3.4", ""};
  };
  EXPECT_EQ(LookUpPublicIp(settings, get), "");
  // A page setting of blanks counts as unset, so no request is made.
  ASSERT_TRUE(settings.WriteSetting(publicip::kSection, publicip::kPageKey, "   "));
  EXPECT_EQ(LookUpPublicIp(settings, get), "");
  EXPECT_EQ(calls, 0);
}

TEST(PublicIpLookupTest, FailedFetchGivesEmptyText) {
  testing::TempDir dir;
  RunDir run_dir(dir.Path());
  Settings settings(run_dir);
  ASSERT_TRUE(settings.WriteSetting(publicip::kSection, publicip::kPageKey, "http://127.0.0.1:9/ip"));
  std::string asked;
  auto get = [&asked](const std::string& url) {
    asked = url;
    return extras::HttpResult{false, "", "refused"};
  };
  EXPECT_EQ(LookUpPublicIp(settings, get), "");
  EXPECT_EQ(asked, "http://127.0.0.1:9/ip");
}

}  // namespace
}  // namespace vestrant

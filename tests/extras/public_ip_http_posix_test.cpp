// The lookup over real HTTP, against a page served on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstdlib>

#include "extras/http_get.h"
#include "extras/loopback_http.h"
#include "extras/public_ip.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

class PublicIpHttpTest : public ::testing::Test {
 protected:
  PublicIpHttpTest() : run_dir_(dir_.Path()), settings_(run_dir_) {
    // A proxy from the environment must not carry loopback requests elsewhere.
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
  }
  void SetPage(const std::string& url) {
    ASSERT_TRUE(settings_.WriteSetting(publicip::kSection, publicip::kPageKey, url));
  }
  testing::TempDir dir_;
  RunDir run_dir_;
  Settings settings_;
};

TEST_F(PublicIpHttpTest, FetchesThePageAndCutsOutTheAddress) {
  // The page has text on both sides of the address and ends in a newline; neither may get into the
  // result.
  testing::LoopbackHttp server("200 OK", "<p>当前 IP：203.0.113.45 来自于：测试网络</p>\n");
  SetPage(server.Url("/ip"));
  EXPECT_EQ(LookUpPublicIp(settings_), "203.0.113.45");
  EXPECT_EQ(server.Requests(), 1);
}

TEST_F(PublicIpHttpTest, ErrorStatusPageWithoutAddressAndClosedPortGiveEmptyText) {
  {
    // The error page holds a well-formed address, so an empty result shows that the status counts
    // before the body.
    testing::LoopbackHttp server("404 Not Found", "no such page, try 192.0.2.1");
    SetPage(server.Url());
    EXPECT_EQ(LookUpPublicIp(settings_), "");
    EXPECT_EQ(server.Requests(), 1);
  }
  {
    testing::LoopbackHttp server("200 OK", "没有地址");
    SetPage(server.Url());
    EXPECT_EQ(LookUpPublicIp(settings_), "");
  }
  int closed_port;
  {
    // Takes a port number from a live server and then ends it, so the last request finds nobody
    // listening.
    testing::LoopbackHttp gone("200 OK", "");
    closed_port = gone.Port();
  }
  SetPage("http://127.0.0.1:" + std::to_string(closed_port) + "/");
  EXPECT_EQ(LookUpPublicIp(settings_), "");
}

TEST_F(PublicIpHttpTest, OnlyWebAddressesAreFetched) {
  testing::TempDir other;
  // The address would be found if the file were read, so empty text means that it was not.
  testing::WriteFile(other.File("ip.txt"), "10.9.8.7");
  SetPage("file://" + other.File("ip.txt"));
  EXPECT_EQ(LookUpPublicIp(settings_), "");
  // HttpGet is asked directly too: it refuses the scheme itself, whatever its caller checks.
  const extras::HttpResult result = extras::HttpGet("file://" + other.File("ip.txt"));
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.error.empty());
}

}  // namespace
}  // namespace vestrant

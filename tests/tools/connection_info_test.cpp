/*
 * Checks how the server port is read and which address texts ConnectionInfo hands to a window.
 * Interfaces and HTTP answers come from functions given to it, so no test needs the real network.
 * Results arrive as closures in poster_ and run only while the test drains it, so the callbacks
 * write to plain locals on the test's own thread. A refresh reports the LAN part first and, if a
 * query page is set, the public address in a second call.
 */
#include "tools/connection_info.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/inline_poster.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

using testing::QueuePoster;
using testing::TempDir;
using testing::WriteFile;

// Only "lo" has the third field true, and its address must be absent from the LAN list.
std::vector<platform::NetInterface> TwoInterfaces() {
  return {
      {"lo", true, true, {"127.0.0.1"}}, {"eth0", true, false, {"192.168.1.5"}}, {"wlan0", true, false, {"10.0.0.8"}}};
}

class ConnectionInfoTest : public ::testing::Test {
 protected:
  ConnectionInfoTest() : run_dir_(dir_.Path()), settings_(run_dir_) {}

  // Runs what the workers post until `done` holds (or 10 s pass).
  template <typename Done>
  void DrainUntil(Done done) {
    // Giving up after the last round is no failure here, so callers check the result themselves.
    // It sleeps only when nothing was queued.
    for (int i = 0; i < 1000 && !done(); ++i) {
      if (poster_.Drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  // Members are built in order of declaration: run_dir_ needs dir_, and settings_ needs run_dir_.
  TempDir dir_;
  RunDir run_dir_;
  Settings settings_;
  QueuePoster poster_;
};

TEST_F(ConnectionInfoTest, PortFromServerProperties) {
  struct Case {
    const char* properties;  // nullptr: no file
    const char* port;
  };
  const Case cases[] = {
      {nullptr, "25565"},
      {"motd=x\nserver-port=25570\n", "25570"},
      {"server-port=25571\r\nmotd=x\r\n", "25571"},
      {"server-port= 25572 \n", "25572"},
      {"server-port=\n", "25565"},
      {"server-port=abc\n", "25565"},
      {"server-port=0\n", "25565"},
      {"server-port=70000\n", "25565"},
      {"server-port=-1\n", "25565"},
      {"#server-port=1\nquery.server-port=2\n", "25565"},
      // As the server reads it: the last duplicate, any separator, CR-only lines.
      {"server-port=25573\nserver-port=25574\n", "25574"},
      {"server-port : 25575\n", "25575"},
      {"motd=x\rserver-port=25576\rpvp=true\r", "25576"},
      {"server-port=\\u0032\\u0035\\u0035\\u0037\\u0037\n", "25577"},
  };
  for (const Case& c : cases) {
    if (c.properties) WriteFile(run_dir_.File("server.properties"), c.properties);
    EXPECT_EQ(connection::ServerPort(run_dir_), c.port) << (c.properties ? c.properties : "(no file)");
  }
}

TEST_F(ConnectionInfoTest, WithoutAnIpPageOnlyTheLanIsShownAndNoRequestMade) {
  WriteFile(run_dir_.File("server.properties"), "server-port=25566\n");
  int requests = 0;
  ConnectionInfo info(run_dir_, settings_, poster_, {TwoInterfaces, [&requests](const std::string&) {
                                                       ++requests;
                                                       return extras::HttpResult{true, "1.2.3.4", ""};
                                                     }});
  std::vector<ConnectionTexts> shown;
  info.Refresh([&shown](const ConnectionTexts& t) { shown.push_back(t); });
  DrainUntil([&] { return !shown.empty(); });
  ASSERT_EQ(shown.size(), 1u);
  const std::vector<std::string> lan = {"192.168.1.5:25566", "10.0.0.8:25566"};
  EXPECT_EQ(shown[0].lan, lan);
  EXPECT_EQ(shown[0].port, "25566");
  EXPECT_EQ(shown[0].public_text, "未设置公网IP查询页");
  EXPECT_FALSE(shown[0].public_found);
  // Not pending: with no page set, this first call is also the last one.
  EXPECT_FALSE(shown[0].public_pending);
  EXPECT_EQ(requests, 0);
}

TEST_F(ConnectionInfoTest, PublicAddressFollowsTheLanPart) {
  ASSERT_TRUE(settings_.WriteSetting("VestrantTools", "IpPage", "http://127.0.0.1:9/ip"));
  struct Case {
    extras::HttpResult answer;
    std::string text;
    bool found;
    std::string alone;  // the monitor page's own lookup
  };
  const Case cases[] = {
      {{true, "<p>您的IP：203.0.113.9</p>", ""}, "203.0.113.9:25565", true, "203.0.113.9"},
      {{false, "", "refused"}, "公网IP查询失败", false, "公网IP查询失败"},
      {{true, "no address here", ""}, "查询页中没有IP地址", false, "查询页中没有IP地址"},
  };
  for (const Case& c : cases) {
    std::string asked;
    ConnectionInfo info(run_dir_, settings_, poster_,
                        {[] { return std::vector<platform::NetInterface>{}; },
                         [&](const std::string& url) {
                           asked = url;
                           return c.answer;
                         }});
    std::vector<ConnectionTexts> shown;
    info.Refresh([&shown](const ConnectionTexts& t) { shown.push_back(t); });
    // Waits for both calls: the LAN part with a pending notice, then the answer. The error text
    // "refused" of the failed request does not reach the window.
    DrainUntil([&] { return shown.size() == 2; });
    ASSERT_EQ(shown.size(), 2u) << c.text;
    EXPECT_TRUE(shown[0].lan.empty());
    EXPECT_TRUE(shown[0].public_pending);
    EXPECT_EQ(shown[0].public_text, "正在查询公网IP...");
    EXPECT_FALSE(shown[1].public_pending);
    EXPECT_EQ(shown[1].public_text, c.text);
    EXPECT_EQ(shown[1].public_found, c.found);
    EXPECT_EQ(asked, "http://127.0.0.1:9/ip");

    std::string alone;
    info.LookUpPublicAddress([&alone](const std::string& t) { alone = t; });
    DrainUntil([&] { return !alone.empty(); });
    EXPECT_EQ(alone, c.alone);
  }
}

TEST_F(ConnectionInfoTest, OnlyTheNewestRefreshIsShownAndNothingAfterTheWindowIsGone) {
  // Declared outside the block, so a closure that ran after info is gone would still have a live
  // vector to write to and be noticed.
  std::vector<std::string> shown;
  {
    ConnectionInfo info(run_dir_, settings_, poster_, {TwoInterfaces, {}});
    info.Refresh([&shown](const ConnectionTexts&) { shown.push_back("first"); });
    info.Refresh([&shown](const ConnectionTexts&) { shown.push_back("second"); });
    DrainUntil([&] { return !shown.empty(); });
    EXPECT_EQ(shown, std::vector<std::string>{"second"});
    info.Refresh([&shown](const ConnectionTexts&) { shown.push_back("late"); });
  }
  poster_.Drain();
  EXPECT_EQ(shown, std::vector<std::string>{"second"});
}

TEST(ConnectionTextsTest, AddressWithPort) {
  EXPECT_EQ(connection::Endpoint("192.168.0.2", "25565"), "192.168.0.2:25565");
  // With no page the port given is left out of the text.
  EXPECT_EQ(connection::PublicText({PublicIpStatus::kNoPage, ""}, "1"), "未设置公网IP查询页");
}

}  // namespace
}  // namespace vestrant

// The connection window and the monitor page's public-IP button as the
// application wires them, against a page served on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/application.h"
#include "extras/loopback_http.h"
#include "support/fake_clock.h"
#include "support/fake_ui.h"
#include "support/inline_poster.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

// Drives the application through a fake window by its control names. Start writes both settings
// files, builds the application on them and lets the window take its description from it; a click
// then sets off a query whose result shows only once the posted work is drained. The loopback page
// counts its requests, so a test can tie each query to one click. The application is declared last
// and so destroyed before the window, queue, clock and folder it was built with.
class ConnectionWiringTest : public ::testing::Test {
 protected:
  void Start(const std::string& ip_page) {
    testing::WriteFile(dir_.File("vestrant.cfg"), "[VestrantTools]\nPingHost=127.0.0.1\nIpPage=" + ip_page + "\n");
    testing::WriteFile(dir_.File("server.properties"), "server-port=25570\n");
    app_ = std::make_unique<Application>(RunDir(dir_.Path()), ui_, poster_, clock_);
    ui_.Describe(app_.get());
  }

  bool DrainUntil(const std::function<bool()>& done) { return poster_.DrainUntil(done, 30000); }

  testing::TempDir dir_;
  testing::FakeUi ui_;
  testing::QueuePoster poster_;
  testing::FakeClock clock_;
  std::unique_ptr<Application> app_;
};

TEST_F(ConnectionWiringTest, WindowShowsLanAndPublicEndpointsAndCopiesThem) {
  testing::LoopbackHttp page("200 OK", "<html><body>您的IP是：203.0.113.7 来自测试</body></html>");
  Start(page.Url("/ip"));
  bool ran = false;
  // Runs inside the click on 连接信息 below, so a failed ASSERT leaves only this lambda; ran shows
  // that the dialog opened at all.
  ui_.on_dialog = [&](const std::string& dialog) {
    ASSERT_EQ(dialog, "连接信息窗口");
    ran = true;
    EXPECT_EQ(ui_.Text("公网地址"), "正在查询公网IP...");
    EXPECT_FALSE(ui_.IsEnabled("复制公网地址"));
    ASSERT_TRUE(DrainUntil([&] { return ui_.IsEnabled("复制公网地址"); }));
    EXPECT_EQ(ui_.Text("公网地址"), "203.0.113.7:25570");
    EXPECT_EQ(page.Requests(), 1);

    // The LAN part is this machine's: its addresses with the port, or the reason there are none.
    const std::vector<std::string> lan = ui_.Items("局域网地址列表");
    ASSERT_FALSE(lan.empty());
    const bool any_lan = lan[0] != "没有已连接的网络";
    EXPECT_EQ(ui_.IsEnabled("复制局域网地址"), any_lan);
    for (const std::string& entry : lan) {
      if (any_lan) {
        EXPECT_TRUE(entry.ends_with(":25570")) << entry;
      }
    }

    ui_.Click("复制公网地址");
    ASSERT_EQ(ui_.clipboard, std::vector<std::string>{"203.0.113.7:25570"});
    EXPECT_EQ(ui_.notices.back(), "已复制：203.0.113.7:25570");
    if (any_lan) {
      // The last entry, so with several addresses the copy must follow the selection.
      ui_.SetCurrentIndex("局域网地址列表", static_cast<int>(lan.size()) - 1);
      ui_.Click("复制局域网地址");
      EXPECT_EQ(ui_.clipboard.back(), lan.back());
    }

    ui_.Click("刷新连接信息");
    // Disabled again at once: otherwise the wait below would end on the first query's result.
    EXPECT_FALSE(ui_.IsEnabled("复制公网地址"));
    ASSERT_TRUE(DrainUntil([&] { return ui_.IsEnabled("复制公网地址"); }));
    EXPECT_EQ(page.Requests(), 2);
    ui_.Click("关闭连接信息");
  };
  ui_.Click("连接信息");
  EXPECT_TRUE(ran);
  EXPECT_EQ(ui_.closed_dialogs, std::vector<std::string>{"连接信息窗口"});
}

TEST_F(ConnectionWiringTest, PublicAddressAloneOrWhyThereIsNone) {
  const struct {
    const char* status;
    const char* body;
    const char* shown;
  } cases[] = {{"200 OK", "ip=198.51.100.20\n", "198.51.100.20"},
               {"200 OK", "no address here", "查询页中没有IP地址"},
               {"503 Service Unavailable", "busy", "公网IP查询失败"}};
  for (const auto& c : cases) {
    testing::LoopbackHttp page(c.status, c.body);
    testing::WriteFile(dir_.File("vestrant.cfg"), "[VestrantTools]\nPingHost=127.0.0.1\nIpPage=" + page.Url() + "\n");
    // The application is built on the first pass only, so the later cases must pick up the
    // rewritten IpPage while it runs.
    if (!app_) Start(page.Url());
    ui_.Click("公网IP");
    EXPECT_EQ(ui_.Text("公网IP结果"), "正在查询公网IP...");
    // The click put the placeholder back, so the previous case's text can't end this wait.
    EXPECT_TRUE(DrainUntil([&] { return ui_.Text("公网IP结果") != "正在查询公网IP..."; }));
    EXPECT_EQ(ui_.Text("公网IP结果"), c.shown) << c.body;
    EXPECT_EQ(page.Requests(), 1);
  }
  // A closed connection window takes no late results.
  EXPECT_TRUE(ui_.Items("局域网地址列表").empty());
}

}  // namespace
}  // namespace vestrant

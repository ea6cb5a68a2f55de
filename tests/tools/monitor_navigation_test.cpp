// The monitor label as the application wires it, through the recording view.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/application.h"
#include "support/fake_clock.h"
#include "support/fake_ui.h"
#include "support/inline_poster.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

// The refresh posts its captions to the queue, and they reach the window when the test drains it.
// That is why the latency caption is still empty straight after the click.
TEST(MonitorNavigationTest, MonitorLabelRefreshesInTheBackgroundAndShowsPageSix) {
  testing::TempDir dir;
  // Loopback as the ping host keeps the test independent of the network.
  testing::WriteFile(dir.File("vestrant.cfg"), "[VestrantTools]\nPingHost=127.0.0.1\n");
  testing::FakeUi ui;
  testing::QueuePoster poster;
  testing::FakeClock clock;
  Application app(RunDir(dir.Path()), ui, poster, clock);

  app.GetShell().OnNavClick(ControlId{"操作控制"});
  EXPECT_EQ(ui.CurrentIndex(kPages), 6);
  EXPECT_TRUE(app.GetShell().IsCurrent(ControlId{"操作控制"}));
  EXPECT_EQ(ui.Text("网络延迟"), "") << "the click itself does not wait for the ping";

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // A time-out caption has this prefix too, so the loop also ends where no echo can be sent. The
  // interim "正在测试..." lacks it and keeps the loop waiting.
  while (!ui.Text("网络延迟").starts_with("网络延时：") && std::chrono::steady_clock::now() < deadline) {
    poster.Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(ui.Text("网络延迟").starts_with("网络延时：")) << ui.Text("网络延迟");
  EXPECT_TRUE(ui.Text("剩余内存").starts_with("剩余内存：") && ui.Text("剩余内存").ends_with("MB"));
  EXPECT_TRUE(ui.Text("虚拟内存").starts_with("剩余虚存：") && ui.Text("虚拟内存").ends_with("MB"));
}

}  // namespace
}  // namespace vestrant

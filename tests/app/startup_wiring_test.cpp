// The window's start-up does not wait for the search for Java; a launch
// asked meanwhile waits for it and runs on its choice.
#include <gtest/gtest.h>

#include <string>

#include "app/application.h"
#include "app/console/console_feature.h"
#include "app/settings/settings_feature.h"
#include "config/settings.h"
#include "support/fake_clock.h"
#include "support/fake_ui.h"
#include "support/inline_poster.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

using namespace vestrant::testing;

TEST(StartupWiringTest, ALaunchAskedDuringTheJavaSearchWaitsForIt) {
  TempDir dir;
  FakeUi ui;
  QueuePoster poster;
  FakeClock clock;
  Application app{RunDir(dir.Path()), ui, poster, clock};
  // A jar that is not there: the launch, once it runs, says so.
  ASSERT_TRUE(app.GetSettings().WriteSetting(cfg::kMain, cfg::kName, "missing.jar"));

  int launches = 0;
  app.Server().OnLaunched([&launches] { ++launches; });
  app.OnCreated();
  // The search's answer comes through the poster, which nothing has run yet.
  app.Server().LaunchAsked();
  app.Server().LaunchAsked();  // joins the first
  const std::string waiting = app.Server().Text().Snapshot();
  EXPECT_NE(waiting.find("正在查找电脑上的 Java，找到后再开启服务器。"), std::string::npos) << waiting;
  EXPECT_EQ(waiting.find("无法找到服务端文件"), std::string::npos) << waiting;
  EXPECT_FALSE(app.Server().Running());
  EXPECT_EQ(launches, 0);

  ASSERT_TRUE(poster.DrainUntil([&] { return app.Config().Startup().WorkersDone(); }, 60000));
  poster.Drain();
  EXPECT_EQ(launches, 1);
  EXPECT_NE(app.Server().Text().Snapshot().find("无法找到服务端文件"), std::string::npos);

  // Once the search has ended a launch runs at once.
  app.Server().LaunchAsked();
  EXPECT_EQ(launches, 2);
  const std::string again = app.Server().Text().Snapshot();
  EXPECT_NE(again.find("无法找到服务端文件"), std::string::npos) << again;
  EXPECT_EQ(again.find("正在查找电脑上的 Java"), std::string::npos) << again;
}

}  // namespace
}  // namespace vestrant

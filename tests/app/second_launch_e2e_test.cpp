// A second manager on the folder of a running server (a restart with
// auto-start after the first went): its launch is refused while the first
// server runs, the record stays, and its "强关" ends that server, Java and all.
#include <gtest/gtest.h>

#include "app/application.h"
#include "app/console/console_feature.h"
#include "platform/process_kill.h"
#include "server/console_output.h"
#include "support/fake_clock.h"
#include "support/fake_ui.h"
#include "support/inline_poster.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace vestrant {
namespace {

using namespace vestrant::testing;

TEST(SecondLaunchEndToEnd, TheNextManagerNeitherStartsASecondServerNorLosesTheFirst) {
  if (TestServerJar().empty()) GTEST_SKIP() << "the Java test server was not built (no JDK)";
  TempDir dir;
  PrepareServerDir(dir.Path(), "server.jar");
  FakeUi ui;
  QueuePoster poster;
  ManualClock clock;
  auto first = std::make_unique<Application>(RunDir(dir.Path()), ui, poster, clock);
  Settings& settings = first->GetSettings();
  ASSERT_TRUE(UseTestServer(settings));
  ui.SetEnabled("开服", true);
  first->Server().Launch();
  ASSERT_TRUE(poster.DrainUntil(
      [&] { return first->Server().Text().Snapshot().find("【已正常启动】") != std::string::npos; }, 60000))
      << first->Server().Text().Snapshot();
  std::shared_ptr<platform::ChildProcess> server = first->Server().Process().Current();
  ASSERT_TRUE(server);
  const std::string record = ReadFile(dir.File("vestrant.pid"));
  ASSERT_EQ(record.rfind(std::to_string(server->Pid()) + " ", 0), 0u) << record;
  // A second manager on the folder (one that went before it, or the lock
  // not taken): the first stays, as the test server ends with its input.

  FakeUi ui2;
  auto second = std::make_unique<Application>(RunDir(dir.Path()), ui2, poster, clock);
  ui2.SetEnabled("开服", true);
  second->Server().Launch();
  EXPECT_FALSE(second->Server().Process().IsRunning());
  EXPECT_NE(second->Server().Text().Snapshot().find(StillRunningText(server->Pid())), std::string::npos)
      << second->Server().Text().Snapshot();
  EXPECT_EQ(ReadFile(dir.File("vestrant.pid")), record);
  // "强关" of the second ends the first's server: it is still that server.
  ui2.answers = {mb::kIdYes};
  EXPECT_TRUE(second->Server().Control().ForceKill());
  EXPECT_TRUE(server->WaitExit(20000));
  if (server->IsRunning()) server->Terminate();
  second.reset();
  first->Server().Control().JoinWorkers();
}

}  // namespace
}  // namespace vestrant

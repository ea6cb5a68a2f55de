#include "server/command_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/child_process.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

const std::string kChild = VESTRANT_TEST_CHILD;

// Writers made and dropped while their thread is in the middle of a write,
// against a child that keeps reading: the thread must not touch the queue the
// writer emptied when it went (under -D_GLIBCXX_ASSERTIONS a pop of the
// emptied queue aborts; under the sanitizers it is a use of freed or foreign
// state).
TEST(CommandWriterTest, GoingAwayWhileAWriteIsInFlightTouchesNoQueue) {
  testing::TempDir dir;
  const std::string eof = dir.File("eof");
  std::shared_ptr<platform::ChildProcess> child =
      platform::ChildProcess::Start("\"" + kChild + "\" drain \"" + eof + "\"", dir.Path(), 0);
  ASSERT_NE(child, nullptr);
  const std::string line(255, 'x');
  for (int round = 0; round < 5000; ++round) {
    auto writer = std::make_unique<CommandWriter>(child);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(writer->Push(line + "\n"), CommandWriter::Queued::kYes);
    // Sometimes at once, sometimes once the thread has begun.
    if (round % 3 != 0) std::this_thread::yield();
    writer.reset();
  }
  // The child still takes what a writer that stays gives it.
  CommandWriter last(child);
  ASSERT_EQ(last.Push("end\n"), CommandWriter::Queued::kYes);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (last.Waiting() > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(last.Waiting(), 0u);
  EXPECT_TRUE(child->IsRunning());
  child->Terminate();
  EXPECT_TRUE(child->WaitExit(30000));
}

}  // namespace
}  // namespace vestrant

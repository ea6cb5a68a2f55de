// The console box takes the manager's own lines too: names of files and
// folders a world brought along must not reorder or hide what it shows.
#include "server/console_text.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "support/fake_ui.h"
#include "support/inline_poster.h"

namespace vestrant {
namespace {

TEST(ConsoleTextTest, InvisibleCharactersInTheManagersLinesShowAsEscapes) {
  if (!platform::NarrowIsUtf8()) GTEST_SKIP() << "the code page (GBK) holds none of them";
  testing::FakeUi ui;
  TimerRegistry timers;
  testing::QueuePoster poster;
  ConsoleText text(ui, poster, timers);
  const std::string skipped = "\xE5\xB7\xB2\xE8\xB7\xB3\xE8\xBF\x87\xEF\xBC\x9A";  // 已跳过：
  text.Append(skipped +
              "world/region/evil\xE2\x80\xAE"
              "acm.0.0.r\r\n");
  EXPECT_EQ(text.Snapshot(), skipped + "world/region/evil\\u202Eacm.0.0.r\r\n");
  text.Append("plain\r\n");
  EXPECT_EQ(text.Snapshot(), skipped + "world/region/evil\\u202Eacm.0.0.r\r\nplain\r\n");
  text.Set("\xE2\x81\xA6x\xEF\xBB\xBF");
  EXPECT_EQ(text.Snapshot(), "\\u2066x\\uFEFF");
}

}  // namespace
}  // namespace vestrant

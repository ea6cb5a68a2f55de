// The console box takes the manager's own lines too: names of files and
// folders a world brought along must not reorder or hide what it shows.
#include "server/console_text.h"

#include <gtest/gtest.h>

#include "base/style.h"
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
  // The literal is split after \xAE because a hex escape takes in as many hex digits as follow:
  // joined up, the "a" and "c" of "acm" would become part of the escape.
  text.Append(skipped +
              "world/region/evil\xE2\x80\xAE"
              "acm.0.0.r\r\n");
  EXPECT_EQ(text.Snapshot(), skipped + "world/region/evil\\u202Eacm.0.0.r\r\n");
  // A second append must leave the first line's escape as it stands, without escaping its
  // backslash again.
  text.Append("plain\r\n");
  EXPECT_EQ(text.Snapshot(), skipped + "world/region/evil\\u202Eacm.0.0.r\r\nplain\r\n");
  // Set replaces the whole content and has to escape as Append does. The two three-byte characters
  // here are U+2066 and U+FEFF, at the start and at the end of the text.
  text.Set("\xE2\x81\xA6x\xEF\xBB\xBF");
  EXPECT_EQ(text.Snapshot(), "\\u2066x\\uFEFF");
}

TEST(ConsoleTextTest, KeepsTheNewestLinesColouredByLevel) {
  testing::FakeUi ui;
  TimerRegistry timers;
  testing::QueuePoster poster;
  ConsoleText text(ui, poster, timers);
  text.SetMaxLines(4);
  text.Append("正在检测所需信息.....\r\n");
  // Pieces as reads deliver them: a line end split between two.
  text.AppendServer("[12:00:00 信息]: Starting\r");
  text.AppendServer("\n[12:00:01 警告]: Can't keep up!\n[12:00:02] [Server thread/ERROR]: boom\n");
  text.AppendServer("java.lang.IllegalStateException: bad\n\tat a.b.C(C.java:1)\n");
  text.AppendServer("[12:00:03 信息]: <Steve> 大家好\n[12:00:04 信息]: <not chat\n2014-01-01 12:00:05 [SEVERE] old\n");
  text.Append("\r\n[开服器信息] 服务器已经在运行中\r\n");
  text.AppendServer("[12:00:06 信息]: half");
  poster.Drain();
  text.Refresh();
  EXPECT_EQ(ui.line_sources["信息EX"], &text);
  EXPECT_GE(ui.lines_changed["信息EX"], 1);

  // A line's kind can depend on the line before it, so the helper takes the previous kind and
  // assumes a plain one when a case doesn't care.
  const auto kind_of = [](std::string_view line, ConsoleLineKind previous = ConsoleLineKind::kPlain) {
    return ClassifyServerLine(line, previous);
  };
  using K = ConsoleLineKind;
  EXPECT_EQ(kind_of("[12:00:00 信息]: Starting"), K::kPlain);
  EXPECT_EQ(kind_of("[12:00:01 警告]: Can't keep up!"), K::kWarn);
  EXPECT_EQ(kind_of("[12:00:01 WARN]: Can't keep up!"), K::kWarn);
  EXPECT_EQ(kind_of("[12:00:02] [Server thread/ERROR]: boom"), K::kError);
  EXPECT_EQ(kind_of("2014-01-01 12:00:05 [SEVERE] old"), K::kError);
  EXPECT_EQ(kind_of("java.lang.IllegalStateException: bad", K::kError), K::kError);
  // A stack trace line has no level of its own. It counts as an error only as the continuation of
  // one: the same text after a plain line, in the next check, stays plain.
  EXPECT_EQ(kind_of("\tat a.b.C(C.java:1)", K::kError), K::kError);
  EXPECT_EQ(kind_of("\tat a.b.C(C.java:1)", K::kPlain), K::kPlain);
  EXPECT_EQ(kind_of("[12:00:03 信息]: <Steve> 大家好"), K::kChat);
  EXPECT_EQ(kind_of("[12:00:04 信息]: <not chat"), K::kPlain);
  // Only the level in the line's prefix counts, not the same word further on in the message.
  EXPECT_EQ(kind_of("[12:00:04 信息]: a WARN inside the message"), K::kPlain);

  // Four lines kept: the oldest went, byte for byte what came.
  ASSERT_EQ(text.LineCount(), 4u);
  // Twelve lines went in and the first eight are gone. The blank line comes from the "\r\n" that
  // opens the manager's message, the unfinished "half" counts as a line, and LF and CR LF stay
  // mixed as they arrived.
  EXPECT_EQ(text.Snapshot(),
            "2014-01-01 12:00:05 [SEVERE] old\n\r\n[开服器信息] 服务器已经在运行中\r\n[12:00:06 信息]: half");
  const std::vector<ShownLine> lines = text.Lines(0, 10);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].colour, style::kConsoleError);
  EXPECT_EQ(lines[1].text, "");
  EXPECT_EQ(lines[2].text, "[开服器信息] 服务器已经在运行中");
  EXPECT_TRUE(lines[2].coloured);
  EXPECT_EQ(lines[2].colour, style::kBrandBlue);
  EXPECT_EQ(lines[3].text, "[12:00:06 信息]: half");
  // A line without a special kind has the flag off, so its colour value is not looked at.
  EXPECT_FALSE(lines[3].coloured);
  // The box's text has LF alone where the snapshot keeps CR LF.
  EXPECT_EQ(ui.Text("信息EX"),
            "2014-01-01 12:00:05 [SEVERE] old\n\n[开服器信息] 服务器已经在运行中\n[12:00:06 信息]: half");

  // Empty text means no lines at all, not one empty line.
  text.Set("");
  EXPECT_EQ(text.LineCount(), 0u);
  EXPECT_EQ(text.Size(), 0u);
}

}  // namespace
}  // namespace vestrant

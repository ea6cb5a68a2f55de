// The texts a new user read wrong, as the window and the console show them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/window_description.h"
#include "app/frame/frame_feature.h"
#include "server/console_output.h"

namespace vestrant {
namespace {

const ControlSpec& Described(const WindowSpec& spec, std::string_view name) {
  const ControlSpec* c = spec.Find(ControlId{name});
  if (!c) throw std::runtime_error("no control " + std::string(name));
  return *c;
}

TEST(WordingTest, TheWindowSaysWhatItMeans) {
  const WindowSpec spec = DescribeWindow(nullptr);
  struct Case {
    std::string_view control;
    std::string_view expected;
  };
  const Case captions[] = {
      {"T1前标签", "本任务将于"},  // 本任务将于 N 分钟后执行…
      {"T1后标签", "分钟后执行一次并只会执行一次。"},
      {"参数", ""},  // the template is the box's hint, not its text (SettingsPage::ViewArguments)
  };
  for (const Case& c : captions) EXPECT_EQ(Described(spec, c.control).caption, c.expected) << c.control;

  EXPECT_EQ(Described(spec, "任务属性").items,
            (std::vector<std::string>{"一次性任务", "周期循环任务", "每天定时", "每周定时"}));
  std::vector<std::string> headers;
  for (const ListColumn& column : Described(spec, "超级列表框1").columns) headers.push_back(column.header);
  // "剩余" also holds the date and time of a clock task; the minutes carry their unit in the cell.
  EXPECT_EQ(headers, (std::vector<std::string>{"序号", "操作", "剩余", "属性", "备注"}));
}

// Two controls of one name: the front ends find only the first, and a core
// write meant for the other lands there.
TEST(WordingTest, EveryControlHasANameOfItsOwn) {
  const WindowSpec spec = DescribeWindow(nullptr);
  std::set<std::string_view> seen;
  for (const ControlSpec& c : spec.controls) {
    if (c.id.name.empty()) continue;
    EXPECT_TRUE(seen.insert(c.id.name).second) << c.id.name;
  }
}

TEST(WordingTest, TheAboutTextBreaksBetweenItsItemsOnly) {
  const WindowSpec spec = DescribeWindow(nullptr);
  const auto about = std::find_if(spec.controls.begin(), spec.controls.end(), [](const ControlSpec& c) {
    return c.parent == kAboutWindow && c.caption.starts_with("Minecraft（Java 版）");
  });
  ASSERT_NE(about, spec.controls.end());
  EXPECT_EQ(about->caption,
            "Minecraft（Java 版）服务器管理工具：\r\n"
            "启动与停止服务器、控制台、计划任务、\r\n"
            "自动重启、内存警报、server.properties 编辑\r\n"
            "与在线玩家管理。");
}

TEST(WordingTest, TheDefaultGameTypeHasOneColon) {
  const ChunkResult r = InterpretChunk("[06:58:15 INFO]: Default game type: SURVIVAL\n", "\n");
  EXPECT_NE(r.text.find("默认的游戏类型：SURVIVAL"), std::string::npos) << r.text;
  EXPECT_EQ(r.text.find("：:"), std::string::npos) << r.text;
}

}  // namespace
}  // namespace vestrant

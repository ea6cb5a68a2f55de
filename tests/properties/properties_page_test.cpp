#include "properties/properties_page.h"

#include <gtest/gtest.h>

#include "platform/fs.h"
#include "support/fake_ui.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

using testing::FakeUi;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// As a server writes it: comments, keys in its own order, keys the page
// never touches, and a key that ends in the name of another.
const std::string kServerFile =
    "#Minecraft server properties\r\n"
    "#Sat Jan 01 00:00:00 CST 2022\r\n"
    "generator-settings=\r\n"
    "force-gamemode=false\r\n"
    "allow-nether=true\r\n"
    "gamemode=1\r\n"
    "enable-query=false\r\n"
    "player-idle-timeout=0\r\n"
    "difficulty=3\r\n"
    "spawn-monsters=false\r\n"
    "op-permission-level=4\r\n"
    "pvp=TRUE\r\n"
    "level-type=DEFAULT\r\n"
    "hardcore=false\r\n"
    "enable-command-block=false\r\n"
    "max-players=20\r\n"
    "server-port=25565\r\n"
    "server-ip=\r\n"
    "spawn-npcs=true\r\n"
    "allow-flight=false\r\n"
    "level-name=world\r\n"
    "view-distance=10\r\n"
    "spawn-animals=true\r\n"
    "white-list=true\r\n"
    "generate-structures=true\r\n"
    "online-mode=false\r\n"
    "max-build-height=256\r\n"
    "level-seed= my seed \r\n"
    "motd=A Minecraft Server\r\n";

class PropertiesPageTest : public ::testing::Test {
 protected:
  std::string PathOf() const { return dir.File("server.properties"); }

  TempDir dir;
  FakeUi ui;
  std::vector<std::string> opened;
  bool opener_works = true;
  PropertiesPage page{RunDir(dir.Path()), ui, [this](const std::string& path) {
                        opened.push_back(path);
                        return opener_works;
                      }};
};

TEST_F(PropertiesPageTest, LoadFillsEveryControlByItsMapping) {
  WriteFile(PathOf(), kServerFile);
  page.Load();
  EXPECT_TRUE(ui.boxes.empty());
  const std::pair<const char*, int> combos[] = {
      {"组合框_地狱", 0},  {"组合框_飞行", 1}, {"组合框_npc", 0},  {"组合框_白名单", 0},
      {"组合框_动物", 0},  {"组合框_极限模式", 1}, {"组合框_正版", 1}, {"组合框_PVP", 1},  // "TRUE" is not "true"
      {"组合框_难度", 3},  {"组合框_服务器模式", 1}, {"组合框_怪物", 1},
  };
  for (auto [control, index] : combos) EXPECT_EQ(ui.CurrentIndex(control), index) << control;
  EXPECT_EQ(ui.Text("编辑框_端口"), "25565");
  EXPECT_EQ(ui.Text("编辑框_地图种子"), " my seed ");
  EXPECT_EQ(ui.Text("编辑框_天空高度"), "256");
  EXPECT_EQ(ui.Text("编辑框_人数上限"), "20");
}

TEST_F(PropertiesPageTest, SaveWritesEveryControlBackAndKeepsTheRest) {
  WriteFile(PathOf(), kServerFile);
  page.Load();
  ui.SetCurrentIndex("组合框_难度", 0);  // 和平
  ui.SetCurrentIndex("组合框_白名单", 1);
  ui.SetText("编辑框_端口", "25570");
  ui.SetText("编辑框_地图种子", "");
  page.Save();

  std::string expected = kServerFile;
  for (auto [from, to] : {std::pair{"difficulty=3", "difficulty=0"}, {"pvp=TRUE", "pvp=false"},
                          {"white-list=true", "white-list=false"}, {"server-port=25565", "server-port=25570"},
                          {"level-seed= my seed ", "level-seed="}}) {
    expected.replace(expected.find(from), std::string_view(from).size(), to);
  }
  EXPECT_EQ(ReadFile(PathOf()), expected);
  EXPECT_EQ(ui.notices, std::vector<std::string>{"服务器配置文档已经保存！"});
}

TEST_F(PropertiesPageTest, IndexValuesByNameAndOutOfRange) {
  struct Case {
    const char* difficulty;
    int difficulty_index;
    const char* gamemode;
    int gamemode_index;
  };
  for (Case c : {Case{"2", 2, "0", 0}, Case{"easy", 1, "creative", 1}, Case{"hard", 3, "survival", 0},
                 Case{"9", -1, "adventure", -1}, Case{"-1", -1, "3", -1}, Case{"", 0, "x", 0}}) {
    SCOPED_TRACE(c.difficulty);
    const std::string text = std::string("difficulty=") + c.difficulty + "\ngamemode=" + c.gamemode + "\n";
    WriteFile(PathOf(), text);
    page.Load();
    EXPECT_EQ(ui.CurrentIndex("组合框_难度"), c.difficulty_index);
    EXPECT_EQ(ui.CurrentIndex("组合框_服务器模式"), c.gamemode_index);
    page.Save();
    const std::string saved = ReadFile(PathOf());
    // A value that names no item is kept as it was, never written as "-1".
    EXPECT_EQ(page.File().GetPropertyValue("difficulty"),
              c.difficulty_index < 0 ? c.difficulty : std::to_string(c.difficulty_index));
    EXPECT_EQ(page.File().GetPropertyValue("gamemode"),
              c.gamemode_index < 0 ? c.gamemode : std::to_string(c.gamemode_index));
    EXPECT_EQ(saved, page.File().Text());
  }
}

TEST_F(PropertiesPageTest, MissingFileShowsTheMessageAndLeavesTheControls) {
  ui.SetText("编辑框_端口", "1234");
  ui.SetCurrentIndex("组合框_难度", 2);
  page.Load();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "没有找到server.properties文档，请先启动一次服务器，再关闭服务器即可。");
  EXPECT_EQ(ui.boxes[0].flags, mb::kOk);
  EXPECT_EQ(ui.Text("编辑框_端口"), "1234");
  EXPECT_EQ(ui.CurrentIndex("组合框_难度"), 2);
}

// The file's load and save results as the user sees them.
TEST_F(PropertiesPageTest, AFailedSaveSaysSoAndAnotherPressSaves) {
  WriteFile(PathOf(), kServerFile);
  page.Load();
  ui.SetText("编辑框_端口", "25570");
  platform::SetWriteFailureForTesting("server.properties");
  page.Save();
  platform::SetWriteFailureForTesting("");
  EXPECT_EQ(ReadFile(PathOf()), kServerFile);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].title, "保存失败！");
  EXPECT_EQ(ui.boxes[0].text,
            "server.properties保存失败！原因可能文档正在被另一个程序调用，请重试几次！ 或者您可以：\r\n"
            "单击直接修改server.properties文档按钮！");
  EXPECT_EQ(ui.boxes[0].flags, mb::kOk | mb::kIconError);
  EXPECT_TRUE(ui.notices.empty());

  page.Save();
  EXPECT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.notices, std::vector<std::string>{"服务器配置文档已经保存！"});
  EXPECT_NE(ReadFile(PathOf()).find("server-port=25570\r\n"), std::string::npos);
}

TEST_F(PropertiesPageTest, SaveBeforeTheFirstStartWritesAFileTheServerReads) {
  page.ShowInitialValues();
  page.Load();  // no file yet
  ui.SetText("编辑框_端口", "25999");
  page.Save();
  const std::string nl(platform::NativeLineEnd());
  EXPECT_EQ(ReadFile(PathOf()), "allow-nether=true" + nl + "server-port=25999" + nl + "allow-flight=false" + nl +
                                    "level-seed=" + nl + "max-build-height=256" + nl + "spawn-npcs=true" + nl +
                                    "white-list=false" + nl + "spawn-animals=true" + nl + "hardcore=false" + nl +
                                    "online-mode=true" + nl + "pvp=true" + nl + "difficulty=1" + nl +
                                    "gamemode=0" + nl + "max-players=20" + nl + "spawn-monsters=true" + nl);
}

TEST_F(PropertiesPageTest, LineBreakInAFieldIsRefusedByNameAndNothingIsWritten) {
  WriteFile(PathOf(), kServerFile);
  page.Load();
  ui.SetCurrentIndex("组合框_难度", 0);
  ui.SetText("编辑框_人数上限", "20\r\nop=me");
  page.Save();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_NE(ui.boxes[0].text.find("人数上限"), std::string::npos);
  EXPECT_EQ(ui.boxes[0].flags & 0xF0u, mb::kIconWarning);
  EXPECT_TRUE(ui.notices.empty());
  EXPECT_EQ(ReadFile(PathOf()), kServerFile);
  EXPECT_EQ(page.File().Text(), kServerFile);  // the earlier fields were not set either
}

TEST_F(PropertiesPageTest, EditFileOpensTheFileOrSaysWhyNot) {
  page.EditFile();
  EXPECT_TRUE(opened.empty());
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "没有找到server.properties文档，请先启动一次服务器，再关闭服务器即可。");

  WriteFile(PathOf(), kServerFile);
  page.EditFile();
  EXPECT_EQ(opened, std::vector<std::string>{PathOf()});
  EXPECT_EQ(ui.boxes.size(), 1u);

  opener_works = false;
  page.EditFile();
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_NE(ui.boxes[1].text.find(PathOf()), std::string::npos);
}

}  // namespace
}  // namespace vestrant

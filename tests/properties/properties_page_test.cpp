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
      {"组合框_地狱", 0}, {"组合框_飞行", 1},       {"组合框_npc", 0},  {"组合框_白名单", 0},
      {"组合框_动物", 0}, {"组合框_极限模式", 1},   {"组合框_正版", 1}, {"组合框_PVP", 1},  // "TRUE" is not "true"
      {"组合框_难度", 3}, {"组合框_服务器模式", 1}, {"组合框_怪物", 1},
  };
  for (auto [control, index] : combos) EXPECT_EQ(ui.CurrentIndex(control), index) << control;
  EXPECT_EQ(ui.Text("编辑框_端口"), "25565");
  EXPECT_EQ(ui.Text("编辑框_地图种子"), "my seed ");  // the blank after "=" separates
  EXPECT_EQ(ui.Text("编辑框_天空高度"), "256");
  EXPECT_EQ(ui.Text("编辑框_人数上限"), "20");
}

TEST_F(PropertiesPageTest, LoadReadsAsTheServerDoesAndWarnsOfAFileItRefuses) {
  // The last duplicate, "key = value", "key:value", continuations, CR-only lines.
  WriteFile(PathOf(), "server-port=1\rserver-port = 25590\rmax-players:3\\\r  2\rpvp true\r");
  page.Load();
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(ui.Text("编辑框_端口"), "25590");
  EXPECT_EQ(ui.Text("编辑框_人数上限"), "32");
  EXPECT_EQ(ui.CurrentIndex("组合框_PVP"), 0);
  // A save keeps the CR-only line ends and every other key.
  ui.SetText("编辑框_端口", "25591");
  page.Save();
  EXPECT_EQ(ReadFile(PathOf()), "server-port=1\rserver-port = 25591\rmax-players:3\\\r  2\rpvp true\r");

  WriteFile(PathOf(), "motd=x\nlevel-name=\\u4E1\n");
  page.Load();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_NE(ui.boxes[0].text.find("server.properties 第 2 行的 \\u 转义不完整"), std::string::npos) << ui.boxes[0].text;
}

TEST_F(PropertiesPageTest, SaveWritesOnlyTheChangedControlsAndKeepsTheRest) {
  WriteFile(PathOf(), kServerFile);
  page.Load();
  ui.SetCurrentIndex("组合框_难度", 0);  // 和平
  ui.SetCurrentIndex("组合框_白名单", 1);
  ui.SetText("编辑框_端口", "25570");
  ui.SetText("编辑框_地图种子", "");
  ui.SetCurrentIndex("组合框_正版", 0);  // changed and changed back: not an edit
  ui.SetCurrentIndex("组合框_正版", 1);
  page.Save();

  // "pvp=TRUE" shows as 否 but was not touched: it stays as the server reads it.
  std::string expected = kServerFile;
  for (auto [from, to] : {std::pair{"difficulty=3", "difficulty=0"},
                          {"white-list=true", "white-list=false"},
                          {"server-port=25565", "server-port=25570"},
                          {"level-seed= my seed ", "level-seed= "}}) {
    expected.replace(expected.find(from), std::string_view(from).size(), to);
  }
  EXPECT_EQ(ReadFile(PathOf()), expected);
  EXPECT_EQ(ui.notices, std::vector<std::string>{"服务器配置文档已经保存！"});
  EXPECT_TRUE(ui.boxes.empty());

  // Nothing changed since: the file is not written again.
  WriteFile(PathOf(), expected + "motd=changed\r\n");
  page.Save();
  EXPECT_EQ(ReadFile(PathOf()), expected + "motd=changed\r\n");
  EXPECT_EQ(ui.notices.back(), "没有修改任何设置，server.properties保持原样。");
}

// The 1.7.10 file the test server writes, with LF and with CR LF: loaded
// and saved unchanged it stays byte for byte; one change touches one line.
TEST_F(PropertiesPageTest, ARealServerFileKeepsEveryByteButTheChangedValue) {
  for (const char* sample : {"server.properties", "server-crlf.properties"}) {
    SCOPED_TRACE(sample);
    const std::string original = ReadFile(std::string(VESTRANT_SOURCE_DIR) + "/tests/fixtures/samples/" + sample);
    ASSERT_NE(original.find("online-mode=true"), std::string::npos);
    WriteFile(PathOf(), original);
    page.Load();
    EXPECT_EQ(ui.CurrentIndex("组合框_正版"), 0);
    EXPECT_EQ(ui.Text("编辑框_端口"), "0");
    page.Save();
    EXPECT_EQ(ReadFile(PathOf()), original);
    ui.SetCurrentIndex("组合框_PVP", 1);
    page.Save();
    std::string expected = original;
    expected.replace(expected.find("pvp=true"), 8, "pvp=false");
    EXPECT_EQ(ReadFile(PathOf()), expected);
  }
}

// A key the file lacks runs with the server's own default: the page shows
// that default and writes the key only when the user changes it.
TEST_F(PropertiesPageTest, AMissingKeyShowsTheServersDefaultAndIsNotWritten) {
  const std::string lacking = "#Minecraft server properties\nmotd=hi\nlevel-name=world\n";
  WriteFile(PathOf(), lacking);
  ui.SetCurrentIndex("组合框_正版", 1);  // what an earlier file showed
  ui.SetText("编辑框_人数上限", "5");
  page.Load();
  const std::pair<const char*, int> combos[] = {
      {"组合框_地狱", 0}, {"组合框_飞行", 1},       {"组合框_npc", 0},  {"组合框_白名单", 1},
      {"组合框_动物", 0}, {"组合框_极限模式", 1},   {"组合框_正版", 0}, {"组合框_PVP", 0},
      {"组合框_难度", 1}, {"组合框_服务器模式", 0}, {"组合框_怪物", 0},
  };
  for (auto [control, index] : combos) EXPECT_EQ(ui.CurrentIndex(control), index) << control;
  EXPECT_EQ(ui.Text("编辑框_端口"), "25565");
  EXPECT_EQ(ui.Text("编辑框_地图种子"), "");
  EXPECT_EQ(ui.Text("编辑框_天空高度"), "256");
  EXPECT_EQ(ui.Text("编辑框_人数上限"), "20");

  page.Save();
  EXPECT_EQ(ReadFile(PathOf()), lacking);
  ui.SetCurrentIndex("组合框_怪物", 1);
  ui.SetText("编辑框_人数上限", "8");
  page.Save();
  EXPECT_EQ(ReadFile(PathOf()), lacking + "max-players=8\nspawn-monsters=false\n");
  EXPECT_TRUE(ui.boxes.empty());
}

// Edits made in the editor, or by the server, while the page was open.
TEST_F(PropertiesPageTest, ASaveKeepsOutsideEditsAndAsksWhenBothChangedAKey) {
  struct Case {
    const char* what;
    std::string outside;  // the file when the user presses save
    int answer;           // to the question, when one is asked
    std::string named;    // the key the question names; empty: none asked
    std::string after;
  };
  const auto edit = [](std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::string motd = edit(kServerFile, "motd=A Minecraft Server", "motd=Edited elsewhere");
  const std::string port = edit(kServerFile, "server-port=25565", "server-port=30000");
  const std::string gone = edit(kServerFile, "server-port=25565\r\n", "");
  const Case cases[] = {
      {"another key", motd, 0, "", edit(motd, "server-port=25565", "server-port=25570")},
      {"the same key, yes", port, mb::kIdYes, "服务器端口（server-port）", edit(port, "30000", "25570")},
      {"the same key, no", port, mb::kIdNo, "服务器端口（server-port）", port},
      {"the key removed, yes", gone, mb::kIdYes, "服务器端口（server-port）", gone + "server-port=25570\r\n"},
      {"the same value written elsewhere", edit(motd, "25565", "25570"), 0, "", edit(motd, "25565", "25570")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeUi fresh;
    PropertiesPage p(RunDir(dir.Path()), fresh, nullptr);
    WriteFile(PathOf(), kServerFile);
    p.Load();
    fresh.SetText("编辑框_端口", "25570");
    WriteFile(PathOf(), c.outside);
    if (c.answer) fresh.answers = {c.answer};
    p.Save();
    EXPECT_EQ(ReadFile(PathOf()), c.after);
    if (c.named.empty()) {
      EXPECT_TRUE(fresh.boxes.empty());
      EXPECT_EQ(fresh.notices, std::vector<std::string>{"服务器配置文档已经保存！"});
      continue;
    }
    ASSERT_EQ(fresh.boxes.size(), 1u);
    EXPECT_NE(fresh.boxes[0].text.find(c.named), std::string::npos) << fresh.boxes[0].text;
    EXPECT_EQ(fresh.boxes[0].text.find("motd"), std::string::npos);
    EXPECT_EQ(fresh.boxes[0].flags, mb::kYesNo | mb::kIconWarning);
    EXPECT_EQ(fresh.notices, std::vector<std::string>{c.answer == mb::kIdYes ? "服务器配置文档已经保存！"
                                                                             : "server.properties没有保存。"});
    if (c.answer == mb::kIdYes) {
      // After the save the page is measured from the saved file: no second question.
      p.Save();
      EXPECT_EQ(fresh.boxes.size(), 1u);
    }
  }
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
    // Untouched, a name or a value that names no item stays as it was.
    page.Save();
    EXPECT_EQ(ReadFile(PathOf()), text);
    // A chosen item is written as its number.
    const bool two = c.difficulty_index == 2;
    const bool creative = c.gamemode_index == 1;
    ui.SetCurrentIndex("组合框_难度", two ? 3 : 2);
    ui.SetCurrentIndex("组合框_服务器模式", creative ? 0 : 1);
    page.Save();
    EXPECT_EQ(ReadFile(PathOf()),
              std::string("difficulty=") + (two ? "3" : "2") + "\ngamemode=" + (creative ? "0" : "1") + "\n");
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

// Before the server's first start: the server fills in what the page did
// not change with its own defaults.
TEST_F(PropertiesPageTest, SaveBeforeTheFirstStartWritesOnlyWhatTheUserChanged) {
  page.ShowInitialValues();
  page.Load();  // no file yet
  ui.SetText("编辑框_端口", "25999");
  page.Save();
  EXPECT_EQ(ReadFile(PathOf()), "server-port=25999" + std::string(platform::NativeLineEnd()));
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

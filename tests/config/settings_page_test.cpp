#include "config/settings_page.h"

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

const std::string kSaveFailed = "保存异常，数据未成功保存，请确认文件是否被占用。";

struct Page {
  TempDir dir;
  RunDir run{dir.Path()};
  Settings settings{run};
  FakeUi ui;
  PageControl pages{ui};
  SettingsPage page{settings, ui, pages};

  void Fill() {
    ui.SetText("编辑j", "/opt/jdk/bin/java");
    ui.SetText("编辑d", "paper.jar");
    ui.SetText("最大内存", "2048");
    ui.SetText("最小内存", "1024");
  }
  std::string Get(std::string_view key) { return settings.ReadSetting(cfg::kMain, key, "<none>"); }
};

TEST(SettingsPageTest, SaveWritesEveryFieldAsTyped) {
  for (bool auto_start : {true, false}) {
    Page p;
    p.Fill();
    p.ui.SetText("最大内存", "2G");  // not checked here: the launch says what is wrong
    p.ui.SetChecked("自动启动", auto_start);
    p.page.Save();
    EXPECT_EQ(p.Get(cfg::kName), "paper.jar");
    EXPECT_EQ(p.Get(cfg::kJava), "/opt/jdk/bin/java");
    EXPECT_EQ(p.Get(cfg::kXmx1), "2G");
    EXPECT_EQ(p.Get(cfg::kXmx2), "1024");
    EXPECT_EQ(p.Get(cfg::kAutoStart), auto_start ? "T" : "F");
    EXPECT_EQ(p.ui.notices, std::vector<std::string>{"保存正常。数据已成功保存。"});
  }
}

TEST(SettingsPageTest, SaveWithAnEmptyFieldWritesNothing) {
  for (const char* field : {"编辑j", "编辑d", "最大内存", "最小内存"}) {
    SCOPED_TRACE(field);
    Page p;
    p.Fill();
    p.ui.SetText(field, "");
    p.ui.SetChecked("自动启动", true);
    p.page.Save();
    EXPECT_FALSE(p.settings.FileExists());
    EXPECT_EQ(p.ui.notices, std::vector<std::string>{"保存失败。请完善所有内容，不能有空。"});
  }
}

TEST(SettingsPageTest, SaveThatCannotBeStoredSaysSoAndKeepsTheFile) {
  {
    Page p;
    p.Fill();
    p.ui.SetText("编辑d", "paper.jar\nxmx1=1");
    p.page.Save();
    EXPECT_FALSE(p.settings.FileExists());
    ASSERT_EQ(p.ui.boxes.size(), 1u);
    EXPECT_EQ(p.ui.boxes[0].text, kSaveFailed);
    EXPECT_EQ(p.ui.boxes[0].flags, mb::kIconError);
    EXPECT_TRUE(p.ui.notices.empty());
  }
  {
    Page p;
    ASSERT_TRUE(p.settings.WriteSetting(cfg::kMain, cfg::kName, "old.jar"));
    const std::string before = ReadFile(p.settings.FilePath());
    p.Fill();
    platform::SetWriteFailureForTesting("vestrant.cfg");
    p.page.Save();
    platform::SetWriteFailureForTesting("");
    EXPECT_EQ(ReadFile(p.settings.FilePath()), before);
    ASSERT_EQ(p.ui.boxes.size(), 1u);
    EXPECT_EQ(p.ui.boxes[0].text, kSaveFailed);
    EXPECT_TRUE(p.ui.notices.empty());
  }
}

TEST(SettingsPageTest, ViewArgumentsShowsTheSavedTextOrTheTemplate) {
  {
    Page p;
    p.page.ViewArguments();
    EXPECT_EQ(p.ui.CurrentIndex("主要"), 8);
    EXPECT_EQ(p.ui.Text("参数"),
              "\"<Java路径>\" -Xms512M -Xmx1024M -Djline.terminal=jline.UnsupportedTerminal -jar <服务端名.jar>");
    EXPECT_FALSE(p.settings.FileExists());
    EXPECT_FALSE(platform::PathExists(p.settings.CustomArgsPath()));
  }
  {
    Page p;
    ASSERT_TRUE(p.settings.WriteSetting(cfg::kMain, cfg::kJava, "/j/bin/java"));
    ASSERT_TRUE(p.settings.WriteSetting(cfg::kMain, cfg::kName, "paper.jar"));
    ASSERT_TRUE(p.settings.WriteSetting(cfg::kMain, cfg::kXmx1, "4096"));
    ASSERT_TRUE(p.settings.WriteSetting(cfg::kMain, cfg::kXmx2, "2048"));
    p.page.ViewArguments();
    EXPECT_EQ(p.ui.Text("参数"),
              "\"/j/bin/java\" -Xms2048M -Xmx4096M -Djline.terminal=jline.UnsupportedTerminal -jar paper.jar");
  }
  {
    // A Java path in memory but none in the file: the placeholder is not used.
    Page p;
    p.settings.Launch().java = "/in/memory/java";
    p.page.ViewArguments();
    EXPECT_EQ(p.ui.Text("参数"),
              "\"\" -Xms512M -Xmx1024M -Djline.terminal=jline.UnsupportedTerminal -jar <服务端名.jar>");
  }
  {
    Page p;
    WriteFile(p.settings.CustomArgsPath(), "java -jar a.jar\r\nnogui");
    p.page.ViewArguments();
    EXPECT_EQ(p.ui.Text("参数"), "java -jar a.jar\r\nnogui");
  }
}

TEST(SettingsPageTest, ConfirmStoresTheTextAndReturns) {
  Page p;
  p.ui.SetCurrentIndex("主要", 8);
  p.ui.SetText("参数", "\"/j/java\" -jar a.jar\nnogui");
  p.page.ConfirmArguments();
  EXPECT_EQ(ReadFile(p.settings.CustomArgsPath()), "\"/j/java\" -jar a.jar\nnogui");
  EXPECT_EQ(p.ui.notices, std::vector<std::string>{"保存正常。"});
  EXPECT_EQ(p.ui.CurrentIndex("主要"), 3);

  // An empty text is stored as an empty file: no custom arguments.
  p.ui.SetText("参数", "");
  p.page.ConfirmArguments();
  EXPECT_TRUE(platform::IsRegularFile(p.settings.CustomArgsPath()));
  EXPECT_EQ(ReadFile(p.settings.CustomArgsPath()), "");
  EXPECT_EQ(p.settings.ReadCustomArgs(), "");
}

TEST(SettingsPageTest, ConfirmThatFailsStaysOnThePage) {
  Page p;
  WriteFile(p.settings.CustomArgsPath(), "old");
  p.ui.SetCurrentIndex("主要", 8);
  p.ui.SetText("参数", "new");
  platform::SetWriteFailureForTesting("VestrantRun.txt");
  p.page.ConfirmArguments();
  platform::SetWriteFailureForTesting("");
  EXPECT_EQ(ReadFile(p.settings.CustomArgsPath()), "old");
  ASSERT_EQ(p.ui.boxes.size(), 1u);
  EXPECT_EQ(p.ui.boxes[0].text, kSaveFailed);
  EXPECT_EQ(p.ui.boxes[0].flags & 0xF0u, mb::kIconError);
  EXPECT_TRUE(p.ui.notices.empty());
  EXPECT_EQ(p.ui.CurrentIndex("主要"), 8);
}

TEST(SettingsPageTest, ResetSettingsDeletesTheFileAndFillsDefaults) {
  Page p;
  ASSERT_TRUE(p.settings.WriteSetting(cfg::kMain, cfg::kJava, "/j"));
  ASSERT_TRUE(p.settings.WriteCustomArgs("custom"));
  p.settings.LoadLaunchConfig();
  p.ui.SetText("编辑d", "s.jar");
  p.ui.SetText("编辑j", "/j");
  p.ui.SetChecked("重启机制", true);
  p.page.ResetSettings();
  EXPECT_FALSE(p.settings.FileExists());
  EXPECT_EQ(p.settings.Launch().java, "");
  EXPECT_EQ(p.ui.Text("编辑d"), "");
  EXPECT_EQ(p.ui.Text("编辑j"), "");
  EXPECT_EQ(p.ui.Text("最小内存"), "512");
  EXPECT_EQ(p.ui.Text("最大内存"), "1024");
  EXPECT_EQ(p.ui.Text("显示"), "       欢迎使用！Vestrant开服器！");
  EXPECT_EQ(p.ui.notices, std::vector<std::string>{"OK！已将开服器配置删除了啦！"});
  EXPECT_TRUE(p.ui.boxes.empty());
  EXPECT_TRUE(p.ui.IsChecked("重启机制"));  // left as it is on screen
  EXPECT_EQ(p.settings.ReadCustomArgs(), "custom");
}

TEST(SettingsPageTest, ResetArgumentsAndRecommendedMemory) {
  Page p;
  ASSERT_TRUE(p.settings.WriteCustomArgs("custom"));
  p.pages.Show(8);
  p.ui.SetText("参数", "custom");
  p.page.ResetArguments();
  EXPECT_FALSE(platform::PathExists(p.settings.CustomArgsPath()));
  EXPECT_EQ(p.ui.Text("参数"), "");
  EXPECT_EQ(p.ui.notices, std::vector<std::string>{"初始化完毕。"});
  EXPECT_EQ(p.ui.CurrentIndex("主要"), 3);
  EXPECT_EQ(p.pages.Current(), 3);

  p.ui.SetText("最大内存", "9");
  p.ui.SetText("最小内存", "8");
  p.page.RecommendMemory();
  EXPECT_EQ(p.ui.Text("最大内存"), "1024");
  EXPECT_EQ(p.ui.Text("最小内存"), "512");
  EXPECT_FALSE(p.settings.FileExists());  // nothing saved
}

TEST(SettingsPageTest, SmallButtons) {
  Page p;
  p.ui.SetText("编辑j", "/kept/java");
  p.page.Browse();  // cancelled
  EXPECT_EQ(p.ui.Text("编辑j"), "/kept/java");
  EXPECT_EQ(p.ui.file_dialogs.size(), 1u);
  p.ui.chosen_file = "/usr/lib/jvm/jdk/bin/java";
  p.page.Browse();
  EXPECT_EQ(p.ui.Text("编辑j"), "/usr/lib/jvm/jdk/bin/java");

  p.ui.SetText("编辑d", "a.jar");
  p.page.ClearJar();
  EXPECT_EQ(p.ui.Text("编辑d"), "");

  p.ui.SetCurrentIndex("主要", 8);
  p.page.Back();
  EXPECT_EQ(p.ui.CurrentIndex("主要"), 3);
  EXPECT_FALSE(p.settings.FileExists());
}

}  // namespace
}  // namespace vestrant

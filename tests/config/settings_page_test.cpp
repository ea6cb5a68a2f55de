/*
 * Runs the settings page against real files in a temporary folder and a fake front end. A test
 * fills the boxes, calls the page's method as the button would, then checks the files, the boxes,
 * the notices and the message boxes. The Page struct wires up the objects and counts the page's
 * two callbacks, for applied encodings and for the automatic choice of Java. Write failures are
 * switched on by file name outside Page, so each test that uses one switches it off again.
 */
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

// Save and ConfirmArguments show this in an error box, the network boxes as a notice.
const std::string kSaveFailed = "保存异常，数据未成功保存，请确认文件是否被占用。";

// A box that changes line ends as a front end's does: Qt's gives LF for
// CR LF, the Win32 edit CR LF for LF.
class LineEndUi : public FakeUi {
 public:
  // Empty means the text is kept as given. This is only a view, so the text it points to must
  // outlive the object; the tests use literals.
  std::string_view box_line_end;
  using FakeUi::SetText;
  // Only the arguments box converts; the other boxes keep their text. The using line above keeps
  // the base class's other SetText overloads visible, which this override would otherwise hide.
  void SetText(ControlId c, const std::string& t) override {
    FakeUi::SetText(c, box_line_end.empty() || c != ControlId{"参数"} ? t : Convert(t));
  }

 private:
  // Drops the CR of each CR LF and then writes the box's line end for each LF, so "a\r\nb" and
  // "a\nb" end up the same. A CR without an LF after it is kept.
  std::string Convert(const std::string& t) const {
    std::string out;
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') continue;
      if (t[i] == '\n') {
        out += box_line_end;
      } else {
        out += t[i];
      }
    }
    return out;
  }
};

// The order of the members matters: each is built from those above it, and the folder, being
// first, is destroyed last. The callbacks hold `this` and the page is built on its neighbours, so
// a Page must stay where it was made.
struct Page {
  TempDir dir;
  RunDir run{dir.Path()};
  Settings settings{run};
  LineEndUi ui;
  PageControl pages{ui};
  // Counts the calls, so a test can tell "applied once" from "applied per setting" and from "not
  // at all".
  int encodings_applied = 0;
  int java_choices = 0;
  // The same path that Fill types; a test that must tell the two apart changes it first.
  std::string auto_java = "/opt/jdk/bin/java";
  // As the start-up's choice does: the automatic runtime saved unless pinned.
  SettingsPage page{settings, ui, pages, [this] { ++encodings_applied; },
                    [this] {
                      ++java_choices;
                      // The pin is read from the settings at the time of the call, so the page
                      // must have stored its new state before it asks for a choice.
                      if (!FlagIsOn(settings.Read(setting::kJavaPinned))) settings.Write(setting::kJava, auto_java);
                    }};

  // A complete set of values that Save accepts. Tests call it first and then change the one box
  // they are about.
  void Fill() {
    ui.SetText("编辑j", "/opt/jdk/bin/java");
    ui.SetText("编辑d", "paper.jar");
    ui.SetText("最大内存", "2048");
    ui.SetText("最小内存", "1024");
  }
  std::string Get(std::string_view key) { return settings.ReadSetting(cfg::kMain, key, "<none>"); }
};

TEST(SettingsPageTest, SaveWritesEveryFieldAsTyped) {
  // Both states are tried, because an unchecked box must be written as "F" and not left out.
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
  // An empty Java box is not missing: it hands the choice of Java back to the manager.
  for (const char* field : {"编辑d", "最大内存", "最小内存"}) {
    SCOPED_TRACE(field);
    Page p;
    p.Fill();
    p.ui.SetText(field, "");
    p.ui.SetChecked("自动启动", true);
    p.page.Save();
    // All boxes are checked before the first write: even the checked auto-start box leaves no file
    // behind.
    EXPECT_FALSE(p.settings.FileExists());
    EXPECT_EQ(p.ui.notices, std::vector<std::string>{"保存失败。请完善所有内容，不能有空。"});
  }
}

TEST(SettingsPageTest, SaveThatCannotBeStoredSaysSoAndKeepsTheFile) {
  {
    Page p;
    p.Fill();
    // Written as it is, this value would add a second line, "xmx1=1", to the file. The whole save
    // is refused, including the fields that are fine.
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
    // The bytes are compared, not single settings, so a half-written or emptied file would show as
    // well.
    const std::string before = ReadFile(p.settings.FilePath());
    p.Fill();
    platform::SetWriteFailureForTesting("vestrant.cfg");
    p.page.Save();
    // Switched off at once, so that the failure does not reach the reads and writes that follow or
    // the next test.
    platform::SetWriteFailureForTesting("");
    EXPECT_EQ(ReadFile(p.settings.FilePath()), before);
    ASSERT_EQ(p.ui.boxes.size(), 1u);
    EXPECT_EQ(p.ui.boxes[0].text, kSaveFailed);
    EXPECT_TRUE(p.ui.notices.empty());
  }
}

TEST(SettingsPageTest, SaveWritesTheEncodingsAndAppliesThemAtOnce) {
  struct Case {
    // Positions in the two boxes: 0 is auto, 1 is UTF-8, 2 is ANSI. A box with nothing selected
    // (-1) is saved as auto.
    int out_index, in_index;
    const char *out, *in;
  };
  for (const Case& c : {Case{0, 0, "auto", "auto"}, Case{1, 2, "UTF-8", "ANSI"}, Case{2, 1, "ANSI", "UTF-8"},
                        Case{-1, 1, "auto", "UTF-8"}}) {
    Page p;
    p.Fill();
    p.ui.SetCurrentIndex("输出编码组合框", c.out_index);
    // The two positions differ in most cases, so mixing up output and input would show.
    p.ui.SetCurrentIndex("输入编码组合框", c.in_index);
    p.page.Save();
    EXPECT_EQ(p.Get(cfg::kOutEncoding), c.out);
    EXPECT_EQ(p.Get(cfg::kInEncoding), c.in);
    // Once per save, not once for each of the two encodings.
    EXPECT_EQ(p.encodings_applied, 1);
  }
  // A save that fails applies nothing.
  Page p;
  p.Fill();
  platform::SetWriteFailureForTesting("vestrant.cfg");
  p.page.Save();
  platform::SetWriteFailureForTesting("");
  EXPECT_EQ(p.encodings_applied, 0);
}

TEST(SettingsPageTest, EncodingBoxesShowTheSettings) {
  // The way back from file to box. Only the exact names are known: "utf8" and an empty value show
  // as auto, position 0.
  for (const auto& [value, index] :
       std::vector<std::pair<std::string, int>>{{"auto", 0}, {"UTF-8", 1}, {"ANSI", 2}, {"utf8", 0}, {"", 0}}) {
    Page p;
    ASSERT_TRUE(p.settings.WriteSetting(cfg::kMain, cfg::kOutEncoding, value));
    ASSERT_TRUE(p.settings.WriteSetting(cfg::kMain, cfg::kInEncoding, value));
    ShowEncodingSettings(p.settings, p.ui);
    EXPECT_EQ(p.ui.CurrentIndex("输出编码组合框"), index) << value;
    EXPECT_EQ(p.ui.CurrentIndex("输入编码组合框"), index) << value;
  }
}

TEST(SettingsPageTest, AChosenJavaPathIsPinned) {
  // A path counts as the user's own if it was browsed to or differs from the saved one. Fill types
  // /opt/jdk/bin/java: against a saved /detected/java that pins it, against the same saved path it
  // does not, and browsing pins it even though the path is the same.
  struct Case {
    const char* name;
    bool browse;
    const char* saved;  // the path in the file before
    const char* pinned;
  };
  for (const Case& c : {Case{"browsed to", true, "/opt/jdk/bin/java", "T"},
                        Case{"typed, differs from the saved one", false, "/detected/java", "T"},
                        Case{"the detected path saved as it is", false, "/opt/jdk/bin/java", "<none>"}}) {
    SCOPED_TRACE(c.name);
    Page p;
    ASSERT_TRUE(p.settings.WriteSetting(cfg::kMain, cfg::kJava, c.saved));
    p.Fill();
    if (c.browse) {
      p.ui.chosen_file = "/opt/jdk/bin/java";
      // Browsing to the path that is already saved changes no text, so the page has to remember
      // that a browse took place.
      p.page.Browse();
    }
    p.page.Save();
    EXPECT_EQ(p.Get(cfg::kJava), "/opt/jdk/bin/java");
    EXPECT_EQ(p.Get(cfg::kJavaPinned), c.pinned);
  }
  // The choice stays until the box is cleared and the page saved; the
  // manager then chooses, and the box shows what it chose.
  Page p;
  ASSERT_TRUE(p.settings.WriteSetting(cfg::kMain, cfg::kJavaPinned, "T"));
  ASSERT_TRUE(p.settings.WriteSetting(cfg::kMain, cfg::kJava, "/mine/java"));
  // The edit handler is called directly, with the texts a user would produce by typing and then
  // clearing the box. Neither call may touch the file.
  p.page.OnJavaPathEdited("/opt/j");
  p.page.OnJavaPathEdited("");
  EXPECT_EQ(p.Get(cfg::kJavaPinned), "T") << "cleared, not saved";
  p.Fill();
  // Only the Java box is empty; with another box empty the save would be refused.
  p.ui.SetText("编辑j", "");
  // Differs from what Fill types, so the path saved below can only come from the automatic choice.
  p.auto_java = "/auto/java";
  p.page.Save();
  EXPECT_EQ(p.ui.notices.back(), "保存正常。数据已成功保存。");
  // The pin must be off before the choice is made, because the callback leaves a pinned path
  // alone. The box is then filled from what the callback saved.
  EXPECT_EQ(p.Get(cfg::kJavaPinned), "F");
  EXPECT_EQ(p.java_choices, 1);
  EXPECT_EQ(p.Get(cfg::kJava), "/auto/java");
  EXPECT_EQ(p.ui.Text("编辑j"), "/auto/java");
  // A browse cleared away pins nothing.
  p.ui.chosen_file = "/b/java";
  p.page.Browse();
  // Clearing the box forgets the browse. The path typed next equals the saved one, so nothing is
  // left that would pin it, and the "F" from the save before stays.
  p.page.OnJavaPathEdited("");
  p.Fill();
  ASSERT_TRUE(p.settings.WriteSetting(cfg::kMain, cfg::kJava, "/opt/jdk/bin/java"));
  p.page.Save();
  EXPECT_EQ(p.Get(cfg::kJavaPinned), "F");
}

TEST(SettingsPageTest, AResetThatCannotRemoveItsFileSaysSo) {
  struct Case {
    const char* file;
    // The method under test, held as a member pointer so that both resets share the steps below.
    void (SettingsPage::*reset)();
    const char* failure;
    // The page that must still be shown after the failure: 3 is the settings page, 8 the arguments
    // page.
    int page_after;
  };
  const Case cases[] = {
      {"vestrant.cfg", &SettingsPage::ResetSettings,
       "初始化失败：无法修改开服器配置文件，请确认文件是否被占用。原有配置仍然有效。\r\n", 3},
      {"VestrantRun.txt", &SettingsPage::ResetArguments,
       "初始化失败：无法删除自定义启动参数文件，请确认文件是否被占用。原有参数仍然有效。\r\n", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Page p;
    // Held in memory only, to show that a failed reset does not clear the loaded settings either.
    p.settings.Launch().java = "/j";
    // A folder in the file's place cannot be removed as a file.
    ASSERT_TRUE(platform::MakeDirectory(p.run.File(c.file)));
    // With a file inside, the folder cannot be removed by a call that accepts empty folders.
    WriteFile(p.run.File(c.file) + "/keep", "x");
    p.pages.Show(c.page_after);
    p.ui.SetText("编辑j", "/j");
    p.ui.SetText("参数", "custom");
    // Resetting the settings asks first, so there are two boxes, the question and the error;
    // resetting the arguments shows only the error.
    const bool asks = c.reset == &SettingsPage::ResetSettings;
    if (asks) p.ui.answers = {mb::kIdYes};
    (p.page.*c.reset)();
    ASSERT_EQ(p.ui.boxes.size(), asks ? 2u : 1u);
    // The message ends with the full path of the file concerned.
    EXPECT_EQ(p.ui.boxes.back().text, c.failure + p.run.File(c.file));
    EXPECT_EQ(p.ui.boxes.back().flags, mb::kOk | mb::kIconError);
    EXPECT_TRUE(p.ui.notices.empty());
    // The boxes, the loaded settings, the page shown and the encodings change only after the file
    // is dealt with, so here they are all as before.
    EXPECT_EQ(p.ui.Text("编辑j"), "/j");
    EXPECT_EQ(p.ui.Text("参数"), "custom");
    EXPECT_EQ(p.settings.Launch().java, "/j");
    EXPECT_EQ(p.pages.Current(), c.page_after);
    EXPECT_EQ(p.encodings_applied, 0);
  }
}

TEST(SettingsPageTest, ArgumentsPageKeepsTheFilesBytes) {
  struct Case {
    const char* name;
    // The line end the box uses, chosen to differ from the file's in every case.
    std::string_view box_line_end;
    std::string file;
    // The first match of typed_from in the box is replaced, so it must occur there. typed_to uses
    // the box's line ends, as typing would.
    std::string typed_from, typed_to;  // the user's edit; none when empty
    std::string after;
  };
  // In the last case the file has LF and the box CR LF: typing "nogui\r\n--x" must be stored as
  // "nogui\n--x", in the file's own form.
  const Case cases[] = {
      {"CR LF file, LF box, untouched", "\n", "java -jar a.jar\r\nnogui\r\n", "", "", "java -jar a.jar\r\nnogui\r\n"},
      {"LF file, CR LF box, untouched", "\r\n", "java -jar a.jar\nnogui\n", "", "", "java -jar a.jar\nnogui\n"},
      {"CR LF file, LF box, edited", "\n", "java -Xmx1G -jar a.jar\r\nnogui\r\n", "1G", "2G",
       "java -Xmx2G -jar a.jar\r\nnogui\r\n"},
      {"LF file, CR LF box, edited", "\r\n", "java -Xmx1G -jar a.jar\nnogui\n", "nogui", "nogui\r\n--x",
       "java -Xmx1G -jar a.jar\nnogui\n--x\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page p;
    // Must be set before ViewArguments, which fills the box and so triggers the conversion.
    p.ui.box_line_end = c.box_line_end;
    WriteFile(p.settings.CustomArgsPath(), c.file);
    p.page.ViewArguments();
    const bool edit = !c.typed_from.empty();
    if (edit) {
      std::string text = p.ui.Text("参数");
      text.replace(text.find(c.typed_from), c.typed_from.size(), c.typed_to);
      // Calls the base class directly: the text already has the box's line ends and must arrive
      // exactly as edited.
      p.ui.FakeUi::SetText(ControlId{"参数"}, text);
    } else {
      // Not written at all: a write would fail here.
      platform::SetWriteFailureForTesting("VestrantRun.txt");
    }
    // An untouched text must be recognised although its line ends differ from the file's. It is
    // then confirmed as usual, without a write.
    p.page.ConfirmArguments();
    platform::SetWriteFailureForTesting("");
    EXPECT_TRUE(p.ui.boxes.empty());
    EXPECT_EQ(p.ui.notices, std::vector<std::string>{"保存正常。"});
    EXPECT_EQ(ReadFile(p.settings.CustomArgsPath()), c.after);
  }
  // With no file the box is empty: confirmed as it is, no custom line is stored.
  Page p;
  p.page.ViewArguments();
  p.page.ConfirmArguments();
  // Looking and confirming must not create an empty file where there was none.
  EXPECT_FALSE(platform::PathExists(p.settings.CustomArgsPath()));
  EXPECT_EQ(p.ui.CurrentIndex("主要"), 3);
}

TEST(SettingsPageTest, ViewArgumentsShowsTheSavedTextWithTheTemplateAsItsHint) {
  {
    Page p;
    p.page.ViewArguments();
    EXPECT_EQ(p.ui.CurrentIndex("主要"), 8);
    EXPECT_EQ(p.ui.Text("参数"), "");
    // Without saved settings the hint names what is missing in angle brackets and uses the default
    // memory of 512 and 1024.
    EXPECT_EQ(p.ui.Placeholder(ControlId{"参数"}),
              "\"<Java路径>\" -Xms512M -Xmx1024M -Djline.terminal=jline.UnsupportedTerminal -jar <服务端名.jar>");
    // Showing the page is a pure read: neither file is created.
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
    // kXmx1 is the maximum and becomes -Xmx4096M, kXmx2 is the minimum and becomes -Xms2048M.
    EXPECT_EQ(p.ui.Placeholder(ControlId{"参数"}),
              "\"/j/bin/java\" -Xms2048M -Xmx4096M -Djline.terminal=jline.UnsupportedTerminal -jar paper.jar");
  }
  {
    // A Java path in memory but none in the file: the placeholder is not used.
    Page p;
    p.settings.Launch().java = "/in/memory/java";
    p.page.ViewArguments();
    // Neither the path in memory nor the <Java路径> text appears; the quotes stay empty.
    EXPECT_EQ(p.ui.Placeholder(ControlId{"参数"}),
              "\"\" -Xms512M -Xmx1024M -Djline.terminal=jline.UnsupportedTerminal -jar <服务端名.jar>");
  }
  {
    Page p;
    // There is no line end after the last line, and none may be added when the text is shown.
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
  // Nothing was there before to set the line ends, so the LF is stored as typed.
  EXPECT_EQ(ReadFile(p.settings.CustomArgsPath()), "\"/j/java\" -jar a.jar\nnogui");
  EXPECT_EQ(p.ui.notices, std::vector<std::string>{"保存正常。"});
  EXPECT_EQ(p.ui.CurrentIndex("主要"), 3);

  // An empty text is stored as an empty file: no custom arguments.
  p.ui.SetText("参数", "");
  p.page.ConfirmArguments();
  // Here a file exists and its text was changed to nothing, so the change is written and the file
  // stays, now empty.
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
  // The old arguments survive whole, and the user stays on the page with the typed text still
  // there to try again.
  EXPECT_EQ(ReadFile(p.settings.CustomArgsPath()), "old");
  ASSERT_EQ(p.ui.boxes.size(), 1u);
  EXPECT_EQ(p.ui.boxes[0].text, kSaveFailed);
  // The mask picks the icon out of the message box flags, so the check does not depend on which
  // buttons are shown.
  EXPECT_EQ(p.ui.boxes[0].flags & 0xF0u, mb::kIconError);
  EXPECT_TRUE(p.ui.notices.empty());
  EXPECT_EQ(p.ui.CurrentIndex("主要"), 8);
}

// Goes through the question twice on the same page, first answered no and then yes, so the checks
// after "no" also confirm the starting point of the second pass.
TEST(SettingsPageTest, ResetSettingsAsksThenResetsTheLaunchGroupAndKeepsTheRest) {
  Page p;
  // The launch group's keys, and keys of other pages and of none.
  const std::vector<std::pair<SettingKey, const char*>> reset = {
      {setting::kJava, "/j"},         {setting::kName, "s.jar"},   {setting::kMaxMemory, "4096"},
      {setting::kMinMemory, "2048"},  {setting::kAutoStart, "T"},  {setting::kOutEncoding, "UTF-8"},
      {setting::kInEncoding, "ANSI"}, {setting::kJavaPinned, "T"},
  };
  // Settings of other pages and some that no launch setting belongs to; a reset that simply
  // deleted the file would lose them.
  const std::vector<std::pair<SettingKey, const char*>> kept = {
      {setting::kCrashRestart, "T"},
      {setting::kPlayerList, "F"},
      {setting::kLaunchLimit, "3"},
      {setting::kAlarmOn, "T"},
      {setting::kAlarmThreshold, "300"},
      {setting::kAlarmAction, "NORes"},
      {SettingKey{"VestrantTools", "IpPage", ""}, "http://127.0.0.1:1/ip"},
      {SettingKey{"VestrantTools", "PingHost", ""}, "127.0.0.1"},
      {SettingKey{"VestrantMail", "Host", ""}, "127.0.0.1"},
      {SettingKey{"VestrantMail", "Port", ""}, "2525"},
      {SettingKey{"VestrantMail", "Account", ""}, "me"},
  };
  for (const auto& [key, value] : reset) ASSERT_TRUE(p.settings.Write(key, value));
  for (const auto& [key, value] : kept) ASSERT_TRUE(p.settings.Write(key, value));
  ASSERT_TRUE(p.settings.WriteCustomArgs("custom"));
  // Brings "/j" into memory, so that the empty path checked after the reset shows the memory was
  // refreshed as well as the file.
  p.settings.LoadLaunchConfig();
  p.ui.SetText("编辑d", "s.jar");
  p.ui.SetText("编辑j", "/j");
  // Belongs to another page; it is set here to show that the reset leaves that box alone.
  p.ui.SetChecked("重启机制", true);
  p.ui.SetCurrentIndex("输出编码组合框", 1);

  const std::string question =
      "初始化将把开服设置恢复为默认值：java路径、服务端文件名、最大内存、最小内存、开启自启、控制台输出编码、"
      "指令输入编码。\r\n其余设置保持不变，包括守护机制和只能在 vestrant.cfg 中修改的设置。\r\n确定要初始化吗？";
  p.ui.answers = {mb::kIdNo};
  p.page.ResetSettings();
  ASSERT_EQ(p.ui.boxes.size(), 1u);
  EXPECT_EQ(p.ui.boxes[0].text, question);
  // With the second button as the default, pressing Enter by habit does not reset anything.
  EXPECT_EQ(p.ui.boxes[0].flags, mb::kYesNo | mb::kIconQuestion | mb::kDefaultButton2) << "否 is the default";
  EXPECT_EQ(p.settings.Read(setting::kJava), "/j") << "no: nothing changes";
  EXPECT_EQ(p.ui.Text("编辑d"), "s.jar");
  EXPECT_TRUE(p.ui.notices.empty());

  // Emptied so that the count further down covers the second reset only.
  p.ui.boxes.clear();
  p.ui.answers = {mb::kIdYes};
  p.page.ResetSettings();
  // Read gives the fallback both for a removed key and for one written with its default, so this
  // check allows either.
  for (const auto& [key, value] : reset) EXPECT_EQ(p.settings.Read(key), key.fallback) << key.key;
  for (const auto& [key, value] : kept) EXPECT_EQ(p.settings.Read(key), value) << key.key;
  EXPECT_EQ(p.settings.Launch().java, "");
  EXPECT_EQ(p.ui.Text("编辑d"), "");
  EXPECT_EQ(p.ui.Text("编辑j"), "");
  EXPECT_EQ(p.ui.Text("最小内存"), "512");
  EXPECT_EQ(p.ui.Text("最大内存"), "1024");
  EXPECT_EQ(p.ui.Text("显示"), "       欢迎使用！Vestrant开服器！");
  EXPECT_EQ(p.ui.notices, std::vector<std::string>{"OK！已将开服设置恢复为默认值啦！"});
  EXPECT_EQ(p.ui.boxes.size(), 1u) << "the question only";
  EXPECT_EQ(p.ui.CurrentIndex("输出编码组合框"), 0);
  // The encodings take effect at once, as after a save, and not at all after the "no" above.
  EXPECT_EQ(p.encodings_applied, 1);
  EXPECT_TRUE(p.ui.IsChecked("重启机制"));  // left as it is on screen
  // The custom arguments live in a file of their own, which has a reset of its own.
  EXPECT_EQ(p.settings.ReadCustomArgs(), "custom");
}

// The public-IP page and the ping host: shown as the file has them, saved as
// they are edited (blanks dropped), independent of the launch fields.
TEST(SettingsPageTest, NetworkBoxesRoundTripThroughTheFile) {
  Page p;
  ShowNetworkSettings(p.settings, p.ui);
  EXPECT_EQ(p.ui.Text("公网IP查询页"), "");
  // Nothing is stored yet, so the box shows the setting's built-in default.
  EXPECT_EQ(p.ui.Text("Ping主机"), std::string(setting::kPingHost.fallback)) << "the default the monitor uses";

  // Takes effect without Save: each edit is written straight away, with the blanks around it
  // removed.
  p.page.OnIpPageEdited(" http://127.0.0.1:8080/ip ");
  p.page.OnPingHostEdited("127.0.0.1");
  EXPECT_EQ(p.settings.ReadSetting("VestrantTools", "IpPage"), "http://127.0.0.1:8080/ip");
  EXPECT_EQ(p.settings.ReadSetting("VestrantTools", "PingHost"), "127.0.0.1");
  EXPECT_EQ(p.Get(cfg::kName), "<none>") << "the launch fields are not saved with them";

  // What the next start shows.
  const Settings next_start(p.run);
  FakeUi next_ui;
  ShowNetworkSettings(next_start, next_ui);
  EXPECT_EQ(next_ui.Text("公网IP查询页"), "http://127.0.0.1:8080/ip");
  EXPECT_EQ(next_ui.Text("Ping主机"), "127.0.0.1");

  // Emptied: no ping at all (the monitor says so), not the default host.
  p.page.OnPingHostEdited("  ");
  // The key must be there with an empty value; were it removed, the default host would come back.
  EXPECT_EQ(p.settings.ReadSetting("VestrantTools", "PingHost", "<none>"), "");
  EXPECT_TRUE(p.ui.notices.empty());

  platform::SetWriteFailureForTesting("vestrant.cfg");
  p.page.OnPingHostEdited("127.0.0.2");
  platform::SetWriteFailureForTesting("");
  // A notice and not a message box, since this runs while the user is editing. The value saved
  // before stays in the file.
  EXPECT_EQ(p.ui.notices, std::vector<std::string>{kSaveFailed});
  EXPECT_EQ(p.settings.ReadSetting("VestrantTools", "PingHost", "<none>"), "");
}

TEST(SettingsPageTest, ResetArgumentsAndRecommendedMemory) {
  Page p;
  ASSERT_TRUE(p.settings.WriteCustomArgs("custom"));
  // Opened through PageControl, so that its own record and the index on screen can both be checked
  // for the return to page 3.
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
  // Fills in 1024 and 512 for the user to look at; storing them is left to Save.
  p.page.RecommendMemory();
  EXPECT_EQ(p.ui.Text("最大内存"), "1024");
  EXPECT_EQ(p.ui.Text("最小内存"), "512");
  EXPECT_FALSE(p.settings.FileExists());  // nothing saved
}

TEST(SettingsPageTest, SmallButtons) {
  Page p;
  p.ui.SetText("编辑j", "/kept/java");
  // No file has been chosen in the fake yet, which stands for a cancelled dialog: the dialog is
  // shown, but the box keeps its path.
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
  // Browse, ClearJar and Back work on the screen only, so after all of them there is still no
  // settings file.
  EXPECT_FALSE(p.settings.FileExists());
}

}  // namespace
}  // namespace vestrant

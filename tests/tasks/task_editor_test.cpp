/*
 * Drives the task editor as a user would: a test fills the controls of a recording Ui, calls an
 * editor method, then checks the message boxes, the notices, the page in front and the task file.
 * The editor, the list view and the store of one fixture work on the same file, so a saved task
 * shows up in the list rows and in the next proposed number. Refusals share one pattern: Save
 * returns false, shows one error box and leaves the file byte for byte as it was. Tables whose
 * cases save build a new fixture for each case, so no case sees another's tasks.
 */
#include "tasks/task_editor.h"

#include <gtest/gtest.h>

#include "platform/fs.h"
#include "tasks/task_fixture.h"

namespace vestrant {
namespace {

using testing::kSep;
using testing::TaskFixture;

// The editor works on the store, list, ui and pages of the base, which is constructed before this
// member, so the objects it is given already exist.
struct EditorFixture : TaskFixture {
  TaskEditor editor{store, list, ui, pages};

  // The page as the user leaves it before "确定".
  void Fill(const std::string& name, int function, const std::string& command, int kind, const std::string& minutes,
            const std::string& remark) {
    // Sets the controls and calls none of the editor's handlers itself; a test that wants the
    // command box reset to NULL has to call OnFunctionChanged.
    ui.SetText("任务名字", name);
    ui.SetCurrentIndex("任务功能", function);
    ui.SetText("任务命令", command);
    ui.SetCurrentIndex("任务属性", kind);
    ui.SetText("计划任务时间", minutes);
    ui.SetText("任务备注", remark);
  }
};

TEST(TaskEditorTest, ProposesOneAboveTheLargestValidNumber) {
  struct Case {
    std::string file;  // empty: no file
    std::string proposal;
  };
  // The proposal is one above the largest valid number among "Pro" and the listed names: 5 with 7
  // and 2 listed gives 7 + 1 = 8. Text that is no number or lies out of range counts as absent, so
  // "x" alone gives 1.
  const Case cases[] = {
      {"", "1"},
      {"[ID]\nPro=0\n", "1"},
      {"[ID]\nPro=5\n", "6"},
      {"[ID]\nPro=x\n", "1"},
      // A listed number above the last one given.
      {"[ID]\nPro=5\n" + TaskFixture::ListSection("7" + kSep + "2" + kSep), "8"},
      // Full-width digits are the digits they are.
      {"[ID]\nPro=１２\n", "13"},
      // A number past the range no longer blocks new tasks.
      {"[ID]\nPro=99999999999999999999\n" + TaskFixture::ListSection("3" + kSep), "4"},
      {"[ID]\nPro=9223372036854775807\n", "1"},
      // The top of the range is taken: the smallest free number.
      {"[ID]\nPro=999999999\n" + TaskFixture::ListSection("1" + kSep + "2" + kSep + "4" + kSep), "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EditorFixture f;
    if (!c.file.empty()) f.SetFile(c.file);
    f.editor.OpenNew();
    // 9 is the index of the editor page; a finished save and Cancel both go back to 7, the list
    // page.
    EXPECT_EQ(f.ui.CurrentIndex("主要"), 9);
    EXPECT_EQ(f.ui.Text("任务名字"), c.proposal);
  }
}

TEST(TaskEditorTest, ABadOrListedNumberIsRefusedByNameAndNothingWritten) {
  const std::string range = "任务序号必须是 1 到 999999999 之间的整数。";
  const std::string duplicate = "十分抱歉，您的任务序号是重复的，请重新设置。";
  struct Case {
    std::string name, box;
  };
  // Numbers are compared by value after blanks and full-width digits are read, so all three
  // spellings of 5 are duplicates. A name becomes both a section header and an entry of the list:
  // a "]" would end the header early, a line break would split it, and the separator would turn
  // one entry into two.
  const Case cases[] = {
      {"5", duplicate},
      {"０５", duplicate},
      {" 5 ", duplicate},
      {"", "任务序号没有填写。" + range},
      {"0", "任务序号超出了范围。" + range},
      {"1000000000", "任务序号超出了范围。" + range},
      {"99999999999999999999", "任务序号超出了范围。" + range},
      {"abc", "任务序号只能填写数字。" + range},
      {"-2", "任务序号只能填写数字。" + range},
      {"6]", "任务序号只能填写数字。" + range},
      {"6" + kSep + "7", "任务序号只能填写数字。" + range},
      {"6\n7", "任务序号只能填写数字。" + range},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorFixture f;
    const std::string before = "[ID]\nPro=5\n" + TaskFixture::ListSection("5" + kSep);
    f.SetFile(before);
    f.Fill(c.name, 0, "say hi", 0, "3", "");
    EXPECT_FALSE(f.editor.Save());
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_EQ(f.ui.boxes[0].text, c.box);
    EXPECT_EQ(f.ui.boxes[0].flags, mb::kIconError);
    EXPECT_EQ(f.FileText(), before);
    EXPECT_TRUE(f.ui.notices.empty());
  }
}

// Minutes by kind: a periodic task needs at least one, a one-time one may
// run at the next tick; what is stored is the plain number.
TEST(TaskEditorTest, MinutesAreCheckedByKindAndStoredAsPlainDigits) {
  const std::string periodic = "周期性任务的时间必须是 1 到 525600 之间的整数（分钟）。";
  const std::string one_time = "一次性任务的时间必须是 0 到 525600 之间的整数（分钟）。";
  struct Case {
    int kind;
    std::string minutes;
    std::string stored;  // empty: refused with `box`
    std::string box;
  };
  // Zero separates the kinds: a one-time task takes it, a periodic one does not. A minus sign
  // makes the text no number rather than one out of range, while twenty digits are out of range
  // and do not wrap.
  const Case cases[] = {
      {1, "30", "30", ""},
      {1, "３０", "30", ""},
      {1, " 7 ", "7", ""},
      {1, "1", "1", ""},
      {1, "525600", "525600", ""},
      {0, "0", "0", ""},
      {0, "525600", "525600", ""},
      {1, "0", "", "任务时间超出了范围。" + periodic},
      {1, "", "", "任务时间没有填写。" + periodic},
      {1, "　", "", "任务时间没有填写。" + periodic},
      {1, "abc", "", "任务时间只能填写数字。" + periodic},
      {1, "3 0", "", "任务时间只能填写数字。" + periodic},
      {1, "525601", "", "任务时间超出了范围。" + periodic},
      {0, "-1", "", "任务时间只能填写数字。" + one_time},
      {0, "", "", "任务时间没有填写。" + one_time},
      {0, "99999999999999999999", "", "任务时间超出了范围。" + one_time},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + "|" + c.minutes);
    EditorFixture f;
    const std::string before = "[ID]\nPro=5\n" + TaskFixture::ListSection("5" + kSep);
    f.SetFile(before);
    f.Fill("6", 3, "NULL", c.kind, c.minutes, "");
    const bool saved = f.editor.Save();
    // An empty `stored` can mark a refusal because an accepted entry stores at least one digit.
    EXPECT_EQ(saved, !c.stored.empty());
    if (saved) {
      EXPECT_TRUE(f.ui.boxes.empty());
      // "Time" is the count that runs down and "Time2" the value a periodic task starts again
      // from, so a new task has the same number in both.
      EXPECT_EQ(f.Key("6", "Time"), c.stored);
      EXPECT_EQ(f.Key("6", "Time2"), c.stored);
    } else {
      ASSERT_EQ(f.ui.boxes.size(), 1u);
      EXPECT_EQ(f.ui.boxes[0].text, c.box);
      EXPECT_EQ(f.ui.boxes[0].flags, mb::kIconError);
      EXPECT_EQ(f.FileText(), before);
    }
  }
}

TEST(TaskEditorTest, TheNumberIsStoredAsPlainDigitsAndTheLastOnlyGrows) {
  struct Case {
    std::string file, typed, name, last;
  };
  // The last number becomes the larger of the valid old one and the new one: 5 and 12 give 12, 5
  // and 3 stay at 5.
  const Case cases[] = {
      {"[ID]\nPro=5\n", "１２", "12", "12"},
      {"[ID]\nPro=5\n", " 007 ", "7", "7"},
      // A free number below the last is taken; the last stays.
      {"[ID]\nPro=5\n" + TaskFixture::ListSection("5" + kSep), "3", "3", "5"},
      // A last number out of range is replaced.
      {"[ID]\nPro=99999999999999999999\n", "4", "4", "4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EditorFixture f;
    f.SetFile(c.file);
    f.Fill(c.typed, 2, "NULL", 0, "1", "");
    ASSERT_TRUE(f.editor.Save());
    // A new name goes to the end of the list, in order of saving and not of number, so 3 comes
    // after 5.
    EXPECT_EQ(tasks::ParseTaskNames(f.List()).back(), c.name);
    EXPECT_EQ(f.Key(c.name, "GN"), "2");
    EXPECT_EQ(f.store.Read("ID", "Pro"), c.last);
  }
}

TEST(TaskEditorTest, SaveAppendsTheTaskAndItsKeysInOrder) {
  EditorFixture f;
  f.SetFile("[ID]\nPro=5\n" + TaskFixture::ListSection("5" + kSep) +
            TaskFixture::Task("5", "2", "1", "NULL", "7", "7"));
  f.ui.SetCurrentIndex("主要", 9);
  f.Fill("9", 0, "say 你好", 1, "30", "每半小时");
  EXPECT_TRUE(f.editor.Save());

  EXPECT_EQ(f.List(), "5" + kSep + "9" + kSep);
  EXPECT_EQ(f.store.Read("ID", "Pro"), "9");
  const std::string text = f.FileText();
  // The searched text spans the header and all six keys, so a changed order fails here as much as
  // a changed value.
  EXPECT_NE(text.find("[9]\nGN=0\nSX=1\nCMD=say 你好\nTime=30\nBZ=每半小时\nTime2=30\n"), std::string::npos) << text;
  EXPECT_EQ(f.ui.notices, std::vector<std::string>{"保存完毕。"});
  EXPECT_EQ(f.ui.CurrentIndex("主要"), 7);
  ASSERT_EQ(f.ui.Items("超级列表框1").size(), 2u);
  // Rows follow the order of the list, and tabs part the columns: number, action with its command,
  // time, kind and remark.
  EXPECT_EQ(f.ui.Items("超级列表框1")[1], "9\t执行指令:say 你好\t30 分钟\t周期性任务\t每半小时");

  f.editor.OpenNew();
  EXPECT_EQ(f.ui.Text("任务名字"), "10");
}

// Leaving the send function overwrites the command box at once and not at the save, so typed text
// is lost: going back to 0 shows the box again with NULL still in it.
TEST(TaskEditorTest, FunctionOtherThanSendHidesTheCommandAndStoresNull) {
  EditorFixture f;
  f.ui.SetText("任务命令", "say typed before");
  f.editor.OnFunctionChanged(1);
  EXPECT_FALSE(f.ui.IsVisible("任务命令"));
  EXPECT_FALSE(f.ui.IsVisible("BT34"));
  EXPECT_EQ(f.ui.Text("任务命令"), "NULL");
  f.ui.SetText("任务名字", "1");
  f.ui.SetCurrentIndex("任务功能", 1);
  f.ui.SetCurrentIndex("任务属性", 0);
  f.ui.SetText("计划任务时间", "2");
  EXPECT_TRUE(f.editor.Save());
  EXPECT_EQ(f.Key("1", "GN"), "1");
  EXPECT_EQ(f.Key("1", "CMD"), "NULL");
  EXPECT_EQ(f.Key("1", "BZ"), "");

  for (int index : {2, 3}) {
    f.ui.SetText("任务命令", "x");
    f.editor.OnFunctionChanged(index);
    EXPECT_EQ(f.ui.Text("任务命令"), "NULL");
  }
  f.editor.OnFunctionChanged(0);
  EXPECT_TRUE(f.ui.IsVisible("任务命令"));
  EXPECT_TRUE(f.ui.IsVisible("BT34"));
  EXPECT_EQ(f.ui.Text("任务命令"), "NULL");  // left as it was
}

TEST(TaskEditorTest, KindSetsTheCaptionsOfTheTimeBox) {
  struct Case {
    int index;
    const char* group;
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {0, "一次性任务时间设置", "本任务将于", "分钟后执行一次并只会执行一次。"},
      {1, "周期性任务时间设置", "任务将每隔", "分钟  执行一次并周期性循环执行。"},
      {0, "一次性任务时间设置", "本任务将于", "分钟后执行一次并只会执行一次。"},
  };
  // One fixture serves all cases, so the return to kind 0 shows that the captions of kind 1 are
  // replaced.
  EditorFixture f;
  for (const Case& c : cases) {
    f.editor.OnKindChanged(c.index);
    EXPECT_EQ(f.ui.Text("T1"), c.group);
    EXPECT_EQ(f.ui.Text("T1前标签"), c.before);
    EXPECT_EQ(f.ui.Text("T1后标签"), c.after);
  }
}

TEST(TaskEditorTest, LineBreaksAreRefusedWithTheFileKept) {
  struct Case {
    std::string command, minutes, remark;
  };
  // The file holds one key per line, so a break inside a value would begin a line of its own. A
  // lone carriage return and a NUL are refused too. "1\r" gets this message and not the one for a
  // bad number, so line breaks must be checked before the minutes are read. The NUL case passes
  // its length, 7, because the string would otherwise end at "say a".
  const Case cases[] = {
      {"say a\r\nstop", "1", ""},
      {"say a\nstop", "1", ""},
      {"say a", "1", "第一行\n第二行"},
      {"say a", "1\r", ""},
      {std::string("say a\0b", 7), "1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + "|" + c.minutes + "|" + c.remark);
    EditorFixture f;
    const std::string before = "[ID]\nPro=5\n" + TaskFixture::ListSection("5" + kSep);
    f.SetFile(before);
    f.Fill("6", 0, c.command, 0, c.minutes, c.remark);
    EXPECT_FALSE(f.editor.Save());
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_EQ(f.ui.boxes[0].text, "命令、时间和备注都只能是一行文字，请去掉其中的换行后再保存。");
    EXPECT_EQ(f.ui.boxes[0].flags, mb::kIconError);
    EXPECT_EQ(f.FileText(), before);
  }
}

// The save leaves 4 as the last number, so a proposal of 1 shows that deleting everything also
// resets "Pro"; otherwise it would be 5.
TEST(TaskEditorTest, NumberingStartsAgainAfterDeleteAll) {
  EditorFixture f;
  f.Fill("4", 0, "list", 0, "1", "");
  ASSERT_TRUE(f.editor.Save());
  // Set beforehand as the answer to the question DeleteAllTasks asks.
  f.ui.answers = {mb::kIdYes};
  f.list.DeleteAllTasks();
  f.editor.OpenNew();
  EXPECT_EQ(f.ui.Text("任务名字"), "1");
}

TEST(TaskEditorTest, AHandEditedListWithoutItsLastSeparatorKeepsItsName) {
  EditorFixture f;
  // With no separator after 3, adding the new name straight to the text would give 34, one wrong
  // name in place of two.
  f.SetFile("[ID]\nPro=3\n" + TaskFixture::ListSection("3"));
  f.Fill("4", 2, "NULL", 0, "1", "");
  ASSERT_TRUE(f.editor.Save());
  EXPECT_EQ(tasks::ParseTaskNames(f.List()), (std::vector<std::string>{"3", "4"}));
}

TEST(TaskEditorTest, AFailedSaveIsReportedAndNothingChanges) {
  EditorFixture f;
  const std::string before = "[ID]\nPro=5\n" + TaskFixture::ListSection("5" + kSep);
  f.SetFile(before);
  f.ui.SetCurrentIndex("主要", 9);
  f.Fill("6", 0, "list", 0, "1", "");
  platform::SetWriteFailureForTesting(f.Path());
  const bool saved = f.editor.Save();
  // The injected failure is not tied to the fixture, so it is lifted before the first check: a
  // failing ASSERT leaves the test at once and would keep it on for later tests.
  platform::SetWriteFailureForTesting("");
  EXPECT_FALSE(saved);
  EXPECT_EQ(f.FileText(), before);
  ASSERT_EQ(f.ui.boxes.size(), 1u);
  EXPECT_EQ(f.ui.boxes[0].text, tasks::kSaveFailedText);
  EXPECT_TRUE(f.ui.notices.empty());
  EXPECT_EQ(f.ui.CurrentIndex("主要"), 9);
}

// The task goes into the file in one replace: a write failing after the
// first cannot leave a listed task without its keys.
TEST(TaskEditorTest, ASaveIsOneWriteOfTheFile) {
  EditorFixture f;
  f.SetFile("[ID]\nPro=5\n" + TaskFixture::ListSection("5" + kSep));
  f.Fill("6", 0, "say hi", 1, "10", "备注");
  // The 1 lets one write through and fails the next, so a save done in two steps would not return
  // true.
  platform::SetWriteFailureForTesting(f.Path(), 1);
  const bool saved = f.editor.Save();
  platform::SetWriteFailureForTesting("");
  ASSERT_TRUE(saved);
  EXPECT_EQ(f.FileText(), "[ID]\nPro=6\n" + TaskFixture::ListSection("5" + kSep + "6" + kSep) +
                              TaskFixture::Task("6", "0", "1", "say hi", "10", "10", "备注"));
}

TEST(TaskEditorTest, CancelGoesBackToTheRefreshedList) {
  EditorFixture f;
  // Written straight to the file, past the list view, so the row counted at the end comes from the
  // refresh in Cancel.
  f.SetFile(TaskFixture::ListSection("3" + kSep) + TaskFixture::Task("3", "2", "0", "NULL", "4", "4"));
  f.ui.SetCurrentIndex("主要", 9);
  f.editor.Cancel();
  EXPECT_EQ(f.ui.CurrentIndex("主要"), 7);
  EXPECT_EQ(f.ui.Items("超级列表框1").size(), 1u);
}

}  // namespace
}  // namespace vestrant

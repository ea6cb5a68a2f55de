#include "tasks/task_store.h"

#include <gtest/gtest.h>

#include "platform/fs.h"
#include "tasks/scheduled_tasks.h"
#include "tasks/task_fixture.h"

namespace vestrant {
namespace {

using testing::kSep;
using testing::TaskFixture;

// The box after a damaged list was set aside begins with this; the path of
// the copy follows.
const std::string kRepaired(tasks::kRepairedText);

// The copies of a damaged task file beside it: name and bytes.
std::vector<std::pair<std::string, std::string>> SetAsideCopies(const TaskFixture& f) {
  std::vector<std::pair<std::string, std::string>> copies;
  for (const std::string& name : platform::ListDirectory(f.dir.Path())) {
    if (name.rfind("MCtime.cfg.bad-", 0) == 0) copies.emplace_back(name, testing::ReadFile(f.dir.File(name)));
  }
  return copies;
}

TEST(TaskListTest, ParsesNamesAtEverySeparator) {
  struct Case {
    std::string text;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"", {}},
      {"3" + kSep, {"3"}},
      {"3" + kSep + "4" + kSep, {"3", "4"}},
      {"3" + kSep + "4", {"3", "4"}},                    // a hand edit without the last separator
      {"3" + kSep + kSep + "4" + kSep, {"3", "", "4"}},  // damaged: kept for the check
      {kSep, {""}},
      {"12\\\\" + kSep + "//5" + kSep, {"12\\\\", "//5"}},  // slashes and backslashes next to it
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tasks::ParseTaskNames(c.text), c.names) << c.text;
  }
  EXPECT_EQ(tasks::JoinTaskNames({"3", "4"}), "3" + kSep + "4" + kSep);
  EXPECT_EQ(tasks::JoinTaskNames({}), "");
  EXPECT_EQ(tasks::JoinTaskNames({"3", "", "4"}), std::nullopt);
}

TEST(TaskListTest, RowsShowEveryTaskInListOrder) {
  TaskFixture f;
  f.SetFile(TaskFixture::ListSection("3" + kSep + "4" + kSep + "5" + kSep + "6" + kSep + "7" + kSep + "8" + kSep) +
            TaskFixture::Task("3", "0", "0", "say hi", "5", "5", "早上好") +
            TaskFixture::Task("4", "1", "1", "NULL", "60", "60") + TaskFixture::Task("5", "2", "0", "NULL", "1", "1") +
            TaskFixture::Task("6", "3", "1", "NULL", "0", "10", "备注") + "[7]\nTime=2\n" +
            TaskFixture::Task("8", "abc", "9", "list", "x", "x"));
  f.list.RefreshTaskList();
  EXPECT_EQ(f.ui.Items("超级列表框1"),
            (std::vector<std::string>{
                "3\t执行指令:say hi\t5 分钟\t一次性任务\t早上好",
                "4\t开启服务器（自定义参数或自动参数,必须先确认服务器被关闭）\t60 分钟\t周期性任务\t",
                "5\t关闭服务器（将向控制台发送stop）\t1 分钟\t一次性任务\t",
                "6\t重启服务器(自动关服再重启,切勿开启自动重启机制)\t0 分钟\t周期性任务\t备注",
                "7\t执行指令:空\t2 分钟\t一次性任务\t",  // missing keys
                "8\t执行指令:list\tx\t\t",               // GN not a number: a send task
            }));
}

TEST(TaskListTest, MissingFileListsNothing) {
  TaskFixture f;
  f.ui.SetItems("超级列表框1", {"old"});
  f.list.RefreshTaskList();
  EXPECT_TRUE(f.ui.Items("超级列表框1").empty());
  EXPECT_FALSE(f.FileExists());
}

// The list operations on prepared files: what "Name" holds afterwards,
// whether the file is still there, and what the user is shown.
TEST(TaskListTest, DeleteAndRemoveCases) {
  const std::string two = TaskFixture::ListSection("3" + kSep + "4" + kSep) +
                          TaskFixture::Task("3", "0", "0", "a", "5", "5") +
                          TaskFixture::Task("4", "0", "0", "b", "5", "5");
  const std::string one = TaskFixture::ListSection("3" + kSep) + TaskFixture::Task("3", "0", "0", "a", "5", "5");
  const std::string damaged =
      TaskFixture::ListSection("3" + kSep + kSep + "4" + kSep) + TaskFixture::Task("3", "0", "0", "a", "5", "5");
  const std::string dupes = TaskFixture::ListSection("3" + kSep + "4" + kSep + "3" + kSep);
  struct Case {
    const char* what;
    std::string file;    // empty: no file
    int selected;        // for "delete"
    std::string remove;  // for "remove"; empty: DeleteSelectedTask
    bool file_stays;
    std::string list_after;
    std::vector<std::string> notices;
    std::string box;
  };
  const Case cases[] = {
      {"delete row 0", two, 0, "", true, "4" + kSep, {}, ""},
      {"delete row 1", two, 1, "", true, "3" + kSep, {}, ""},
      {"delete without a selection", two, -1, "", true, "3" + kSep + "4" + kSep, {}, ""},
      {"delete a row past the end", two, 5, "", true, "3" + kSep + "4" + kSep, {}, ""},
      {"delete the only task", one, 0, "", false, "", {}, ""},
      // Row 0 goes; the empty entry is dropped and "4" survives.
      {"delete on a damaged list", damaged, 0, "", true, "4" + kSep, {}, kRepaired},
      {"delete with no task", TaskFixture::ListSection(""), 0, "", false, "", {"数据异常。任务队列可能已经为空。"}, ""},
      {"delete with no file", "", -1, "", false, "", {"数据异常。任务队列可能已经为空。"}, ""},
      {"remove the first", two, -1, "3", true, "4" + kSep, {}, ""},
      {"remove the first of two equal names", dupes, -1, "3", true, "4" + kSep + "3" + kSep, {}, ""},
      {"remove a name not listed", two, -1, "7", true, "3" + kSep + "4" + kSep, {}, ""},
      {"remove the only task", one, -1, "3", false, "", {}, ""},
      {"remove on a damaged list", damaged, -1, "4", true, "3" + kSep, {}, kRepaired},
      {"remove with no task", TaskFixture::ListSection(""), -1, "3", false, "", {"数据异常。强烈建议全部删除。"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TaskFixture f;
    if (!c.file.empty()) f.SetFile(c.file);
    f.ui.SetItems("超级列表框1", {"row before"});
    f.ui.SetCurrentIndex("超级列表框1", c.selected);
    if (c.remove.empty()) {
      f.list.DeleteSelectedTask();
    } else {
      f.list.RemoveTaskByName(c.remove);
    }
    EXPECT_EQ(f.FileExists(), c.file_stays);
    EXPECT_EQ(f.List(), c.list_after);
    EXPECT_EQ(f.ui.notices, c.notices);
    if (c.box.empty()) {
      EXPECT_TRUE(f.ui.boxes.empty());
      EXPECT_TRUE(SetAsideCopies(f).empty());
    } else {
      // The damaged file as it was is kept beside it, and the box names the copy.
      const auto copies = SetAsideCopies(f);
      ASSERT_EQ(copies.size(), 1u);
      EXPECT_EQ(copies[0].second, c.file);
      ASSERT_EQ(f.ui.boxes.size(), 1u);
      EXPECT_EQ(f.ui.boxes[0].text, c.box + f.dir.File(copies[0].first));
      EXPECT_EQ(f.ui.boxes[0].flags, mb::kIconWarning);
    }
    if (c.file_stays) {
      // The removed task's own section stays; only its name left the list.
      EXPECT_EQ(f.Key("3", "CMD"), c.file == dupes ? "" : "a");
      // A delete from the menu refreshes the view; a removal by name does not.
      if (c.remove.empty()) {
        EXPECT_EQ(f.ui.Items("超级列表框1").size(), tasks::ParseTaskNames(c.list_after).size());
      } else {
        EXPECT_EQ(f.ui.Items("超级列表框1"), std::vector<std::string>{"row before"});
      }
    } else {
      // The view keeps its rows until the next refresh.
      EXPECT_EQ(f.ui.Items("超级列表框1"), std::vector<std::string>{"row before"});
    }
  }
}

TEST(TaskListTest, DeleteAllAsksFirstThenClearsTheViewAndDeletesTheFile) {
  for (bool with_file : {true, false}) {
    SCOPED_TRACE(with_file);
    TaskFixture f;
    const std::string file = "[ID]\nPro=5\n" + TaskFixture::ListSection("5" + kSep);
    if (with_file) f.SetFile(file);
    const std::vector<std::string> rows = {"5\tx\t1\t一次性任务\t"};
    f.ui.SetItems("超级列表框1", rows);

    f.ui.answers = {mb::kIdNo};
    f.list.DeleteAllTasks();
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_EQ(f.ui.boxes[0].text, "确定要删除全部计划任务吗？删除后无法恢复。");
    EXPECT_EQ(f.ui.boxes[0].flags, mb::kYesNo | mb::kIconQuestion);
    EXPECT_EQ(f.FileExists(), with_file);
    if (with_file) {
      EXPECT_EQ(f.FileText(), file);
    }
    EXPECT_EQ(f.ui.Items("超级列表框1"), rows);

    f.ui.answers = {mb::kIdYes};
    f.list.DeleteAllTasks();
    EXPECT_EQ(f.ui.boxes.size(), 2u);
    EXPECT_FALSE(f.FileExists());
    EXPECT_TRUE(f.ui.Items("超级列表框1").empty());
    EXPECT_TRUE(f.ui.notices.empty());
  }
}

// Setting a damaged list aside needs its copy first: without one nothing
// is written.
TEST(TaskListTest, ADamagedListIsRewrittenOnlyAfterItsCopyIsMade) {
  TaskFixture f;
  const std::string damaged =
      TaskFixture::ListSection(kSep + "3" + kSep + kSep) + TaskFixture::Task("3", "0", "0", "a", "5", "5");
  f.SetFile(damaged);
  platform::SetWriteFailureForTesting("MCtime.cfg.bad-");
  f.list.RemoveTaskByName("9");
  platform::SetWriteFailureForTesting("");
  EXPECT_EQ(f.FileText(), damaged);
  EXPECT_TRUE(SetAsideCopies(f).empty());
  ASSERT_EQ(f.ui.boxes.size(), 1u);
  EXPECT_EQ(f.ui.boxes[0].text, tasks::kWriteFailedText);

  // Two repairs in the same second keep both copies.
  f.list.RemoveTaskByName("9");
  EXPECT_EQ(f.List(), "3" + kSep);
  f.SetFile(damaged);
  f.list.RemoveTaskByName("9");
  EXPECT_EQ(f.List(), "3" + kSep);
  EXPECT_EQ(f.Key("3", "CMD"), "a");
  const auto copies = SetAsideCopies(f);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0].second, damaged);
  EXPECT_EQ(copies[1].second, damaged);
  EXPECT_NE(copies[0].first, copies[1].first);
}

TEST(TaskListTest, AFailedWriteIsReportedAndTheListKept) {
  TaskFixture f;
  const std::string before = TaskFixture::ListSection("3" + kSep + "4" + kSep);
  f.SetFile(before);
  f.ui.SetCurrentIndex("超级列表框1", 0);
  platform::SetWriteFailureForTesting(f.Path());
  f.list.DeleteSelectedTask();
  f.list.RemoveTaskByName("4");
  platform::SetWriteFailureForTesting("");
  EXPECT_EQ(f.FileText(), before);
  ASSERT_EQ(f.ui.boxes.size(), 2u);
  EXPECT_EQ(f.ui.boxes[0].text, tasks::kWriteFailedText);
  EXPECT_EQ(f.ui.boxes[0].flags, mb::kIconError);
}

// The store shows nothing: what a rewrite did, a failed one included, is
// its result.
TEST(TaskStoreTest, RewritesReportWhatHappenedToTheFile) {
  using W = tasks::ListWrite;
  const std::string two =
      TaskFixture::ListSection("3" + kSep + "4" + kSep) + TaskFixture::Task("3", "0", "0", "a", "5", "5");
  struct Case {
    const char* what;
    std::vector<std::string> names;
    bool fail_writes;
    W::Outcome outcome;
    bool failed;
    bool file_stays;
  };
  const Case cases[] = {
      {"written", {"4"}, false, W::kWritten, false, true},
      {"none left", {}, false, W::kDeleted, false, false},
      {"damaged", {"3", ""}, false, W::kRepaired, false, true},
      {"write fails", {"4"}, true, W::kWritten, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TaskFixture f;
    f.SetFile(two);
    if (c.fail_writes) platform::SetWriteFailureForTesting(f.Path());
    const W write = f.store.WriteTaskNames(c.names);
    platform::SetWriteFailureForTesting("");
    EXPECT_EQ(write.outcome, c.outcome);
    EXPECT_EQ(write.failed, c.failed);
    EXPECT_EQ(write.Written(), c.outcome != W::kDeleted && !c.failed);
    EXPECT_EQ(f.FileExists(), c.file_stays);
    if (c.failed) {
      EXPECT_EQ(f.FileText(), two);
    }
    if (write.Written()) {
      EXPECT_EQ(f.List(), (c.outcome == W::kRepaired ? "3" : "4") + kSep);
    }
    EXPECT_EQ(write.backup.empty(), c.outcome != W::kRepaired);
    EXPECT_TRUE(f.ui.boxes.empty());
  }

  TaskFixture f;
  EXPECT_TRUE(f.store.RemoveTaskByName("3").was_empty);  // no file
  f.SetFile(two);
  const tasks::ListEdit edit = f.store.RemoveTaskByName("3");
  EXPECT_FALSE(edit.was_empty);
  EXPECT_TRUE(edit.write.Written());
  EXPECT_EQ(f.List(), "4" + kSep);
  EXPECT_TRUE(f.store.DeleteTaskFile());
  EXPECT_FALSE(f.FileExists());
  EXPECT_TRUE(f.store.DeleteTaskFile());  // already gone
}

TEST(TaskListTest, EnsureTaskFileWritesTheNumberOnlyWhenTheFileIsMissing) {
  TaskFixture f;
  EXPECT_TRUE(f.store.EnsureTaskFile());
  EXPECT_EQ(f.store.Read("ID", "Pro"), "0");
  f.SetFile("[ID]\nPro=7\n");
  EXPECT_TRUE(f.store.EnsureTaskFile());
  EXPECT_EQ(f.FileText(), "[ID]\nPro=7\n");
}

TEST(TaskListTest, LeftPressLoadsTheNamesWithoutShowingThem) {
  TickTimer restart("服务器重启时钟", 1000);
  TaskFixture f;
  ScheduledTasks tasks(
      f.run_dir, f.ui, f.pages, f.timers, [] {}, [](std::string_view) { return true; }, restart);
  f.SetFile(TaskFixture::ListSection("3" + kSep + "9" + kSep));
  tasks.OnListLeftPress();
  EXPECT_EQ(tasks.Store().TaskNames(), (std::vector<std::string>{"3", "9"}));
  EXPECT_TRUE(f.ui.Items("超级列表框1").empty());
}

TEST(TaskListTest, RightClickMenuRunsTheChosenEntry) {
  TickTimer restart("服务器重启时钟", 1000);
  TaskFixture f;
  ScheduledTasks tasks(
      f.run_dir, f.ui, f.pages, f.timers, [] {}, [](std::string_view) { return true; }, restart);
  const std::string file = "[ID]\nPro=4\n" + TaskFixture::ListSection("3" + kSep + "4" + kSep);
  f.SetFile(file);

  tasks.OnListRightClick();  // closed without a choice
  ASSERT_EQ(f.ui.menus.size(), 1u);
  EXPECT_EQ(f.ui.menus[0].menu, "计划任务菜单");
  EXPECT_EQ(f.ui.menus[0].entries, (std::vector<std::string>{"删除任务", "新增任务", "全部删除"}));
  EXPECT_EQ(f.FileText(), file);

  f.ui.menu_choices = {1};
  f.ui.SetText("任务名字", "typed");
  tasks.OnListRightClick();
  EXPECT_EQ(f.ui.CurrentIndex("主要"), 9);
  EXPECT_EQ(f.ui.Text("任务名字"), "typed");  // the menu entry proposes no number

  f.ui.menu_choices = {0};
  f.ui.SetCurrentIndex("超级列表框1", 1);
  tasks.OnListRightClick();
  EXPECT_EQ(f.List(), "3" + kSep);

  f.ui.menu_choices = {2};
  f.ui.answers = {mb::kIdYes};
  tasks.OnListRightClick();
  EXPECT_FALSE(f.FileExists());
}

}  // namespace
}  // namespace vestrant

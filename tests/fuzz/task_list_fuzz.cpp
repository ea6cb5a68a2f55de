// The task file "MCtime.cfg" with arbitrary content. What must hold: the
// list parses and rebuilds to the same text; the list view gets one row of
// five cells per task; removing a task rewrites only "Name", with exactly
// that entry gone (and, in a damaged list, the empty entries, after a copy
// of the file was set aside), or deletes an emptied store; nothing else of
// the file changes.
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/ini.h"
#include "fuzz_support.h"
#include "platform/fs.h"
#include "platform/run_dir.h"
#include "tasks/task_store.h"

namespace {

using namespace vestrant;

std::size_t Count(std::string_view text, char c) {
  std::size_t n = 0;
  for (char x : text) n += x == c;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const std::uint8_t op = in.ByteFromEnd();
  const std::uint8_t row = in.ByteFromEnd();
  const std::string text = in.Rest();

  const std::string list = ini::GetValue(text, tasks::kListSection, tasks::kListKey, "");
  const std::vector<std::string> names = tasks::ParseTaskNames(list);
  bool damaged = false;
  for (const std::string& n : names) {
    FUZZ_CHECK(!Contains(n, tasks::kSeparator));
    damaged = damaged || n.empty();
  }
  if (!damaged) {
    // Parse and rebuild: the same text, with the final separator it may have lacked.
    std::string expected = list;
    if (!list.empty() && !EndsWith(list, tasks::kSeparator)) expected += tasks::kSeparator;
    FUZZ_CHECK(tasks::JoinTaskNames(names) == expected);
    FUZZ_CHECK(tasks::ParseTaskNames(expected) == names);
  } else {
    FUZZ_CHECK(!tasks::JoinTaskNames(names).has_value());
  }

  const std::string dir = fuzz::ScratchDir() + "/tasks";
  platform::MakeDirectory(dir);
  RunDir run_dir(dir);
  const std::string path = run_dir.File(tasks::kFileName);
  FUZZ_CHECK(platform::WriteFileAtomic(path, text));
  TaskStore store(run_dir);

  const std::vector<std::string> rows = store.TaskRows(1700000000);
  FUZZ_CHECK(rows.size() == names.size());
  for (const std::string& r : rows) FUZZ_CHECK(Count(r, '\t') == 4);

  // One removal, by row or by name, as the menu and the scheduler do it.
  std::vector<std::string> left = names;
  tasks::ListWrite write;
  if (op & 1) {
    const int selected = static_cast<int>(row % (names.size() + 2)) - 1;  // -1: no row selected
    if (selected >= 0 && static_cast<std::size_t>(selected) < left.size()) left.erase(left.begin() + selected);
    write = store.WriteTaskNames(left);
  } else {
    const std::string name = names.empty() ? std::string() : names[row % names.size()];
    for (auto it = left.begin(); it != left.end(); ++it) {
      if (*it == name) {
        left.erase(it);
        break;
      }
    }
    const tasks::ListEdit edit = store.RemoveTaskByName(name);
    FUZZ_CHECK(edit.was_empty == names.empty());
    write = edit.write;
  }

  bool left_damaged = false;
  std::vector<std::string> kept;
  for (const std::string& n : left) {
    left_damaged = left_damaged || n.empty();
    if (!n.empty()) kept.push_back(n);
  }
  if (left.empty()) {
    FUZZ_CHECK(!platform::PathExists(path));
    FUZZ_CHECK(!write.failed);
    FUZZ_CHECK(write.outcome == tasks::ListWrite::kDeleted);
    return 0;
  }
  FUZZ_CHECK(write.outcome == (left_damaged ? tasks::ListWrite::kRepaired : tasks::ListWrite::kWritten));
  if (left_damaged) {
    // The damaged file as it was, beside it; removed for the next input.
    std::string copy;
    FUZZ_CHECK(!write.backup.empty() && platform::ReadWholeFile(write.backup, copy) && copy == text);
    FUZZ_CHECK(platform::RemoveFile(write.backup));
  }
  std::string now;
  FUZZ_CHECK(platform::ReadWholeFile(path, now));
  const std::string rebuilt = *tasks::JoinTaskNames(kept);
  if (!ini::IsStorableValue(rebuilt)) {
    // A name with a NUL byte cannot be written back: the file stays as it was.
    FUZZ_CHECK(now == text);
    FUZZ_CHECK(write.failed);
    return 0;
  }
  FUZZ_CHECK(!write.failed);
  FUZZ_CHECK(now == ini::SetValue(text, tasks::kListSection, tasks::kListKey, rebuilt, "\n"));
  // A first name that starts with a blank loses it on reading, as every value does.
  if (TrimBlanks(rebuilt) == rebuilt) FUZZ_CHECK(store.ReadTaskNames() == kept);
  return 0;
}

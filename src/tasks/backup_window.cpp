/*
 * Shows the world backups in a list window and lets the user restore or delete one after a
 * question. DescribeBackupWindow declares the controls and routes their events to a BackupWindow,
 * which reaches the backups through its hooks. Refresh fills both the list and archives_ in the
 * same order, and Restore and Delete turn the selected row back into an archive through Chosen.
 * The status label is shared by all of them, so the last text written is the one seen.
 */
#include "tasks/backup_window.h"

#include <cstdio>
#include <utility>

#include "platform/file_io.h"
#include "platform/fs.h"
#include "tasks/world_restore.h"

namespace vestrant {

namespace bw = backup_window;

// Kilobytes are rounded up, so 1 byte shows as "1 KB" and 1025 bytes as "2 KB"; only an empty file
// shows 0. From 1 MB up the value is a rounded decimal.
std::string BackupSizeText(std::uint64_t bytes) {
  char buf[32];
  if (bytes >= (std::uint64_t{1} << 30)) {
    std::snprintf(buf, sizeof buf, "%.2f GB", static_cast<double>(bytes) / (1 << 30));
  } else if (bytes >= (std::uint64_t{1} << 20)) {
    std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / (1 << 20));
  } else {
    std::snprintf(buf, sizeof buf, "%llu KB", static_cast<unsigned long long>((bytes + 1023) / 1024));
  }
  return buf;
}

// The tabs separate the cells of a row, so their order must follow list.columns in
// DescribeBackupWindow: name, time, size, state.
std::string BackupRow(const BackupArchive& archive) {
  const platform::CalendarTime t = platform::LocalCalendarTime(archive.mtime);
  char when[32];
  std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return archive.name + "\t" + when + "\t" + BackupSizeText(archive.size) + "\t" +
         std::string(archive.complete ? bw::kComplete : bw::kIncomplete);
}

std::string RestoreQuestion(const BackupArchive& archive, std::string_view level) {
  std::string text = "将用备份 " + archive.name + " 恢复世界 " + std::string(level) + "。\n";
  if (!archive.complete) text += "注意：这个备份不完整，备份时有文件未能存入。\n";
  text += "当前的世界文件夹会先改名为 " + std::string(level) + std::string(kRestoreAsideMark) +
          "日期-时间 保留（不会删除）；服务器正在运行时会先关闭它。\n是否继续？";
  return text;
}

std::string DeleteQuestion(const BackupArchive& archive) {
  return "确定删除备份 " + archive.name + "？删除后无法找回。";
}

BackupWindow::BackupWindow(Ui& ui, Hooks hooks) : ui_(ui), hooks_(std::move(hooks)) {}

// A second call while the window is open only reloads the list. The flag is set before ShowDialog
// so that a call arriving during it takes that path as well.
void BackupWindow::Open() {
  if (open_) {
    Refresh();
    return;
  }
  open_ = true;
  ui_.ShowDialog(bw::kWindow);
}

void BackupWindow::OnShown() {
  open_ = true;
  Refresh();
}

// Replaces archives_, which ends the life of any pointer Chosen returned. Without a list hook the
// window shows as empty.
void BackupWindow::Refresh() {
  archives_ = hooks_.list ? hooks_.list() : std::vector<BackupArchive>{};
  std::vector<std::string> rows;
  rows.reserve(archives_.size());
  for (const BackupArchive& a : archives_) rows.push_back(BackupRow(a));
  ui_.SetItems(bw::kList, rows);
  ui_.SetText(bw::kStatus, archives_.empty() ? std::string(bw::kEmpty)
                                             : "共 " + std::to_string(archives_.size()) + " 个备份，新的在前。");
}

// The row number is used directly as an index into archives_, so the list must not be sorted or
// filtered on its own. The pointer holds only until the next Refresh. With no valid row it returns
// null and has already told the user.
const BackupArchive* BackupWindow::Chosen() {
  const int row = ui_.CurrentIndex(bw::kList);
  if (row < 0 || static_cast<std::size_t>(row) >= archives_.size()) {
    ui_.SetText(bw::kStatus, std::string(bw::kChooseFirst));
    return nullptr;
  }
  return &archives_[static_cast<std::size_t>(row)];
}

void BackupWindow::Restore() {
  const BackupArchive* chosen = Chosen();
  if (!chosen) return;
  if (hooks_.busy && hooks_.busy()) {
    ui_.SetText(bw::kStatus, std::string(bw::kBusy));
    return;
  }
  // A copy, because a Refresh while the question is open, or the one below, would leave `chosen`
  // dangling.
  const BackupArchive archive = *chosen;
  const std::string level = hooks_.level ? hooks_.level() : std::string("world");
  if (ui_.MessageBox(RestoreQuestion(archive, level), std::string(bw::kTitle),
                     mb::kYesNo | mb::kIconQuestion | mb::kDefaultButton2) != mb::kIdYes) {
    return;
  }
  // The archive may have gone while the question was open.
  if (!platform::IsRegularFile(archive.path)) {
    // Refresh comes first since it writes the count into the status label and would overwrite the
    // message.
    Refresh();
    ui_.SetText(bw::kStatus, "备份文件已不存在：" + archive.name);
    return;
  }
  // The window is closed before the restore begins; `archive` is a local copy and does not depend
  // on the list.
  Close();
  if (hooks_.restore) hooks_.restore(archive);
}

void BackupWindow::Delete() {
  const BackupArchive* chosen = Chosen();
  if (!chosen) return;
  const BackupArchive archive = *chosen;
  if (hooks_.busy && hooks_.busy()) {
    ui_.SetText(bw::kStatus, std::string(bw::kBusy));
    return;
  }
  // The second button, No, is the default, so a stray Enter deletes nothing.
  if (ui_.MessageBox(DeleteQuestion(archive), std::string(bw::kTitle),
                     mb::kYesNo | mb::kIconWarning | mb::kDefaultButton2) != mb::kIdYes) {
    return;
  }
  // The result is kept until after Refresh, which reloads the list whether or not the file went,
  // and then replaces the count in the status label.
  const bool removed = platform::RemoveFile(archive.path);
  Refresh();
  ui_.SetText(bw::kStatus, removed ? "已删除 " + archive.name : "无法删除 " + archive.name);
}

// The flag is cleared before CloseDialog, so if that raises the window's close event, the nested
// call returns at once.
void BackupWindow::Close() {
  if (!open_) return;
  open_ = false;
  ui_.CloseDialog(bw::kWindow);
}

void DescribeBackupWindow(const BackupControlAdder& adder, std::function<BackupWindow*()> window) {
  using K = ControlKind;
  auto add = [&adder](K kind, ControlId id, ControlId parent, Rect rect, std::string caption = {}) -> ControlSpec& {
    return adder(kind, id, parent, rect, std::move(caption));
  };
  // Wraps a member call as an event handler. `window` is captured by value because the handlers
  // outlive this function, and it is asked at each event, so a null window makes the event do
  // nothing.
  auto call = [window](auto fn) {
    return [window, fn](auto... args) {
      if (BackupWindow* w = window ? window() : nullptr) fn(*w, args...);
    };
  };
  ControlSpec& win = add(K::kWindow, bw::kWindow, kMainWindow, {0, 0, 640, 400}, std::string(bw::kTitle));
  win.modeless = true;
  win.on.shown = call([](BackupWindow& w) { w.OnShown(); });
  win.on.close = call([](BackupWindow& w) { w.Close(); });
  // The first button is the one Enter presses: closing, never a restore.
  add(K::kButton, bw::kClose, bw::kWindow, {524, 352, 100, 32}, "关闭").on.click =
      call([](BackupWindow& w) { w.Close(); });
  ControlSpec& list = add(K::kListView, bw::kList, bw::kWindow, {16, 16, 608, 292});
  list.columns = {{"备份文件", 300}, {"时间", 150}, {"大小", 82}, {"状态", 60}};
  add(K::kLabel, bw::kStatus, bw::kWindow, {16, 316, 608, 24});
  add(K::kButton, bw::kRestore, bw::kWindow, {308, 352, 100, 32}, "恢复").on.click =
      call([](BackupWindow& w) { w.Restore(); });
  add(K::kButton, bw::kDelete, bw::kWindow, {416, 352, 100, 32}, "删除").on.click =
      call([](BackupWindow& w) { w.Delete(); });
}

}  // namespace vestrant

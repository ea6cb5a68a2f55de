#pragma once
// The window "备份与恢复" (opened by "恢复备份" on the tasks page): this
// server's archives, newest first, with their time, size and whether they are
// complete; "恢复" puts one back after a question, "删除" removes one after a
// question.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ui.h"
#include "base/window_spec.h"

namespace vestrant {

namespace backup_window {
inline constexpr ControlId kWindow{"备份与恢复窗口"};
inline constexpr ControlId kList{"备份列表"};
inline constexpr ControlId kStatus{"备份窗口提示"};
inline constexpr ControlId kRestore{"恢复"};
inline constexpr ControlId kDelete{"删除备份"};
inline constexpr ControlId kClose{"关闭备份窗口"};
// On the tasks page; opens the window.
inline constexpr ControlId kOpenButton{"恢复备份"};
inline constexpr std::string_view kTitle = "备份与恢复";

inline constexpr std::string_view kEmpty = "备份目录里还没有这个服务器的备份。";
inline constexpr std::string_view kChooseFirst = "请先在列表中选择一个备份。";
inline constexpr std::string_view kBusy = "正在备份或恢复世界，请稍后再试。";
inline constexpr std::string_view kComplete = "完整";
inline constexpr std::string_view kIncomplete = "不完整";
}  // namespace backup_window

struct BackupArchive {
  std::string name;  // the file's name
  std::string path;
  std::int64_t mtime = 0;  // seconds since 1970 UTC
  std::uint64_t size = 0;
  bool complete = true;
};

// "12.3 MB", "850 KB".
std::string BackupSizeText(std::uint64_t bytes);
// One row of the list: name, local time, size, state, by tabs.
std::string BackupRow(const BackupArchive& archive);
// The question before a restore.
std::string RestoreQuestion(const BackupArchive& archive, std::string_view level);
std::string DeleteQuestion(const BackupArchive& archive);

class BackupWindow {
 public:
  struct Hooks {
    // This server's archives, newest first.
    std::function<std::vector<BackupArchive>()> list;
    // The world a restore replaces ("level-name").
    std::function<std::string()> level;
    // A backup or a restore runs: nothing is started.
    std::function<bool()> busy;
    // After the yes: the restore itself (stopping a running server first).
    std::function<void(const BackupArchive&)> restore;
  };

  BackupWindow(Ui& ui, Hooks hooks);
  BackupWindow(const BackupWindow&) = delete;
  BackupWindow& operator=(const BackupWindow&) = delete;

  // "恢复备份": shows the window.
  void Open();
  // The window's controls exist: the archives listed.
  void OnShown();
  void Refresh();
  // "恢复".
  void Restore();
  // "删除".
  void Delete();
  // "关闭" and the close request.
  void Close();

  const std::vector<BackupArchive>& Archives() const { return archives_; }

 private:
  // The chosen archive, or null after saying why there is none.
  const BackupArchive* Chosen();

  Ui& ui_;
  Hooks hooks_;
  bool open_ = false;
  std::vector<BackupArchive> archives_;
};

// The window's controls through `add`: the window first (a dialog of the
// main window), then its children; each event calls `window()` (null in a
// description without an application).
using BackupControlAdder =
    std::function<ControlSpec&(ControlKind kind, ControlId id, ControlId parent, Rect rect, std::string caption)>;
void DescribeBackupWindow(const BackupControlAdder& add, std::function<BackupWindow*()> window);

}  // namespace vestrant

#pragma once
// A run directory with a task file, the store on it and the list view on a
// recording Ui.
#include <string>

#include "base/page_control.h"
#include "base/tick_timer.h"
#include "platform/run_dir.h"
#include "support/fake_ui.h"
#include "support/temp_dir.h"
#include "tasks/task_list.h"
#include "tasks/task_store.h"

namespace vestrant::testing {

// The list separator, spelled once for the tests.
inline const std::string kSep = "\\\\\\///";

struct TaskFixture {
  TempDir dir;
  RunDir run_dir{dir.Path()};
  FakeUi ui;
  PageControl pages{ui};
  TimerRegistry timers;
  TaskStore store{run_dir};
  TaskList list{store, ui};

  std::string Path() const { return dir.File("MCtime.cfg"); }
  bool FileExists() const { return store.Exists(); }
  std::string FileText() const { return ReadFile(Path()); }
  void SetFile(const std::string& text) { WriteFile(Path(), text); }
  std::string List() const { return store.Read("VestrantEXcko", "Name"); }
  std::string Key(const std::string& task, const std::string& key) const { return store.Read(task, key); }
  // A task section with the given keys, as the editor writes them.
  static std::string Task(const std::string& name, const std::string& gn, const std::string& sx, const std::string& cmd,
                          const std::string& time, const std::string& time2, const std::string& bz = "") {
    return "[" + name + "]\nGN=" + gn + "\nSX=" + sx + "\nCMD=" + cmd + "\nTime=" + time + "\nBZ=" + bz +
           "\nTime2=" + time2 + "\n";
  }
  static std::string ListSection(const std::string& list) { return "[VestrantEXcko]\nName=" + list + "\n"; }
};

}  // namespace vestrant::testing

// One minute tick of the task scheduler over a large task file, on the
// thread that would be the GUI thread: most tasks only count down, every
// 50th is due each tick. Timed with the task page showing (the list is
// refilled) and with another page showing.
//   task_tick [TASKS] [TICKS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/page_control.h"
#include "base/tick_timer.h"
#include "bench/bench_support.h"
#include "platform/fs.h"
#include "platform/run_dir.h"
#include "tasks/task_list.h"
#include "tasks/task_scheduler.h"
#include "tasks/task_store.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

double Ms(SteadyClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A task file as the editor writes it: periodic send-command tasks.
std::string TaskFile(int tasks) {
  std::string names;
  std::string sections;
  for (int i = 1; i <= tasks; ++i) {
    const std::string n = std::to_string(i);
    names += n + "\\\\\\///";
    // Every 50th is due at every tick; the others count down from far away.
    const std::string time = i % 50 == 0 ? "1" : std::to_string(100000 + i);
    const std::string interval = i % 50 == 0 ? "1" : "600";
    sections += "[" + n + "]\r\nGN=0\r\nSX=1\r\nCMD=say task " + n + "\r\nTime=" + time + "\r\nBZ=nightly " + n +
                "\r\nTime2=" + interval + "\r\n";
  }
  return "[ID]\r\nPro=" + std::to_string(tasks) + "\r\n[VestrantEXcko]\r\nName=" + names + "\r\n" + sections;
}

struct Figures {
  double mean_ms = 0, max_ms = 0;
};

Figures Run(const std::string& dir, int tasks, int ticks, bool task_page, long& sent) {
  vestrant::RunDir run_dir(dir);
  const std::string path = run_dir.File("MCtime.cfg");
  if (!vestrant::platform::WriteFileAtomic(path, TaskFile(tasks))) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
  vestrant::bench::NullUi ui;
  vestrant::PageControl pages(ui);
  vestrant::TimerRegistry timers;
  vestrant::TaskStore store(run_dir);
  vestrant::TaskList list(store, ui);
  vestrant::TickTimer restart_once("服务器重启时钟", 1000);
  vestrant::TaskScheduler scheduler(
      store, list, pages, timers, [] {},
      [&sent](std::string_view) {
        ++sent;
        return true;
      },
      restart_once);
  pages.Show(task_page ? vestrant::tasks::kTaskPage : 0);
  Figures f;
  for (int i = 0; i < ticks; ++i) {
    const auto t0 = SteadyClock::now();
    scheduler.Tick();
    const double ms = Ms(SteadyClock::now() - t0);
    f.mean_ms += ms / ticks;
    f.max_ms = std::max(f.max_ms, ms);
  }
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const int tasks = argc > 1 ? std::atoi(argv[1]) : 5000;
  const int ticks = argc > 2 ? std::atoi(argv[2]) : 10;
  char tmpl[] = "/tmp/vestrant-task-tick-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl;
  for (bool task_page : {false, true}) {
    long sent = 0;
    const Figures f = Run(dir, tasks, ticks, task_page, sent);
    std::printf("%d tasks, %s: %d ticks, %.1f ms a tick on average, %.1f ms the longest; %ld commands sent\n", tasks,
                task_page ? "task page showing (list refilled)" : "another page showing", ticks, f.mean_ms, f.max_ms,
                sent);
  }
  vestrant::platform::RemoveFile(dir + "/MCtime.cfg");
  std::remove(dir.c_str());
  return 0;
}

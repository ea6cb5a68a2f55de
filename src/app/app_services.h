#pragma once
// What a feature gets from the application: the few services every feature
// may use, through one small interface. A feature folder under src/app/
// declares its controls, events and timers and takes the services here; a
// feature that needs another names it in its constructor.
#include <string_view>

#include "base/clock.h"
#include "base/page_control.h"
#include "base/poster.h"
#include "base/tick_timer.h"
#include "base/ui.h"
#include "config/settings.h"
#include "platform/run_dir.h"

namespace vestrant {

class Shell;
class ConsoleFeature;

// The timers several features start and stop; each period is that of the
// rule its owner runs. All four act on the server by themselves.
struct SharedTimers {
  TickTimer& restart_once;    // "服务器重启时钟", run by the watchdogs
  TickTimer& player_list;     // "玩家列表判断时钟", run by the player list
  TickTimer& crash_watchdog;  // "重启机制时钟", run by the watchdogs
  TickTimer& memory_alarm;    // "内存警报时钟", run by the watchdogs
};

class AppServices {
 public:
  virtual const RunDir& Dir() const = 0;
  // The front end's Ui, watched for open message boxes.
  virtual Ui& GetUi() = 0;
  virtual Poster& GetPoster() = 0;
  virtual Clock& GetClock() = 0;
  virtual Settings& GetSettings() = 0;
  virtual PageControl& Pages() = 0;
  // The main window's frame: navigation, fade-in, the exit.
  virtual Shell& GetShell() = 0;
  // Every timer the front end runs; a timer declared with it joins.
  virtual TimerRegistry& Timers() = 0;
  virtual SharedTimers Shared() = 0;
  // The timers that act on the server by themselves: they fire on while a
  // message box is open (never waiting for a person) and all stop when the
  // exit begins. Such a timer joins here where it is declared.
  virtual TimerGroup& ServerActing() = 0;
  // The server control: the launch and stop routines every caller goes through.
  virtual ConsoleFeature& Server() = 0;

 protected:
  ~AppServices() = default;
};

}  // namespace vestrant

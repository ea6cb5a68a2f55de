#pragma once
// Tasks at a time of day ("每天定时", "每周定时") in local time: when a run
// falls, worked out from the calendar rather than counted down, so a run
// missed while the manager was not running is not made up.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ini.h"

namespace vestrant::tasks {

struct ClockSchedule {
  int minute_of_day = 0;      // 0 to 1439
  unsigned weekdays = 0x7F;   // bit 0 Monday … bit 6 Sunday
  std::vector<int> warnings;  // "提前提醒" minutes, greatest first
};

inline constexpr unsigned kEveryDay = 0x7F;
// The weekdays as stored, "1,3,5"; none when the text names no day or holds
// anything else.
std::optional<unsigned> ParseWeekdays(std::string_view text);
std::string WeekdaysText(unsigned weekdays);
// "一、三、五"; "每天" for every day.
std::string WeekdayNames(unsigned weekdays);

// The schedule of a task of kind kDaily or kWeekly from its keys; none when
// its time or weekdays cannot be read (it then never runs).
std::optional<ClockSchedule> ReadClockSchedule(const ini::Document& file, std::string_view task, long long kind,
                                               bool utf8);

// Local calendar time for one tick or one refresh: each day's run moment is
// worked out once.
class LocalCalendar {
 public:
  // The local day (days since 1970-01-01 on the local calendar) of a moment
  // (seconds since 1970 UTC).
  std::int64_t LocalDay(std::int64_t moment);
  // When the run of `minute_of_day` on local day `day` falls: the first
  // moment the local clock shows that minute (once, when the clock is set
  // back and shows it twice); when the clock skips it that day, the first
  // moment after the skip.
  std::int64_t RunMoment(std::int64_t day, int minute_of_day);
  // Whether a run falls in (from, to].
  bool RunIn(const ClockSchedule& schedule, std::int64_t from, std::int64_t to);
  // The first run after `moment`.
  std::optional<std::int64_t> NextRun(const ClockSchedule& schedule, std::int64_t moment);
  // "2025-03-30 04:00" in local time.
  static std::string Text(std::int64_t moment);

 private:
  std::map<std::pair<std::int64_t, int>, std::int64_t> runs_;
};

}  // namespace vestrant::tasks

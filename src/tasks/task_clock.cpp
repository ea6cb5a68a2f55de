#include "tasks/task_clock.h"

#include <cstdio>

#include "base/bytes.h"
#include "platform/file_io.h"
#include "tasks/task_numbers.h"
#include "tasks/task_store.h"

namespace vestrant::tasks {

namespace {

constexpr std::int64_t kDay = 86400;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The local clock's reading of a moment, counted as if it were UTC.
std::int64_t LocalReading(std::int64_t moment) {
  const platform::CalendarTime c = platform::LocalCalendarTime(moment);
  return DaysFromCivil(c.year, static_cast<unsigned>(c.month), static_cast<unsigned>(c.day)) * kDay + c.hour * 3600 +
         c.minute * 60 + c.second;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// 0 for Monday.
int Weekday(std::int64_t day) { return static_cast<int>(((day % 7) + 7 + 3) % 7); }

constexpr const char* kDayNames[] = {"一", "二", "三", "四", "五", "六", "日"};

}  // namespace

std::optional<unsigned> ParseWeekdays(std::string_view text) {
  unsigned days = 0;
  for (std::string_view part : Split(text, ",")) {
    part = TrimBlanks(part);
    if (part.size() != 1 || part[0] < '1' || part[0] > '7') return std::nullopt;
    days |= 1u << (part[0] - '1');
  }
  if (days == 0) return std::nullopt;
  return days;
}

std::string WeekdaysText(unsigned weekdays) {
  std::string text;
  for (int d = 0; d < 7; ++d) {
    if (!(weekdays & (1u << d))) continue;
    if (!text.empty()) text += ',';
    text += static_cast<char>('1' + d);
  }
  return text;
}

std::string WeekdayNames(unsigned weekdays) {
  if ((weekdays & kEveryDay) == kEveryDay) return "每天";
  std::string text;
  for (int d = 0; d < 7; ++d) {
    if (!(weekdays & (1u << d))) continue;
    if (!text.empty()) text += "、";
    text += kDayNames[d];
  }
  return text;
}

std::optional<ClockSchedule> ReadClockSchedule(const ini::Document& file, std::string_view task, long long kind,
                                               bool utf8) {
  ClockSchedule schedule;
  const std::optional<int> at = ParseClockTime(file.Get(task, kClockTimeKey), utf8);
  if (!at) return std::nullopt;
  schedule.minute_of_day = *at;
  if (kind == kWeekly) {
    const std::optional<unsigned> days = ParseWeekdays(file.Get(task, kWeekdaysKey));
    if (!days) return std::nullopt;
    schedule.weekdays = *days;
  }
  // Warnings that cannot be read are left out; the run itself still comes.
  if (auto warnings = ParseWarningMinutes(file.Get(task, kWarningsKey), utf8)) schedule.warnings = std::move(*warnings);
  return schedule;
}

std::int64_t LocalCalendar::LocalDay(std::int64_t moment) { return FloorDiv(LocalReading(moment), kDay); }

std::int64_t LocalCalendar::RunMoment(std::int64_t day, int minute_of_day) {
  const auto key = std::make_pair(day, minute_of_day);
  if (auto it = runs_.find(key); it != runs_.end()) return it->second;
  const std::int64_t wanted = day * kDay + minute_of_day * 60;  // the reading asked for
  // The zone's offsets a day either side: a change of offset lies between.
  const std::int64_t before = LocalReading(wanted - kDay) - (wanted - kDay);
  const std::int64_t after = LocalReading(wanted + kDay) - (wanted + kDay);
  std::optional<std::int64_t> found;
  for (std::int64_t offset : {before, after}) {
    const std::int64_t moment = wanted - offset;
    if (LocalReading(moment) == wanted && (!found || moment < *found)) found = moment;
  }
  if (!found) {
    // Skipped: the clock jumps over it between these two moments; the first
    // moment whose reading is past it is the jump.
    std::int64_t lo = std::min(wanted - before, wanted - after);
    std::int64_t hi = std::max(wanted - before, wanted - after);
    if (LocalReading(hi) < wanted) {
      found = wanted - before;  // no jump found: keep to the earlier offset
    } else {
      while (lo < hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (LocalReading(mid) >= wanted) {
          hi = mid;
        } else {
          lo = mid + 1;
        }
      }
      found = lo;
    }
  }
  runs_.emplace(key, *found);
  return *found;
}

bool LocalCalendar::RunIn(const ClockSchedule& schedule, std::int64_t from, std::int64_t to) {
  if (to <= from) return false;
  // A day's run lies on that local day; a day to either side covers the
  // offsets changing around the window.
  for (std::int64_t day = LocalDay(from) - 1; day <= LocalDay(to) + 1; ++day) {
    if (!(schedule.weekdays & (1u << Weekday(day)))) continue;
    const std::int64_t run = RunMoment(day, schedule.minute_of_day);
    if (run > from && run <= to) return true;
  }
  return false;
}

std::optional<std::int64_t> LocalCalendar::NextRun(const ClockSchedule& schedule, std::int64_t moment) {
  if (!(schedule.weekdays & kEveryDay)) return std::nullopt;
  const std::int64_t first = LocalDay(moment) - 1;
  for (std::int64_t day = first; day <= first + 9; ++day) {
    if (!(schedule.weekdays & (1u << Weekday(day)))) continue;
    const std::int64_t run = RunMoment(day, schedule.minute_of_day);
    if (run > moment) return run;
  }
  return std::nullopt;
}

std::string LocalCalendar::Text(std::int64_t moment) {
  const platform::CalendarTime c = platform::LocalCalendarTime(moment);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", c.year, c.month, c.day, c.hour, c.minute);
  return text;
}

}  // namespace vestrant::tasks

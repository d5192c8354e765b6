#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kp {

// A local date and time to the minute, as the generated files record it.
struct LocalMinute {
  int year = 2000;
  int month = 1;  // 1 .. 12
  int day = 1;    // 1 .. 31
  int hour = 0;   // 0 .. 23
  int minute = 0;

  bool operator==(const LocalMinute&) const = default;
};

// The local time now.
LocalMinute LocalMinuteNow();
// "YYYY-MM-DD HH:MM" (24-hour), a real day and time; nothing otherwise.
std::optional<LocalMinute> ParseLocalMinute(std::string_view text);

// The 12-hour time "hh:mmAM" / "hh:mmPM" ("12" for the hours 0 and 12).
std::string TwelveHourTime(const LocalMinute& at);
// The date "MM-DD-YYYY".
std::string MonthDayYear(const LocalMinute& at);

}  // namespace kp

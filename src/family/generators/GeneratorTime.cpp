/*
 * Reads the local clock, parses a fixed "YYYY-MM-DD HH:MM" text into a LocalMinute, and formats a
 * LocalMinute as a 12-hour time or a month-day-year date for the generated files.
 */
#include "family/generators/GeneratorTime.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace kp {
namespace {

// This is true for an empty text too, but ParseLocalMinute only passes parts of fixed length 4 or
// 2, so that case never arises there.
bool Digits(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

int Value(std::string_view digits) {
  int value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

LocalMinute LocalMinuteNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r counts years from 1900 and months from 0, hence the +1900 and +1 below.
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

std::optional<LocalMinute> ParseLocalMinute(std::string_view text) {
  // The length and the four separator positions are checked before any digit run is cut out or
  // converted.
  if (text.size() != 16 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':') return {};
  const std::string_view parts[] = {text.substr(0, 4), text.substr(5, 2), text.substr(8, 2), text.substr(11, 2),
                                    text.substr(14, 2)};
  for (const std::string_view part : parts) {
    if (!Digits(part)) return {};
  }
  const LocalMinute at{Value(parts[0]), Value(parts[1]), Value(parts[2]), Value(parts[3]), Value(parts[4])};
  const std::chrono::year_month_day day{std::chrono::year{at.year}, std::chrono::month{static_cast<unsigned>(at.month)},
                                        std::chrono::day{static_cast<unsigned>(at.day)}};
  // year_month_day::ok rejects month 0 or 13 and a day the month lacks, such as day 31 of month 4.
  if (!day.ok() || at.hour > 23 || at.minute > 59) return {};
  return at;
}

std::string TwelveHourTime(const LocalMinute& at) {
  // Hour 0 gives "12:..AM", hour 12 gives "12:..PM", and hour 13 with minute 5 gives "01:05PM".
  const int hour = at.hour % 12 == 0 ? 12 : at.hour % 12;
  return fmt::format("{:02}:{:02}{}", hour, at.minute, at.hour < 12 ? "AM" : "PM");
}

std::string MonthDayYear(const LocalMinute& at) { return fmt::format("{:02}-{:02}-{:04}", at.month, at.day, at.year); }

}  // namespace kp

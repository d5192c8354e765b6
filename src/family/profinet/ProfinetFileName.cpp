/*
 * Builds the PROFINET description file name from the fixed first part, the user's part and a dated
 * last part, and supplies the dates it uses: today's local date, or one read from eight digits.
 * The date part is a separate string, so a caller can fix the date once and compose the name
 * later.
 */
#include "family/profinet/ProfinetFileName.h"

#include <fmt/format.h>

#include <algorithm>
#include <ctime>

#include "base/Text.h"

namespace kp {

std::string ProfinetDatePart(std::chrono::year_month_day date) {
  // The year is printed without padding; month and day are padded to two digits, so month 3 and
  // day 5 give "0305".
  return fmt::format("-{}{:02}{:02}.xml", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                     static_cast<unsigned>(date.day()));
}

std::string ComposeProfinetFileName(std::string_view userPart, std::string_view datePart) {
  std::string name(kProfinetFixedPart1);
  // Trim only decides whether a part is there. A part " x" is kept with its blank and, since it
  // does not start with "_", becomes "_ x".
  if (!Trim(userPart).empty()) {
    if (userPart.front() != '_') name += '_';
    name += userPart;
  }
  name += datePart;
  return name;
}

std::optional<std::chrono::year_month_day> ParseCompactDate(std::string_view text) {
  if (text.size() != 8 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const auto digits = [text](std::size_t pos, std::size_t count) {
    int value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const std::chrono::year_month_day date{std::chrono::year{digits(0, 4)},
                                         std::chrono::month{static_cast<unsigned>(digits(4, 2))},
                                         std::chrono::day{static_cast<unsigned>(digits(6, 2))}};
  // ok() rejects month digits 00 or 13 and a day past the month's end, such as day 31 in a 30-day
  // month.
  if (!date.ok()) return std::nullopt;
  return date;
}

std::chrono::year_month_day LocalDateToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  // tm counts years from 1900 and months from 0, hence the +1900 and +1.
  return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                     std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                     std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

}  // namespace kp

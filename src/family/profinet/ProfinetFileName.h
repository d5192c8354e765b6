#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace kp {

// The name of a PROFINET device description file (GSDML): a fixed first part, the user's part and a date
// part, e.g. "GSDML-V2.25-Quorvane-_Hall3-20130109.xml".

// The fixed first part; never translated, never changed at run time.
inline constexpr std::string_view kProfinetFixedPart1 = "GSDML-V2.25-Quorvane-";

// The fixed last part for `date`: "-" + year + month and day as two digits each + ".xml" ("-20130109.xml").
std::string ProfinetDatePart(std::chrono::year_month_day date);

// The file name from the user's part and a date part:
//  - a user part that is empty after trimming adds nothing (two dashes in a row before the date);
//  - a user part beginning with "_" is put in as typed;
//  - any other user part is put in after an "_".
// The user part is used untrimmed and its characters are not checked.
std::string ComposeProfinetFileName(std::string_view userPart, std::string_view datePart);

// A date written as YYYYMMDD (eight digits, a real calendar day); nothing otherwise.
std::optional<std::chrono::year_month_day> ParseCompactDate(std::string_view text);

// Today's date on the local clock.
std::chrono::year_month_day LocalDateToday();

}  // namespace kp

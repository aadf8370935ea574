// The layer's month arithmetic, which the calendars' keyboard path and the
// selection following the shown month rely on: the same day in another
// month, the last day where that month is shorter, across year ends.
#include <gtest/gtest.h>

#include "SysUtils.h"

namespace {

TEST(MonthArithmetic, KeepsTheDayOrTakesTheLastDayOfAShorterMonth) {
  struct Row {
    const char* name;
    TDate from;
    int months;
    TDate to;
  };
  const Row rows[] = {
      {"same day next month", {2024, 3, 15}, 1, {2024, 4, 15}},
      {"31st into a 30-day month", {2024, 5, 31}, 1, {2024, 6, 30}},
      {"into February of a leap year", {2024, 1, 31}, 1, {2024, 2, 29}},
      {"into February of a common year", {2023, 1, 30}, 1, {2023, 2, 28}},
      {"century that is not a leap year", {1900, 3, 31}, -1, {1900, 2, 28}},
      {"forward over the year end", {2025, 12, 10}, 1, {2026, 1, 10}},
      {"back over the year end", {2026, 1, 31}, -2, {2025, 11, 30}},
      {"whole years", {2020, 2, 29}, 12, {2021, 2, 28}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(IncMonth(row.from, row.months), row.to);
  }
}

// The check the calendars apply before they take a date. The numbers that
// would wrap into a real date in a byte or two (day 257 is day 1 there,
// month 257 January, year 65,536 + 2024 the year 2024) must be refused too.
TEST(MonthArithmetic, OnlyDaysOfTheCalendarAreValidDates) {
  struct Row {
    const char* name;
    TDate date;
    bool valid;
  };
  const Row rows[] = {
      {"an ordinary day", {2026, 1, 10}, true},
      {"29 February of a leap year", {2024, 2, 29}, true},
      {"29 February of a common year", {2023, 2, 29}, false},
      {"29 February of a century that is no leap year", {1900, 2, 29}, false},
      {"29 February of a 400th year", {2000, 2, 29}, true},
      {"31 April", {2026, 4, 31}, false},
      {"day 0", {2026, 1, 0}, false},
      {"month 0", {2026, 0, 1}, false},
      {"month 13", {2026, 13, 1}, false},
      {"a negative day", {2026, 1, -1}, false},
      {"day 257", {2026, 1, 257}, false},
      {"month 257", {2026, 257, 1}, false},
      {"a year beyond the calendar's range", {65536 + 2024, 1, 10}, false},
      {"the default date (year 0, no month)", {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(IsValidDate(row.date), row.valid);
  }
}

TEST(MonthArithmetic, DaysStepOverMonthAndYearEnds) {
  EXPECT_EQ(IncDay({2024, 2, 28}, 1), (TDate{2024, 2, 29}));
  EXPECT_EQ(IncDay({2023, 2, 28}, 1), (TDate{2023, 3, 1}));
  EXPECT_EQ(IncDay({2026, 1, 3}, -7), (TDate{2025, 12, 27}));
  EXPECT_EQ(IncDay({1970, 1, 1}, -1), (TDate{1969, 12, 31}));
  EXPECT_EQ(IncDay({2000, 1, 1}, 146097), (TDate{2400, 1, 1}));  // 400 years are 146,097 days
  EXPECT_EQ(IncDay({2100, 3, 1}, -1), (TDate{2100, 2, 28}));
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(2100, 2), 28);
  EXPECT_EQ(DaysInMonth(2026, 12), 31);
}

}  // namespace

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

TEST(MonthArithmetic, DaysStepOverMonthAndYearEnds) {
  EXPECT_EQ(IncDay({2024, 2, 28}, 1), (TDate{2024, 2, 29}));
  EXPECT_EQ(IncDay({2023, 2, 28}, 1), (TDate{2023, 3, 1}));
  EXPECT_EQ(IncDay({2026, 1, 3}, -7), (TDate{2025, 12, 27}));
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(2100, 2), 28);
  EXPECT_EQ(DaysInMonth(2026, 12), 31);
}

}  // namespace

// A month calendar's earliest day: whatever sets the date or the limit, and
// in whichever order, the calendar never selects a day before its limit, and
// a day that does not exist changes nothing. Shown afterwards, it still has
// that date (on Qt the calendar is only built when it is first needed).
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "window_fixture.h"

static void PrintTo(const TDate& d, std::ostream* os) { *os << d.year << '-' << d.month << '-' << d.day; }

namespace {

using selvora::testing::CalendarForm;

constexpr TDate kDesignDate = CalendarForm::kDesignDate;
constexpr TDate kLimit{2026, 12, 15};

struct Row {
  const char* name;
  std::function<void(TMonthCalendar&)> steps;
  TDate date;   // selected afterwards
  TDate limit;  // MinDate afterwards
};

TEST(CalendarLimit, NeverSelectsADayBeforeTheLimit) {
  const Row rows[] = {
      {"DesignDateWithoutALimit", [](TMonthCalendar&) {}, kDesignDate, TDate{}},
      {"LimitAfterTheDateMovesItUp", [](TMonthCalendar& c) { c.SetMinDate(kLimit); }, kLimit, kLimit},
      {"LimitBeforeTheDateKeepsIt",
       [](TMonthCalendar& c) {
         c.SetMinDate({2000, 2, 29});
       },
       kDesignDate, TDate{2000, 2, 29}},
      {"DayBeforeTheLimitStopsAtIt",
       [](TMonthCalendar& c) {
         c.SetMinDate(kLimit);
         c.SetDate({2026, 12, 14});
       },
       kLimit, kLimit},
      {"MonthsBeforeTheLimitStopAtIt",
       [](TMonthCalendar& c) {
         c.SetMinDate(kLimit);
         c.SetDate({2026, 1, 1});
       },
       kLimit, kLimit},
      {"DayAfterTheLimitIsTaken",
       [](TMonthCalendar& c) {
         c.SetMinDate(kLimit);
         c.SetDate({2026, 12, 16});
       },
       TDate{2026, 12, 16}, kLimit},
      {"LimitRaisedPastTheDateMovesItAgain",
       [](TMonthCalendar& c) {
         c.SetMinDate({2020, 1, 1});
         c.SetDate({2024, 2, 29});
         c.SetMinDate(kLimit);
       },
       kLimit, kLimit},
      {"DayThatDoesNotExistChangesNothing",
       [](TMonthCalendar& c) {
         c.SetDate({2025, 2, 29});
       },
       kDesignDate, TDate{}},
      {"LimitThatDoesNotExistChangesNothing",
       [](TMonthCalendar& c) {
         c.SetMinDate({2026, 13, 1});
       },
       kDesignDate, TDate{}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CalendarForm form("MonthCalendar2", {400, 446, 191, 154});
    row.steps(*form.calendar);
    EXPECT_EQ(form.calendar->Date(), row.date);
    EXPECT_EQ(form.calendar->MinDate(), row.limit);
    form.calendar->Show();
    EXPECT_EQ(form.calendar->Date(), row.date) << "once shown";
    EXPECT_EQ(form.calendar->MinDate(), row.limit) << "once shown";
  }
}

}  // namespace

// Today's mark on a calendar follows the date: a window left open over
// midnight marks the new day once the calendar is shown again, clicked or
// moved, and never keeps the old day marked beside it.
#include <gtest/gtest.h>

#include <ostream>
#include <utility>

#include "window_fixture.h"

static void PrintTo(const TDate& d, std::ostream* os) { *os << d.year << '-' << d.month << '-' << d.day; }

namespace {

using selvora::testing::CalendarForm;

// The day the layer takes for today, set by the test for its own length.
class FixedDay {
 public:
  explicit FixedDay(TDate day) : day_(day), previous_(SetDateHook([this] { return day_; })) {}
  ~FixedDay() { SetDateHook(std::move(previous_)); }
  FixedDay(const FixedDay&) = delete;
  FixedDay& operator=(const FixedDay&) = delete;
  void Set(TDate day) { day_ = day; }

 private:
  TDate day_;
  DateHook previous_;
};

TEST(TodayMark, FollowsTheDateWhileTheWindowStaysOpen) {
  FixedDay today({2031, 5, 4});
  CalendarForm form("MonthCalendar1", {24, 446, 191, 154});
  ASSERT_TRUE(vcltest::ShowAndWait(form));
  TMonthCalendar& calendar = *form.calendar;
  calendar.Show();
  EXPECT_EQ(vcltest::MarkedToday(calendar), (TDate{2031, 5, 4})) << "the day it was made on";

  today.Set({2031, 5, 5});  // midnight passes while the calendar is closed
  calendar.Hide();
  calendar.Show();
  EXPECT_EQ(vcltest::MarkedToday(calendar), (TDate{2031, 5, 5})) << "shown again";

  today.Set({2031, 5, 6});  // and while it is open
  vcltest::ClickDay(calendar, 12);
  EXPECT_EQ(vcltest::MarkedToday(calendar), (TDate{2031, 5, 6})) << "clicked";
  EXPECT_EQ(calendar.Date(), (TDate{2012, 1, 12}));

  today.Set({2031, 5, 7});
  calendar.SetDate({2012, 2, 1});
  EXPECT_EQ(vcltest::MarkedToday(calendar), (TDate{2031, 5, 7})) << "moved to another date";
}

}  // namespace

// The in-memory calendar's own keys, which it takes from the shared rule
// (the platforms' calendars have theirs): a day, a week, a month, the
// month's first and last day, never before the limit.
#include "window_fixture.h"

namespace selvora::testing {
namespace {

using vcltest::Key;

TEST_F(WindowTest, FocusedCalendarMovesItsDateByTheSharedRule) {
  struct Row {
    const char* name;
    Key key;
    TDate date;
  };
  const Row rows[] = {
      {"Left", Key::Left, {2012, 1, 9}},       {"Down", Key::Down, {2012, 1, 16}},
      {"End", Key::End, {2012, 1, 31}},        {"PageDown", Key::PageDown, {2012, 2, 29}},
      {"Home", Key::Home, {2012, 2, 1}},       {"Up", Key::Up, {2012, 1, 25}},
      {"PageUp", Key::PageUp, {2011, 12, 25}}, {"Right", Key::Right, {2011, 12, 26}},
  };
  MoveOnto(*form->Edit1);
  vcltest::Focus(*form->MonthCalendar1);
  ASSERT_TRUE(form->MonthCalendar1->Focused());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    vcltest::Press(*form, row.key);
    EXPECT_EQ(form->MonthCalendar1->Date(), row.date);
  }
  MoveOnto(*form->Edit3);
  vcltest::Focus(*form->MonthCalendar2);
  vcltest::Press(*form, Key::Home);
  EXPECT_EQ(form->MonthCalendar2->Date(), Date()) << "never before the limit";
}

}  // namespace
}  // namespace selvora::testing

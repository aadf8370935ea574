// The month calendars are built after the window's first frame. Until then a
// placeholder stands in; whatever the window does to a calendar before it is
// built must leave it exactly as the built calendar would be.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>

#include "QtBackend.h"
#include "SysUtils.h"
#include "window_fixture.h"

// Lets GoogleTest print a date readably when a comparison fails. Parts are not zero-padded: 1
// January 2026 comes out as 2026-1-1.
static void PrintTo(const TDate& d, std::ostream* os) { *os << d.year << '-' << d.month << '-' << d.day; }

namespace {

using selvora::testing::CalendarForm;

// The forecast calendar's place.
constexpr TBounds kPlace{400, 446, 191, 154};

// Looks only at the widget that stands behind the calendar now; the placeholder is of another
// type, so the cast yields null. Unlike vclqt::BuiltCalendar, asking here does not trigger the
// build.
bool Built(const TMonthCalendar& calendar) {
  return dynamic_cast<vclqt::CalendarWidget*>(vclqt::Widget(calendar)) != nullptr;
}

// One row: apply runs once on each of two calendars, so it must act only on its argument and keep
// no state between calls.
struct Steps {
  const char* name;
  std::function<void(TMonthCalendar&)> apply;
};

class BeforeBuilt : public ::testing::TestWithParam<Steps> {};

// The same steps on a calendar built first and on one still waiting, which is
// built afterwards: the same date and limit, before and after the build.
TEST_P(BeforeBuilt, KeepsDateAndLimitAsTheBuiltCalendar) {
  // Same name and place for both, so the moment of building is the only difference between them.
  CalendarForm built("MonthCalendar2", kPlace), waiting("MonthCalendar2", kPlace);
  vclqt::BuiltCalendar(*built.calendar);
  ASSERT_TRUE(Built(*built.calendar));
  ASSERT_FALSE(Built(*waiting.calendar));
  GetParam().apply(*built.calendar);
  GetParam().apply(*waiting.calendar);
  // First comparison: the placeholder itself must already answer with the date and limit a built
  // calendar would give.
  EXPECT_EQ(waiting.calendar->Date(), built.calendar->Date());
  EXPECT_EQ(waiting.calendar->MinDate(), built.calendar->MinDate());
  // Builds the waiting calendar only now, so the date and limit set earlier have to be carried
  // over into the new widget.
  vclqt::BuiltCalendar(*waiting.calendar);
  ASSERT_TRUE(Built(*waiting.calendar));
  EXPECT_EQ(waiting.calendar->Date(), built.calendar->Date());
  EXPECT_EQ(waiting.calendar->MinDate(), built.calendar->MinDate());
  // Building must not show the calendar as a side effect.
  EXPECT_FALSE(waiting.calendar->Visible());
  EXPECT_EQ(waiting.calendar->BoundsRect(), built.calendar->BoundsRect());
}

// No row states an expected date; the calendar built first supplies it.
INSTANTIATE_TEST_SUITE_P(Steps, BeforeBuilt,
                         ::testing::Values(Steps{"DesignDateOnly", [](TMonthCalendar&) {}},
                                           Steps{"LimitAfterTheDateMovesItUp",
                                                 [](TMonthCalendar& c) {
                                                   c.SetMinDate({2026, 12, 15});
                                                 }},
                                           Steps{"LimitBeforeTheDateKeepsIt",
                                                 [](TMonthCalendar& c) {
                                                   c.SetMinDate({2000, 2, 29});
                                                 }},
                                           Steps{"DateBeforeTheLimitStopsAtIt",
                                                 [](TMonthCalendar& c) {
                                                   c.SetMinDate({2026, 12, 15});
                                                   // Earlier than the limit set just before, so the
                                                   // order of these two calls matters.
                                                   c.SetDate({2026, 1, 1});
                                                 }},
                                           Steps{"DateAfterTheLimit",
                                                 [](TMonthCalendar& c) {
                                                   c.SetMinDate({2026, 12, 15});
                                                   c.SetDate({2031, 7, 31});
                                                 }},
                                           Steps{"InvalidDateIsIgnored",
                                                 [](TMonthCalendar& c) {
                                                   // February 2025 has 28 days, so this date does not
                                                   // exist.
                                                   c.SetDate({2025, 2, 30});
                                                 }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AfterFirstFrame, CalendarsAreBuiltWithoutBeingShown) {
  CalendarForm form("MonthCalendar2", kPlace);
  EXPECT_FALSE(Built(*form.calendar));
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(vclqt::Window(form)));
  // Runs the event loop until the build has happened, for at most two seconds; nothing here asks
  // for the calendar.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Built(*form.calendar); }, 2000));
  EXPECT_FALSE(form.calendar->Visible());
  EXPECT_EQ(form.calendar->Date(), CalendarForm::kDesignDate);
}

TEST(AfterFirstFrame, ShowingBuildsAtOnceInFrontOfItsPlace) {
  CalendarForm form("MonthCalendar2", kPlace);
  // The form is never shown and no events are processed, so Show itself has to build the calendar
  // before it returns.
  form.calendar->Show();
  ASSERT_TRUE(Built(*form.calendar));
  EXPECT_TRUE(form.calendar->Visible());
  // The widget that replaces the placeholder must carry the component's name and take over its
  // bounds.
  EXPECT_EQ(vclqt::Widget(*form.calendar)->objectName(), QStringLiteral("MonthCalendar2"));
  EXPECT_EQ(form.calendar->BoundsRect(), kPlace);
}

}  // namespace

// The keyboard rules of the window, on every backend: Tab follows the
// design's tab order (button, MonthCalendar1, Edit1, Edit2, MonthCalendar2,
// Edit3), a calendar taking its place there while it is shown; reaching a
// date field with Tab opens its calendar, the arrow and page keys move its
// date, Enter or Space takes it, Escape closes it; a focused button answers
// Enter as it answers Space.
#include "forecast.h"
#include "window_fixture.h"

namespace selvora::testing {
namespace {

using vcltest::Key;

TEST_F(WindowTest, WholeForecastWithoutTheMouse) {
  vcltest::Focus(*form->BitBtn1);  // first in the tab order
  vcltest::Press(*form, Key::Tab);
  EXPECT_TRUE(form->Edit1->Focused());
  EXPECT_TRUE(form->MonthCalendar1->Visible()) << "reaching the field with Tab opens its calendar";
  vcltest::Press(*form, Key::Left);  // 9 January 2012
  vcltest::Press(*form, Key::Down);  // a week later
  vcltest::Press(*form, Key::Enter);
  EXPECT_EQ(form->Edit1->Text(), DateToStr({2012, 1, 16}));

  vcltest::Press(*form, Key::Tab);
  EXPECT_TRUE(form->Edit2->Focused());
  EXPECT_FALSE(form->MonthCalendar1->Visible()) << "leaving with Tab closes it";
  vcltest::Type(*form, u"Anna");

  vcltest::Press(*form, Key::Tab);
  EXPECT_TRUE(form->Edit3->Focused());
  EXPECT_TRUE(form->MonthCalendar2->Visible());
  vcltest::Press(*form, Key::PageDown);  // the next month
  vcltest::Press(*form, Key::Space);
  const TDate next = AddMonths(Date(), 1);
  EXPECT_EQ(form->Edit3->Text(), MonthLabel({next.year, next.month, 1}));
  vcltest::Press(*form, Key::Escape);
  EXPECT_FALSE(form->MonthCalendar2->Visible());
  EXPECT_TRUE(form->Edit3->Focused()) << "Escape closes the calendar, not the field";

  vcltest::Press(*form, Key::Tab);  // back to the button
  EXPECT_TRUE(form->BitBtn1->Focused());
  vcltest::Press(*form, Key::Space);
  ASSERT_TRUE(form->Timer1->Enabled()) << "Space on the button calculates";
  for (int tick = 0; tick < 10; ++tick) form->Timer1->Fire();
  const Text record = u"Anna" + MonthLabel({next.year, next.month, 1});
  ASSERT_TRUE(hive.values.contains(record));
  EXPECT_EQ(hive.values[record].data, kScriptedForecast);
  EXPECT_TRUE(boxes.empty());

  // The button disabled itself; the keyboard must not be stranded on it.
  vcltest::Press(*form, Key::BackTab);
  EXPECT_TRUE(form->Edit3->Focused()) << "Shift+Tab still reaches the fields";
}

TEST_F(WindowTest, TabFollowsTheDesignsOrderWithEachShownCalendarInItsPlace) {
  vcltest::Focus(*form->BitBtn1);
  vcltest::Press(*form, Key::Tab);
  EXPECT_TRUE(form->Edit1->Focused()) << "the hidden calendar is skipped";
  vcltest::Press(*form, Key::Tab);
  vcltest::Press(*form, Key::Tab);
  EXPECT_TRUE(form->Edit3->Focused()) << "the hidden forecast calendar is skipped";
  vcltest::Press(*form, Key::Tab);
  EXPECT_TRUE(form->BitBtn1->Focused()) << "round to the start";

  vcltest::Press(*form, Key::BackTab);
  EXPECT_TRUE(form->Edit3->Focused());
  EXPECT_TRUE(form->MonthCalendar2->Visible()) << "Shift+Tab reaches the field too";
  vcltest::Press(*form, Key::BackTab);
  EXPECT_TRUE(form->MonthCalendar2->Focused()) << "a shown calendar comes before its field";
  vcltest::Press(*form, Key::BackTab);
  EXPECT_TRUE(form->Edit2->Focused());
  EXPECT_FALSE(form->MonthCalendar2->Visible()) << "leaving the field and its calendar closes it";

  // A calendar shown by hovering over its field is reached as well.
  MoveOnto(*form->Edit1);
  ASSERT_TRUE(form->MonthCalendar1->Visible());
  vcltest::Focus(*form->BitBtn1);
  vcltest::Press(*form, Key::Tab);
  EXPECT_TRUE(form->MonthCalendar1->Focused());
  vcltest::Press(*form, Key::Tab);
  EXPECT_TRUE(form->Edit1->Focused());
  EXPECT_TRUE(form->MonthCalendar1->Visible());
}

TEST_F(WindowTest, TabSelectsTheWholeTextOfTheFieldItReaches) {
  form->Edit2->SetText(u"Anna");
  vcltest::Focus(*form->Edit1);
  vcltest::Press(*form, Key::Tab);
  ASSERT_TRUE(form->Edit2->Focused());
  EXPECT_EQ(form->Edit2->SelStart(), 0);
  EXPECT_EQ(form->Edit2->SelLength(), 4);
}

TEST_F(WindowTest, FocusedButtonAnswersEnterAsSpace) {
  struct Row {
    const char* name;
    TControl* focused;
    Key key;
    int clicks;
  };
  const Row rows[] = {
      {"Space on the button", form->BitBtn1, Key::Space, 1},
      {"Enter on the button", form->BitBtn1, Key::Enter, 1},
      {"Enter in the first-name field", form->Edit2, Key::Enter, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    int clicks = 0;
    form->BitBtn1->OnClick = [&clicks] { ++clicks; };
    vcltest::Focus(*row.focused);
    vcltest::Press(*form, row.key);
    EXPECT_EQ(clicks, row.clicks);
  }
}

// Home and End: a date field's calendar goes to the first and last day of
// the shown month; in the name field they move the caret and nothing else.
// (A focused calendar's own keys are the platform's: Wine's has none.)
TEST_F(WindowTest, HomeAndEndGoToTheMonthsFirstAndLastDay) {
  vcltest::Focus(*form->Edit1);
  vcltest::Press(*form, Key::End);  // opens the closed calendar, moves nothing
  ASSERT_TRUE(form->MonthCalendar1->Visible());
  EXPECT_EQ(form->MonthCalendar1->Date(), (TDate{2012, 1, 10}));
  struct Row {
    const char* name;
    Key key;
    TDate date;
  };
  const Row rows[] = {
      {"End in the field", Key::End, {2012, 1, 31}},
      {"Home in the field", Key::Home, {2012, 1, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    vcltest::Press(*form, row.key);
    EXPECT_EQ(form->MonthCalendar1->Date(), row.date);
    EXPECT_TRUE(form->Edit1->Focused());
  }

  form->Edit2->SetText(u"Anna");
  vcltest::Focus(*form->Edit2);
  vcltest::Press(*form, Key::Home);
  EXPECT_EQ(form->Edit2->SelStart(), 0);
  EXPECT_EQ(form->Edit2->SelLength(), 0);
  vcltest::Press(*form, Key::End);
  EXPECT_EQ(form->Edit2->SelStart(), 4);
  EXPECT_EQ(form->Edit2->Text(), u"Anna");
  EXPECT_FALSE(form->MonthCalendar2->Visible());
}

TEST_F(WindowTest, ArrowsNeverMoveTheForecastCalendarBeforeItsLimit) {
  vcltest::Focus(*form->Edit3);
  vcltest::Press(*form, Key::Up);  // opens the closed calendar, moves nothing
  ASSERT_TRUE(form->MonthCalendar2->Visible());
  EXPECT_EQ(form->MonthCalendar2->Date(), Date());
  for (Key key : {Key::Up, Key::PageUp, Key::Left}) vcltest::Press(*form, key);
  EXPECT_EQ(form->MonthCalendar2->Date(), Date());
}

}  // namespace
}  // namespace selvora::testing

// The hover calendars: a move over any visible element is that element's and
// never reaches the form, so only bare background closes the calendars; a
// calendar reports every click once the click has selected its date.
#include "forecast.h"
#include "window_fixture.h"

namespace selvora::testing {
namespace {

// --- Hover routing ---------------------------------------------------------------

// A move over every visible element, both calendars open: none of them
// reaches FormMouseMove, and both calendars stay open.
TEST_F(WindowTest, MoveOverAnyVisibleElementNeverReachesTheForm) {
  MoveOnto(*form->Edit1);
  MoveOnto(*form->Edit3);
  ASSERT_TRUE(form->MonthCalendar1->Visible());
  ASSERT_TRUE(form->MonthCalendar2->Visible());
  int visited = 0;
  for (const TComponent* component : form->Components()) {
    const auto* element = dynamic_cast<const TControl*>(component);
    if (element == nullptr || !element->Visible()) continue;
    SCOPED_TRACE(element->Name());
    if (!form->MonthCalendar1->Visible() || !form->MonthCalendar2->Visible()) {  // after a failure
      MoveOnto(*form->Edit1);
      MoveOnto(*form->Edit3);
    }
    const int before = formMoves;
    MoveOnto(*element);
    ++visited;
    EXPECT_EQ(formMoves, before) << "the move reached FormMouseMove";
    EXPECT_TRUE(form->MonthCalendar1->Visible() && form->MonthCalendar2->Visible()) << "it closed a calendar";
  }
  EXPECT_EQ(formMoves, 0);
  EXPECT_EQ(visited, 53) << "all visible elements: 6 pictures, 42 labels, 3 fields, the button, 2 calendars less "
                            "the hidden counter";
  MoveTo(kBareMiddle);
  EXPECT_EQ(formMoves, 1) << "bare background reaches the form";
  EXPECT_FALSE(form->MonthCalendar1->Visible());
  EXPECT_FALSE(form->MonthCalendar2->Visible());
}

// Some platforms let a move over a disabled control through to its parent;
// the button is disabled during the whole reveal.
TEST_F(WindowTest, MoveOverTheDisabledButtonKeepsTheCalendarsOpen) {
  form->BitBtn1->SetEnabled(false);
  MoveOnto(*form->Edit1);
  MoveOnto(*form->Edit3);
  MoveOnto(*form->BitBtn1);
  EXPECT_EQ(formMoves, 0);
  EXPECT_TRUE(form->MonthCalendar1->Visible());
  EXPECT_TRUE(form->MonthCalendar2->Visible());
}

// One step of a pointer path: an element's middle, or a point.
struct Step {
  const char* element;  // nullptr: the point
  Point at;
};
Step On(const char* element) { return {element, {}}; }
Step At(Point p) { return {nullptr, p}; }

struct PathRow {
  const char* name;
  std::vector<Step> path;
  bool calendar1, calendar2;
};

// Points: Edit1's top edge under its open calendar, the gap between Label1
// and Edit1, a point inside the birth-date calendar, the hidden clock and
// counter (bare background while hidden).
constexpr Point kEdit1TopEdge{100, 597}, kAboveEdit1{100, 591}, kInCalendar1{100, 500};
constexpr Point kHiddenClock{646, 524}, kHiddenCounter{637, 499};

const PathRow kPaths[] = {
    {"OntoEdit1OpensTheBirthDateCalendar", {At(kBareMiddle), On("Edit1")}, true, false},
    {"OntoEdit3OpensTheForecastCalendar", {At(kBareMiddle), On("Edit3")}, false, true},
    {"UpFromEdit1IntoItsOpenCalendar",
     {On("Edit1"), At(kEdit1TopEdge), At(kAboveEdit1), At(kInCalendar1)},
     true,
     false},
    {"OntoACaptionLabel", {On("Edit1"), On("Label4")}, true, false},
    {"OntoAScoreLabel", {On("Edit1"), On("Label30")}, true, false},
    {"OntoAGroupPicture", {On("Edit1"), On("Image2")}, true, false},
    {"OntoTheFirstNameField", {On("Edit1"), On("Edit2")}, true, false},
    {"OntoTheButton", {On("Edit1"), On("BitBtn1")}, true, false},
    {"OntoTheVersion", {On("Edit3"), On("Label42")}, false, true},
    {"SidewaysOffEdit1OntoBareBackground", {On("Edit1"), At(kBareBesideEdit1)}, false, false},
    {"OntoEdit3WhileTheOtherIsOpen", {On("Edit1"), On("Edit3")}, true, true},
    {"FromOneOpenCalendarIntoTheOther", {On("Edit1"), On("Edit3"), At(kInCalendar1)}, true, true},
    {"BareBackgroundClosesBoth", {On("Edit1"), On("Edit3"), At(kBareMiddle)}, false, false},
    {"TheHiddenClockDoesNotHoldTheMove", {On("Edit1"), On("Edit3"), At(kHiddenClock)}, false, false},
    {"TheHiddenCounterDoesNotHoldTheMove", {On("Edit1"), On("Edit3"), At(kHiddenCounter)}, false, false},
    {"AHiddenCalendarDoesNotHoldTheMove", {On("Edit3"), At(kInCalendar1)}, false, false},
};

TEST_F(WindowTest, PointerPathsShowAndHideTheCalendars) {
  for (const PathRow& row : kPaths) {
    SCOPED_TRACE(row.name);
    MoveTo(kBareCorner);  // both closed
    ASSERT_FALSE(form->MonthCalendar1->Visible());
    ASSERT_FALSE(form->MonthCalendar2->Visible());
    for (const Step& step : row.path) {
      if (step.element == nullptr) {
        MoveTo(step.at);
      } else {
        const auto* element = dynamic_cast<const TControl*>(form->FindComponent(step.element));
        ASSERT_NE(element, nullptr) << step.element;
        MoveOnto(*element);
      }
    }
    EXPECT_EQ(form->MonthCalendar1->Visible(), row.calendar1);
    EXPECT_EQ(form->MonthCalendar2->Visible(), row.calendar2);
  }
}

// The open calendar lies in front of its field's top edge: a move there is the
// calendar's, a move lower on the field is the field's and shows the calendar
// again (every move, not only the first).
TEST_F(WindowTest, OpenCalendarLiesInFrontOfItsFieldsTopEdge) {
  int edit1Moves = 0;
  TMouseMoveEvent edit1Handler = form->Edit1->OnMouseMove;
  form->Edit1->OnMouseMove = [&](int x, int y) {
    ++edit1Moves;
    edit1Handler(x, y);
  };
  MoveTo({100, 610});
  EXPECT_EQ(edit1Moves, 1);
  ASSERT_TRUE(form->MonthCalendar1->Visible());
  MoveTo(kEdit1TopEdge);
  EXPECT_EQ(edit1Moves, 1) << "the calendar covers the field's top 5 pixels";
  form->MonthCalendar1->Hide();
  MoveTo({100, 606});
  EXPECT_EQ(edit1Moves, 2);
  EXPECT_TRUE(form->MonthCalendar1->Visible()) << "every move over the field shows the calendar";
  EXPECT_EQ(formMoves, 0);
}

// --- Calendar clicks -------------------------------------------------------------

// Every click in the birth-date calendar, its arrows included, runs the click
// handler once, with the new date already selected, and writes that date in
// the user's short date form.
TEST_F(WindowTest, BirthDateFromADayOrTheArrowsInTheShortDateForm) {
  std::vector<TDate> seen;
  TNotifyEvent handler = form->MonthCalendar1->OnClick;
  form->MonthCalendar1->OnClick = [&] {
    seen.push_back(form->MonthCalendar1->Date());
    handler();
  };
  MoveOnto(*form->Edit1);

  struct Row {
    const char* name;
    std::function<void()> click;
    TDate selected;
  };
  const Row rows[] = {
      {"DayOfTheShownMonth", [&] { vcltest::ClickDay(*form->MonthCalendar1, 31); }, {2012, 1, 31}},
      {"NextMonthToALeapFebruary",
       [&] { vcltest::ClickArrow(*form->MonthCalendar1, vcltest::Arrow::Next); },
       {2012, 2, 29}},
      {"PreviousMonthKeepsTheDay",
       [&] { vcltest::ClickArrow(*form->MonthCalendar1, vcltest::Arrow::Previous); },
       {2012, 1, 29}},
      {"PreviousYearsDecember",
       [&] { vcltest::ClickArrow(*form->MonthCalendar1, vcltest::Arrow::Previous); },
       {2011, 12, 29}},
      {"DayAgainReplacesTheText", [&] { vcltest::ClickDay(*form->MonthCalendar1, 3); }, {2011, 12, 3}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    seen.clear();
    row.click();
    ASSERT_EQ(seen.size(), 1u) << "one handler run per click";
    EXPECT_EQ(seen[0], row.selected) << "the handler sees the date the click selected";
    EXPECT_EQ(form->Edit1->Text(), DateToStr(row.selected));
    EXPECT_TRUE(form->MonthCalendar1->Visible()) << "clicking keeps it open";
  }
  EXPECT_EQ(formMoves, 0);
  EXPECT_NE(DateToStr({2012, 1, 31}), DateToStr({2012, 1, 29})) << "the short date form tells days apart";
  EXPECT_NE(DateToStr({2012, 1, 29}), DateToStr({2012, 2, 29})) << "and months";
  EXPECT_NE(DateToStr({2012, 1, 29}).find(u"29"), Text::npos);
}

TEST_F(WindowTest, AnyDateIsABirthDateTheFutureIncluded) {
  const TDate future = AddMonths(Date(), 36);
  form->MonthCalendar1->SetDate(future);
  MoveOnto(*form->Edit1);
  vcltest::ClickDay(*form->MonthCalendar1, 1);
  EXPECT_EQ(form->Edit1->Text(), DateToStr({future.year, future.month, 1}));
}

// The forecast calendar: every click, its arrows included, is a month pick
// with the date it selected; nothing before the start day can be selected.
TEST_F(WindowTest, ForecastMonthFromTheArrowsNeverBeforeToday) {
  const TDate today = Date();
  MoveOnto(*form->Edit3);
  int made = hive.made;

  vcltest::ClickArrow(*form->MonthCalendar2, vcltest::Arrow::Previous);
  EXPECT_EQ(form->MonthCalendar2->Date(), today) << "no earlier month";
  EXPECT_EQ(form->Edit3->Text(), MonthLabel({today.year, today.month, 1})) << "the click still picks the month";
  EXPECT_EQ(hive.made, ++made);

  vcltest::ClickArrow(*form->MonthCalendar2, vcltest::Arrow::Next);
  const TDate next = AddMonths(today, 1);
  EXPECT_EQ(form->MonthCalendar2->Date(), next);
  EXPECT_EQ(form->Edit3->Text(), MonthLabel({next.year, next.month, 1}));
  EXPECT_EQ(hive.made, ++made);

  vcltest::ClickArrow(*form->MonthCalendar2, vcltest::Arrow::Previous);
  EXPECT_GE(form->MonthCalendar2->Date(), today) << "back, but never before the start day";
  EXPECT_EQ(form->Edit3->Text(), MonthLabel({today.year, today.month, 1}));
  EXPECT_EQ(hive.made, ++made);
  EXPECT_TRUE(form->MonthCalendar2->Visible());
  EXPECT_EQ(formMoves, 0);
}

TEST_F(WindowTest, DayBeforeTheStartDayCannotBePicked) {
  const TDate today = Date();
  if (today.day == 1) GTEST_SKIP() << "no earlier day in this month; the arrow test covers the month before";
  MoveOnto(*form->Edit3);
  vcltest::ClickDay(*form->MonthCalendar2, 1);
  EXPECT_EQ(form->MonthCalendar2->Date(), today);
  EXPECT_EQ(form->Edit3->Text(), MonthLabel({today.year, today.month, 1}));
}

}  // namespace
}  // namespace selvora::testing

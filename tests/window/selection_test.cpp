// Where the focus goes when the element that has it goes away (a calendar
// closing, the button disabled by a reveal): on to the next element of the
// tab order, as a click gives it, so a field there shows no selection (only
// the user's own Tab selects its text).
#include <functional>

#include "window_fixture.h"

namespace selvora::testing {
namespace {

class StraySelection : public WindowTest {
 protected:
  // The field that has the focus, and that it shows no selection.
  void ExpectFocusWithoutSelection(TEdit* expected) {
    ASSERT_TRUE(expected->Focused()) << expected->Name() << " should have the focus";
    EXPECT_FALSE(expected->Text().empty()) << "a selection needs text to show";
    EXPECT_EQ(expected->SelLength(), 0) << expected->Name() << " shows its text selected";
  }
};

TEST_F(StraySelection, NoneAfterACalendarWithTheFocusCloses) {
  struct Row {
    const char* name;
    TEdit* field;
    TMonthCalendar* calendar;
    std::function<void()> pick;
    Point away;  // bare background the pointer leaves to, which closes the calendar
  };
  const Row rows[] = {
      {"BirthDateCalendar", form->Edit1, form->MonthCalendar1, [this] { vcltest::ClickDay(*form->MonthCalendar1, 12); },
       kBareBesideEdit1},
      {"ForecastCalendar", form->Edit3, form->MonthCalendar2,
       [this] { vcltest::ClickArrow(*form->MonthCalendar2, vcltest::Arrow::Next); }, kBareMiddle},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MoveOnto(*row.field);
    row.pick();
    // Whether a click leaves the focus in the calendar is the platform's;
    // here it has it.
    vcltest::Focus(*row.calendar);
    ASSERT_TRUE(row.calendar->Focused());
    MoveTo(row.away);
    ASSERT_FALSE(row.calendar->Visible());
    ExpectFocusWithoutSelection(row.field);
  }
}

TEST_F(StraySelection, NoneAfterARevealEnds) {
  form->MonthCalendar1Click();
  form->Edit2->SetText(u"Anna");
  form->MonthCalendar2Click();
  vcltest::Click(*form->BitBtn1);  // focus goes to the button, which the reveal disables
  ASSERT_TRUE(form->Timer1->Enabled());
  for (int tick = 0; tick < 10; ++tick) form->Timer1->Fire();
  ASSERT_FALSE(form->Timer1->Enabled());
  ExpectFocusWithoutSelection(form->Edit1);
}

}  // namespace
}  // namespace selvora::testing

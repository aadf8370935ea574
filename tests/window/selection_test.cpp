// Where the focus goes when the element that has it goes away (a calendar
// closing, the button disabled by a reveal): on to the next element of the
// tab order, as a click gives it, so a field there shows no selection (only
// the user's own Tab selects its text).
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

TEST_F(StraySelection, NoneAfterTheBirthDateCalendarCloses) {
  MoveOnto(*form->Edit1);
  vcltest::ClickDay(*form->MonthCalendar1, 12);
  ASSERT_FALSE(form->Edit1->Text().empty());
  // Whether a click leaves the focus in the calendar is the platform's; here
  // it has it.
  vcltest::Focus(*form->MonthCalendar1);
  ASSERT_TRUE(form->MonthCalendar1->Focused());
  MoveTo(kBareBesideEdit1);
  ASSERT_FALSE(form->MonthCalendar1->Visible());
  ExpectFocusWithoutSelection(form->Edit1);
}

TEST_F(StraySelection, NoneAfterTheForecastCalendarCloses) {
  MoveOnto(*form->Edit3);
  vcltest::ClickArrow(*form->MonthCalendar2, vcltest::Arrow::Next);
  vcltest::Focus(*form->MonthCalendar2);
  ASSERT_TRUE(form->MonthCalendar2->Focused());
  MoveTo(kBareMiddle);
  ASSERT_FALSE(form->MonthCalendar2->Visible());
  ExpectFocusWithoutSelection(form->Edit3);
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

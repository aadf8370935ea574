// A forecast through the real window: the inputs given with the mouse and
// the keyboard, the reveal driven tick by tick through the timer, the month
// pick, a stored forecast recalled, and the two ways the store can fail
// reaching the user as one error box.
#include <functional>
#include <stdexcept>

#include "forecast.h"
#include "window_fixture.h"

namespace selvora::testing {
namespace {

Text MonthLabelOf(TDate date) { return MonthLabel({date.year, date.month, date.day}); }

TEST_F(WindowTest, WholeForecastWithTheMouseTheTimerAndThePickAgain) {
  PickBirthDate();
  EXPECT_EQ(form->Edit1->Text(), DateToStr({2012, 1, 12}));
  TypeFirstName(u"Anna");
  PickNextMonth();
  EXPECT_EQ(form->Edit3->Text(), MonthLabelOf(AddMonths(Date(), 1)));
  const Text record = u"Anna" + form->Edit3->Text();

  MoveOnto(*form->BitBtn1);
  vcltest::Click(*form->BitBtn1);
  EXPECT_FALSE(form->BitBtn1->Enabled());
  EXPECT_TRUE(form->Timer1->Enabled());
  EXPECT_EQ(form->Label[40]->Caption(), u"1");
  // The disabled button hands its focus on; that must not open a calendar as
  // if the user had tabbed into its field.
  EXPECT_FALSE(form->MonthCalendar1->Visible());
  EXPECT_FALSE(form->MonthCalendar2->Visible());

  // Ticks 1 to 9 alternate the clock, beginning with the plain face; nothing
  // is drawn or saved before the tenth.
  for (int tick = 1; tick <= 9; ++tick) {
    SCOPED_TRACE("tick " + std::to_string(tick));
    form->Timer1->Fire();
    EXPECT_EQ(form->Image7->Visible(), tick % 2 == 1);
    EXPECT_EQ(form->Image8->Visible(), tick % 2 == 0);
    EXPECT_EQ(form->Label[40]->Caption(), DecimalText(tick + 1));
    EXPECT_TRUE(AllPlaceholders());
    EXPECT_TRUE(hive.values.empty());
  }
  form->Timer1->Fire();

  EXPECT_EQ(Scores(), kScriptedForecast);
  EXPECT_EQ(scores->reseeds, 1) << "reseeded once, for this draw";
  ASSERT_TRUE(hive.values.contains(record));
  EXPECT_EQ(hive.values[record].data, kScriptedForecast);
  EXPECT_EQ(hive.values.size(), 1u);
  EXPECT_FALSE(form->Timer1->Enabled());
  EXPECT_FALSE(form->BitBtn1->Enabled()) << "only the next month pick allows calculating again";
  EXPECT_EQ(form->Label[40]->Caption(), u"1");
  EXPECT_FALSE(form->Label[40]->Visible());
  EXPECT_FALSE(form->Image7->Visible());
  EXPECT_FALSE(form->Image8->Visible());
  EXPECT_TRUE(boxes.empty());

  // The same month again through the calendar: the stored digits, no new draw.
  scores->script = {8};
  MoveOnto(*form->Edit3);
  vcltest::ClickDay(*form->MonthCalendar2, form->MonthCalendar2->Date().day);
  EXPECT_EQ(u"Anna" + form->Edit3->Text(), record);
  EXPECT_EQ(Scores(), kScriptedForecast);
  EXPECT_FALSE(form->BitBtn1->Enabled());
  EXPECT_EQ(scores->reseeds, 1);
  EXPECT_TRUE(boxes.empty());
}

// Each missing input is answered by its own message, the first missing one
// only; nothing else changes.
// The controller names labels and the clock's two images by number; a
// number without an element is refused and changes nothing.
TEST_F(WindowTest, UnknownElementNumbersAreRefused) {
  struct Row {
    const char* name;
    std::function<void()> call;
  };
  const Row rows[] = {
      {"ShowImage 1", [this] { form->ShowImage(1); }},
      {"ShowImage 9", [this] { form->ShowImage(9); }},
      {"HideImage 0", [this] { form->HideImage(0); }},
      {"LabelCaption 0", [this] { form->LabelCaption(0); }},
      {"LabelCaption 43", [this] { form->LabelCaption(43); }},
      {"LabelCaption -1", [this] { form->LabelCaption(-1); }},
      {"SetLabelCaption 0", [this] { form->SetLabelCaption(0, u"x"); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_THROW(row.call(), std::out_of_range);
  }
  EXPECT_FALSE(form->Image7->Visible());
  EXPECT_FALSE(form->Image8->Visible());
  EXPECT_TRUE(AllPlaceholders());
  form->ShowImage(ClockArrowImage);
  EXPECT_TRUE(form->Image8->Visible()) << "the known numbers still reach their element";
  EXPECT_FALSE(form->Image7->Visible());
}

TEST_F(WindowTest, CalculateAsksForTheFirstMissingInput) {
  struct Row {
    const char* name;
    const char16_t *birthDate, *firstName, *month;
    const char16_t* message;
  };
  const Row rows[] = {
      {"NothingGiven", u"", u"", u"", u"Bitte Ihr Geburtsdatum eingeben"},
      {"NoBirthDate", u"", u"Anna", u"Mai - 2099", u"Bitte Ihr Geburtsdatum eingeben"},
      {"NoFirstName", u"1.1.2000", u"", u"Mai - 2099", u"Bitte Ihren Vorname eingeben"},
      {"NoMonth", u"1.1.2000", u"Anna", u"", u"Bitte Ihren Vorhersagemonat eingeben"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    form->Edit1->SetText(row.birthDate);
    form->Edit2->SetText(row.firstName);
    form->Edit3->SetText(row.month);
    boxes.clear();
    vcltest::Click(*form->BitBtn1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, row.message);
    EXPECT_EQ(boxes[0].kind, TMsgBoxKind::Information);
    EXPECT_TRUE(form->BitBtn1->Enabled());
    EXPECT_FALSE(form->Timer1->Enabled());
    EXPECT_EQ(form->Label[40]->Caption(), u"5");
  }
}

TEST_F(WindowTest, StoredForecastIsRecalledByTheMonthPick) {
  const Text stored = u"876543210012345678";
  hive.values[u"Anna" + MonthLabelOf(AddMonths(Date(), 1))] = {true, stored};
  TypeFirstName(u"Anna");
  PickNextMonth();
  EXPECT_EQ(Scores(), stored);
  EXPECT_FALSE(form->BitBtn1->Enabled());
  EXPECT_FALSE(form->Timer1->Enabled());
  EXPECT_EQ(scores->reseeds, 0) << "nothing drawn";
  EXPECT_TRUE(boxes.empty());
}

// A click that keeps the selected day still runs the month pick and asks the
// store again: what another copy of the program saved meanwhile shows up.
TEST_F(WindowTest, ClickOnTheSelectedDayReadsTheStoreAgain) {
  const TDate today = Date();
  TypeFirstName(u"Anna");
  MoveOnto(*form->Edit3);
  const int accessorsBefore = hive.made;
  vcltest::ClickDay(*form->MonthCalendar2, today.day);
  EXPECT_EQ(form->Edit3->Text(), MonthLabelOf(today));
  EXPECT_EQ(hive.made, accessorsBefore + 1) << "one load per click";
  EXPECT_TRUE(AllPlaceholders());
  EXPECT_TRUE(form->BitBtn1->Enabled());

  hive.values[u"Anna" + MonthLabelOf(today)] = {true, u"555555555555555555"};
  vcltest::ClickDay(*form->MonthCalendar2, today.day);
  EXPECT_EQ(hive.made, accessorsBefore + 2);
  EXPECT_EQ(form->MonthCalendar2->Date(), today);
  EXPECT_EQ(Scores(), u"555555555555555555");
  EXPECT_FALSE(form->BitBtn1->Enabled());
}

// A save the store refuses: one error box, however many ticks follow, with
// the name shown as typed; the reveal ends and the drawn scores stay.
TEST_F(WindowTest, FailedSaveEndsTheRevealWithOneErrorBox) {
  hive.writeFails = true;
  PickBirthDate();
  form->Edit2->SetText(u"<b>x</b>");
  PickNextMonth();
  const Text record = RecordNow();
  vcltest::Click(*form->BitBtn1);
  ASSERT_TRUE(form->Timer1->Enabled());
  for (int tick = 1; tick <= 12; ++tick) form->Timer1->Fire();

  ASSERT_EQ(boxes.size(), 1u) << "exactly one error box";
  EXPECT_EQ(boxes[0].kind, TMsgBoxKind::Error);
  EXPECT_EQ(boxes[0].text, u"Fehler beim Setzen der Daten für '" + record + u"'");
  EXPECT_FALSE(form->Timer1->Enabled());
  EXPECT_EQ(form->Label[40]->Caption(), u"1");
  EXPECT_FALSE(form->Image7->Visible());
  EXPECT_FALSE(form->Image8->Visible());
  EXPECT_EQ(Scores(), kScriptedForecast) << "the drawn scores stay";
  EXPECT_EQ(scores->reseeds, 1);
  EXPECT_TRUE(hive.values.empty());
}

// A value of the record's name that is not text: the pick shows the store's
// error and leaves the placeholders, with calculating allowed again.
TEST_F(WindowTest, LoadThatRaisesShowsItsErrorAndLeavesPlaceholders) {
  const Text record = u"Anna" + MonthLabelOf(AddMonths(Date(), 1));
  hive.values[record] = {false, u"\x01\x02"};
  TypeFirstName(u"Anna");
  // As after an earlier reveal: a score shown and the button disabled.
  form->Label[22]->SetCaption(u"7");
  form->BitBtn1->SetEnabled(false);

  PickNextMonth();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].kind, TMsgBoxKind::Error);
  EXPECT_EQ(boxes[0].text, u"Ungültiger Datentyp für '" + record + u"'");
  EXPECT_EQ(RecordNow(), record);
  EXPECT_TRUE(AllPlaceholders());
  EXPECT_TRUE(form->BitBtn1->Enabled());
  EXPECT_FALSE(form->Timer1->Enabled());
  EXPECT_EQ(hive.alive, 0) << "the accessor is released on the error path too";
}

}  // namespace
}  // namespace selvora::testing

/*
 * Builds the program's window anew for each test and drives it through simulated input. SetUp
 * installs the capturing hooks before the form exists, shows the form, checks the bare points and
 * only then starts counting mouse moves; TearDown destroys the form before it puts the hooks back.
 * The input helpers end on bare background, because the calendars open and close with the
 * pointer's position.
 */
#include "window_fixture.h"

#include <algorithm>
#include <utility>

#include "forecast.h"

namespace selvora::testing {

void WindowTest::SetUp() {
  previousBoxHook_ = TApplication::SetMessageBoxHook([this](const TMessageBoxCall& call) { boxes.push_back(call); });
  previousShellHook_ = SetShellOpenHook([this](TextView address) { opened.emplace_back(address); });

  // The form takes ownership of the scores; the raw pointer kept in `scores` is valid only as long
  // as the form lives.
  auto scripted = std::make_unique<ScriptedScores>();
  for (char16_t digit : kScriptedForecast) scripted->script.push_back(digit - u'0');
  scores = scripted.get();
  form = std::make_unique<TForm1>(TForm1::Services{[this] { return hive.MakeAccessor(); }, std::move(scripted)});
  ASSERT_TRUE(vcltest::ShowAndWait(*form)) << "the window never came up";

  for (const Point bare : {kBareCorner, kBareMiddle, kBareBesideEdit1}) {
    ASSERT_TRUE(ElementsAt(bare).empty()) << "(" << bare.x << ", " << bare.y << ") is not bare background";
  }
  // Every test starts with the pointer on bare background; from here on the
  // fixture counts the moves that reach the form's own handler.
  MoveTo(kBareCorner);
  // Wraps the handler already set instead of replacing it, so the form still reacts to moves.
  // Installed after the first MoveTo, which is therefore not counted.
  TMouseMoveEvent formHandler = form->OnMouseMove;
  form->OnMouseMove = [this, formHandler](int x, int y) {
    ++formMoves;
    if (formHandler) formHandler(x, y);
  };
}

void WindowTest::TearDown() {
  // The form goes first, while the hooks can still capture a box it shows on closing.
  form.reset();
  SetShellOpenHook(std::move(previousShellHook_));
  TApplication::SetMessageBoxHook(std::move(previousBoxHook_));
  for (const TMessageBoxCall& box : boxes) {
    EXPECT_EQ(box.title, Application->Title()) << "every box carries the application title";
  }
}

void WindowTest::MoveTo(Point p) { vcltest::MouseMove(*form, p.x, p.y); }

void WindowTest::MoveOnto(const TControl& element) {
  const TBounds b = element.BoundsRect();
  MoveTo({b.left + b.width / 2, b.top + b.height / 2});
}

Text WindowTest::Scores() const {
  Text joined;
  for (int label = FirstScoreLabel; label <= LastScoreLabel; ++label) joined += form->Label[label]->Caption();
  return joined;
}

bool WindowTest::AllPlaceholders() const {
  for (int label = FirstScoreLabel; label <= LastScoreLabel; ++label) {
    if (form->Label[label]->Caption() != kPlaceholder) return false;
  }
  return true;
}

std::vector<const TControl*> WindowTest::ElementsAt(Point p) const {
  std::vector<const TControl*> found;
  for (const TComponent* component : form->Components()) {
    const auto* control = dynamic_cast<const TControl*>(component);
    if (control == nullptr) continue;
    const TBounds b = control->BoundsRect();
    // Right and bottom edges are exclusive: left 10 and width 5 hold x from 10 to 14.
    if (p.x >= b.left && p.x < b.left + b.width && p.y >= b.top && p.y < b.top + b.height) found.push_back(control);
  }
  return found;
}

void WindowTest::PickBirthDate() {
  MoveOnto(*form->Edit1);
  vcltest::ClickDay(*form->MonthCalendar1, 12);
  MoveTo(kBareBesideEdit1);
}

void WindowTest::TypeFirstName(TextView firstName) {
  vcltest::Click(*form->Edit2);
  vcltest::Type(*form, firstName);
  MoveTo(kBareCorner);
}

void WindowTest::PickNextMonth() {
  MoveOnto(*form->Edit3);
  vcltest::ClickArrow(*form->MonthCalendar2, vcltest::Arrow::Next);
  MoveTo(kBareMiddle);
}

namespace {

// `month` runs from 1 to 12; it indexes the table directly.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

TDate AddMonths(TDate date, int months) {
  // Counts months from year 0. 31 January 2012 plus 1 gives 2012 * 12 + 0 + 1 = 24145, which is
  // year 2012, month 2; the day is then cut from 31 to 29.
  const int index = date.year * 12 + (date.month - 1) + months;
  TDate moved{index / 12, index % 12 + 1, 0};
  moved.day = std::min(date.day, DaysInMonth(moved.year, moved.month));
  return moved;
}

CalendarForm::CalendarForm(std::string name, TBounds bounds)
    : calendar(new TMonthCalendar(this, std::move(name), bounds, kDesignDate)) {
  SetClientSize(726, 658);
}

}  // namespace selvora::testing

// The hover calendars and the menu, driven like a user drives them: pointer
// moves and clicks go through the window, as the windowing system delivers
// them.
#include <QApplication>
#include <QMenu>
#include <QTableView>
#include <QToolButton>

#include "ProductInfo.h"
#include "QtText.h"
#include "Shell.h"
#include "forecast.h"
#include "gui_fixture.h"

namespace selvora::testing {
namespace {

// Sends pointer moves and clicks to the real widgets and checks which calendars open, what the
// date fields receive and what the menu does. The picker helpers turn a target into a point: Hover
// takes client coordinates, DayCell finds a day in the calendar's table, and ClickDay and
// ClickArrow click there. A calendar has to be shown by hovering over its field before its days or
// arrows are clicked. Message boxes and the browser call are caught by hooks, so the tests can
// look at them afterwards.
class PickerTest : public WindowTest {
 protected:
  // Moves the pointer, no button pressed, to a point of the client area.
  void Hover(QPoint clientPoint) {
    // The move goes to the native window rather than to a widget, so Qt itself finds the element
    // below and sends the enter and leave events; mapTo adds the offset of the client area within
    // the form.
    QTest::mouseMove(form->windowHandle(), form->Client()->mapTo(form.get(), clientPoint));
    QCoreApplication::processEvents();
  }

  static QPoint Center(const QWidget* element) { return element->geometry().center(); }

  // The cell of a day of the shown month in a calendar's day table.
  static QPoint DayCell(TMonthCalendar* calendar, int day, QWidget** table) {
    // visualRect answers in the viewport's coordinates, so the viewport rather than the view is
    // handed back as the click target.
    auto* view = calendar->findChild<QTableView*>();
    *table = view->viewport();
    const QAbstractItemModel* model = view->model();
    bool inMonth = false;
    // Row 0 holds the weekday names. The grid also shows days of the neighbouring months, so a
    // match counts only between the first 1 and the second: for 31 in January 2012, the 31 of
    // December shown ahead is passed over.
    for (int row = 1; row < model->rowCount(); ++row) {
      for (int col = 0; col < model->columnCount(); ++col) {
        const int shown = model->index(row, col).data().toInt();
        if (shown == 1) inMonth = !inMonth;  // the month's first day, or the next month's
        if (inMonth && shown == day) return view->visualRect(model->index(row, col)).center();
      }
    }
    ADD_FAILURE() << "day " << day << " not shown";
    return {};
  }

  void ClickDay(TMonthCalendar* calendar, int day) {
    QWidget* table = nullptr;
    const QPoint cell = DayCell(calendar, day, &table);
    Click(table, cell);
  }

  void ClickArrow(TMonthCalendar* calendar, const char* which) {
    Click(calendar->findChild<QToolButton*>(QString::fromLatin1(which)));
  }

  // Follows the default locale, so the expected text fits the date format of the machine the tests
  // run on.
  static QString Short(QDate date) { return QLocale().toString(date, QLocale::ShortFormat); }
};

// --- Hovering -----------------------------------------------------------------

struct PathCase {
  const char* name;
  std::vector<QPoint> path;  // client points, in order
  bool calendar1, calendar2;
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class PointerPaths : public PickerTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PointerPaths, ShowAndHideTheCalendars) {
  // Each move is processed before the next, so calendars open and close along the way; only the
  // state after the last point is compared.
  for (const QPoint& p : GetParam().path) Hover(p);
  EXPECT_EQ(form->MonthCalendar1->isVisible(), GetParam().calendar1);
  EXPECT_EQ(form->MonthCalendar2->isVisible(), GetParam().calendar2);
}

// Places: Edit1 (32,595 153x21), its calendar (24,446 191x154), Edit3
// (408,595), Label4 (168,32), Image2 (24,184), the button (597,558), and bare
// background between the fields.
const QPoint kEdit1{100, 605}, kEdit3{480, 605}, kInCalendar1{100, 500}, kCaption{175, 38};
// Edit1 ends at x = 32 + 153 = 185 and its calendar at 24 + 191 = 215, so 220 is just clear of
// both at the height of the field.
const QPoint kPicture{88, 248}, kButton{640, 580}, kBareLeft{220, 605}, kBareMiddle{300, 500};

// In these paths only bare background closes a calendar: on a caption, a picture, the button or
// the other field an open one stays open, which is why Edit1 followed by Edit3 leaves both
// showing.
INSTANTIATE_TEST_SUITE_P(
    Hover, PointerPaths,
    ::testing::Values(PathCase{"OntoEdit1", {kBareMiddle, kEdit1}, true, false},
                      PathCase{"UpIntoItsOpenCalendar", {kEdit1, {100, 590}, kInCalendar1}, true, false},
                      PathCase{"OntoACaptionLabel", {kEdit1, kCaption}, true, false},
                      PathCase{"OntoAGroupPicture", {kEdit1, kPicture}, true, false},
                      PathCase{"OntoTheButton", {kEdit1, kButton}, true, false},
                      PathCase{"SidewaysOntoBareBackground", {kEdit1, kBareLeft}, false, false},
                      PathCase{"OntoEdit3WhileTheOtherIsOpen", {kEdit1, kEdit3}, true, true},
                      PathCase{"BareBackgroundClosesBoth", {kEdit1, kEdit3, kBareMiddle}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PickerTest, ShownCalendarLiesInFrontOfItsCaptionAndFieldTop) {
  Hover(kEdit1);
  auto elementAt = [this](QPoint p) {
    // childAt gives the innermost widget, such as a calendar's table, so the loop climbs to the
    // direct child of the client area.
    QWidget* w = form->Client()->childAt(p);
    while (w != nullptr && w->parentWidget() != form->Client()) w = w->parentWidget();
    return w;
  };
  EXPECT_EQ(elementAt({40, 580}), form->MonthCalendar1) << "over Label1";
  // The calendar reaches down to 446 + 154 = 600 and Edit1 starts at 595, so 598 meets the
  // calendar and 602 the field.
  EXPECT_EQ(elementAt({40, 598}), form->MonthCalendar1) << "over the top 5 pixels of Edit1";
  EXPECT_EQ(elementAt({40, 602}), form->Edit1);
  EXPECT_EQ(elementAt({40, 455}), form->MonthCalendar1) << "over the bottom of Image3";
  EXPECT_EQ(elementAt({260, 580}), form->Label[2]) << "Edit2's caption stays free";
}

// --- Calendar clicks -----------------------------------------------------------

TEST_F(PickerTest, BirthDateFromADayOrTheArrowsInTheShortDateFormat) {
  Hover(kEdit1);
  ClickDay(form->MonthCalendar1, 31);
  EXPECT_EQ(form->Edit1->Text(), Short({2012, 1, 31}));
  ClickArrow(form->MonthCalendar1, "qt_calendar_nextmonth");
  EXPECT_EQ(form->Edit1->Text(), Short({2012, 2, 29})) << "the same day, or the last of a shorter month";
  ClickArrow(form->MonthCalendar1, "qt_calendar_prevmonth");
  // Back in January the day stays 29: the shortened day is the selected one now, and the 31 is not
  // remembered.
  EXPECT_EQ(form->Edit1->Text(), Short({2012, 1, 29}));
  EXPECT_TRUE(form->MonthCalendar1->isVisible()) << "clicking keeps it open";
}

TEST_F(PickerTest, AnyDateIsABirthDateTheFutureIncluded) {
  form->MonthCalendar1->SetDate(QDate::currentDate().addYears(3));
  Hover(kEdit1);
  ClickDay(form->MonthCalendar1, 1);
  const QDate future = QDate::currentDate().addYears(3);
  EXPECT_EQ(form->Edit1->Text(), Short({future.year(), future.month(), 1}));
}

TEST_F(PickerTest, ForecastMonthFromTheArrowsNeverBeforeToday) {
  const QDate today = QDate::currentDate();
  Hover(kEdit3);
  ClickArrow(form->MonthCalendar2, "qt_calendar_prevmonth");
  EXPECT_EQ(form->MonthCalendar2->Date(), today) << "no earlier month";
  EXPECT_EQ(form->Edit3->Text(), ToQString(MonthLabel({today.year(), today.month(), 1})));
  ClickArrow(form->MonthCalendar2, "qt_calendar_nextmonth");
  const QDate next = today.addMonths(1);
  EXPECT_EQ(form->MonthCalendar2->Date().month(), next.month());
  EXPECT_EQ(form->Edit3->Text(), ToQString(MonthLabel({next.year(), next.month(), 1})));
}

TEST_F(PickerTest, DayBeforeTheStartDayCannotBePicked) {
  const QDate today = QDate::currentDate();
  // On the first of a month day 1 is today, which may be picked, so there would be nothing to
  // refuse.
  if (today.day() == 1) GTEST_SKIP() << "no earlier day in this month";
  Hover(kEdit3);
  ClickDay(form->MonthCalendar2, 1);
  EXPECT_EQ(form->MonthCalendar2->Date(), today);
}

TEST_F(PickerTest, WholeForecastWithTheMouseAndThePickAgain) {
  Hover(kEdit1);
  ClickDay(form->MonthCalendar1, 12);
  Hover(kBareLeft);
  Click(form->Edit2);
  QTest::keyClicks(form->Edit2, "Anna");
  Hover(kEdit3);
  ClickArrow(form->MonthCalendar2, "qt_calendar_nextmonth");
  const QString month = form->Edit3->Text();
  Hover(kBareMiddle);
  EXPECT_FALSE(form->MonthCalendar2->isVisible());
  Hover(kButton);
  Click(form->BitBtn1);
  ASSERT_TRUE(form->Timer1->Enabled());
  // The disabled button and the hidden calendars hand their focus on; that
  // must not open a calendar as if the user had tabbed into its field.
  EXPECT_FALSE(form->MonthCalendar1->isVisible());
  EXPECT_FALSE(form->MonthCalendar2->isVisible());
  for (int tick = 0; tick < 10; ++tick) form->Timer1->Fire();
  EXPECT_EQ(Scores(), "012345678876543210");
  EXPECT_EQ(hive.Store().Load(u"Anna" + ToText(month)), u"012345678876543210");
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(form->MonthCalendar1->isVisible());
  EXPECT_FALSE(form->MonthCalendar2->isVisible());

  // The same month again, through the calendar: the stored digits, no new draw.
  scores->script = {8};
  Hover(kEdit3);
  // Clicks the day that is already selected, so the pick has to work without a change of date.
  ClickDay(form->MonthCalendar2, form->MonthCalendar2->Date().day());
  EXPECT_EQ(form->Edit3->Text(), month);
  EXPECT_EQ(Scores(), "012345678876543210");
  EXPECT_FALSE(form->BitBtn1->isEnabled());
}

// --- Menu -----------------------------------------------------------------------

class MenuTest : public WindowTest {
 protected:
  QList<QAction*> Menus() const { return form->MainMenu1->actions(); }
};

TEST_F(MenuTest, CaptionsOrderAndAccessKeys) {
  ASSERT_EQ(Menus().size(), 2);
  EXPECT_EQ(Menus()[0]->text(), "&Programm");
  EXPECT_EQ(Menus()[1]->text(), QString::fromUtf16(u"&Über"));
  const QList<QAction*> program = Menus()[0]->menu()->actions();
  const QList<QAction*> about = Menus()[1]->menu()->actions();
  ASSERT_EQ(program.size(), 1);
  ASSERT_EQ(about.size(), 2);
  EXPECT_EQ(program[0], form->Beenden1);
  EXPECT_EQ(about[0], form->Homepage2);
  EXPECT_EQ(about[1], form->Copyright1);
  EXPECT_EQ(form->Beenden1->text(), "&Beenden");
  EXPECT_EQ(form->Homepage2->text(), "&Homepage");
  EXPECT_EQ(form->Copyright1->text(), "&Copyright");
  // The access keys are the letters after & in the captions; none of the items has a shortcut that
  // works while the menu is closed.
  for (QAction* item : {program[0], about[0], about[1]}) EXPECT_TRUE(item->shortcut().isEmpty());
}

TEST_F(MenuTest, BeendenClosesTheWindowDuringARevealWithoutSaving) {
  form->Edit1->SetText("1.1.2000");
  form->Edit2->SetText("Anna");
  form->MonthCalendar2Click();
  form->BitBtn1Click();
  // Five of the ten ticks leave the reveal unfinished, so a save made too early would show up in
  // the store.
  for (int tick = 0; tick < 5; ++tick) form->Timer1->Fire();
  form->Beenden1->trigger();
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(QApplication::quitOnLastWindowClosed()) << "closing the main window ends the program";
  // The form is closed but not destroyed, as the fixture still owns it, so Edit3 can be read here.
  EXPECT_EQ(hive.Store().Load(u"Anna" + ToText(form->Edit3->Text())), u"");
  EXPECT_TRUE(boxes.empty()) << "nothing is asked";
}

TEST_F(MenuTest, HomepageGoesToTheBrowserWithoutAWord) {
  std::vector<QString> opened;
  const ShellOpenHook previous = SetShellOpenHook([&](const QString& address) { opened.push_back(address); });
  form->Homepage2->trigger();
  // Put back before the first ASSERT, which may leave the test early: the hook refers to the local
  // vector opened and must not outlive it.
  SetShellOpenHook(previous);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], product::kHomepage);
  EXPECT_TRUE(opened[0].startsWith("http"));
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(form->isVisible());
}

TEST_F(MenuTest, CopyrightIsOneLineWithYearAndAuthorInATitledBox) {
  form->Copyright1->trigger();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, product::kCopyright);
  EXPECT_FALSE(boxes[0].text.contains('\n'));
  EXPECT_TRUE(boxes[0].text.contains(QRegularExpression("\\b(19|20)\\d\\d\\b")));
  EXPECT_EQ(boxes[0].title, "Selvora");
  EXPECT_EQ(boxes[0].kind, TMsgBoxKind::Information);
}

}  // namespace
}  // namespace selvora::testing

// The main window: every element where the design puts it, the state after
// start, a whole forecast through the real window, titles and boxes.
#include <QApplication>
#include <fstream>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include "QtText.h"
#include "TRegistry.h"
#include "gui_fixture.h"

namespace selvora::testing {
namespace {

// Checks the form by driving its own widgets, click handlers and timer, then comparing what the
// user would see and what the hive holds. Two tables feed parameterised tests: element rows are
// looked up in the live form by object name, title rows go straight to
// TApplication::TitleFromExecutable. The other tests share the fixture's form, its hive and the
// list of message boxes collected in place of real ones. A forecast needs birth date, name and
// month before the button is clicked; the timer is then fired by hand until the reveal ends.
struct ElementCase {
  const char* name;
  const char* kind;
  QRect geometry;  // width/height 0: sized to its text, not checked
  const char16_t* text;  // nullptr: no text to check
  bool bold;
  bool visible;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ElementCase. Without it a failure would print the raw bytes of the row.
void PrintTo(const ElementCase& c, std::ostream* os) { *os << c.name; }

// WindowTest is already a fixture, so only the parameter interface is added; TestWithParam would
// bring in a second Test base. The leading :: matters, because inside selvora::testing a bare
// testing names the enclosing namespace.
class WindowElements : public WindowTest, public ::testing::WithParamInterface<ElementCase> {};

TEST_P(WindowElements, MatchTheDesign) {
  const ElementCase& c = GetParam();
  // The search goes through all descendants, so finding the element says nothing about its parent;
  // that is compared separately below.
  auto* element = form->findChild<QWidget*>(QString::fromLatin1(c.name));
  ASSERT_NE(element, nullptr);
  EXPECT_STREQ(element->metaObject()->className(), c.kind);
  EXPECT_EQ(element->parentWidget(), form->Client()) << "client coordinates";
  // pos() is relative to the parent, so the table's coordinates only mean client coordinates once
  // the parent check above holds.
  EXPECT_EQ(element->pos(), c.geometry.topLeft());
  // {24, 32, 128, 128} is checked for place and size, {168, 32, 0, 0} for its place alone, since a
  // label's width depends on its text and font.
  if (c.geometry.width() > 0) {
    EXPECT_EQ(element->size(), c.geometry.size());
  }
  if (auto* label = qobject_cast<QLabel*>(element)) {
    EXPECT_EQ(label->height(), 13);
    EXPECT_EQ(label->text(), QString::fromUtf16(c.text));
    // Qt's default, AutoText, would render a text that looks like HTML as markup.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->font().bold(), c.bold);
  }
  // Qt reports a child as visible only while its window is shown too, so the rows with true also
  // need the form to be on screen.
  EXPECT_EQ(element->isVisible(), c.visible);
}

// Placeholder of the score labels 22 to 39. These are 18 labels, one for each digit of a stored
// forecast such as 012345678876543210.
constexpr const char16_t* kQ = u"- ? -";

// Image7 and Image8 share one spot and start hidden; the reveal shows them in turn. The last
// argument makes each element name part of its test name, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Form1, WindowElements,
    ::testing::Values(
        ElementCase{"Image1", "TImage", {24, 32, 128, 128}, nullptr, false, true},
        ElementCase{"Image2", "TImage", {24, 184, 128, 128}, nullptr, false, true},
        ElementCase{"Image3", "TImage", {24, 336, 128, 128}, nullptr, false, true},
        ElementCase{"Image4", "TImage", {368, 32, 128, 128}, nullptr, false, true},
        ElementCase{"Image5", "TImage", {368, 184, 128, 128}, nullptr, false, true},
        ElementCase{"Image6", "TImage", {368, 336, 128, 128}, nullptr, false, true},
        ElementCase{"Image7", "TImage", {634, 512, 24, 24}, nullptr, false, false},
        ElementCase{"Image8", "TImage", {634, 512, 24, 24}, nullptr, false, false},
        ElementCase{"Label4", "TLabel", {168, 32, 0, 0}, u"Partnerschaft:", false, true},
        ElementCase{"Label5", "TLabel", {168, 51, 0, 0}, u"Liebe:", false, true},
        ElementCase{"Label6", "TLabel", {168, 70, 0, 0}, u"Glück:", false, true},
        ElementCase{"Label7", "TLabel", {168, 184, 0, 0}, u"Familie:", false, true},
        ElementCase{"Label8", "TLabel", {168, 203, 0, 0}, u"Kinder:", false, true},
        ElementCase{"Label20", "TLabel", {168, 222, 0, 0}, u"Partner:", false, true},
        ElementCase{"Label9", "TLabel", {168, 336, 0, 0}, u"Kollegen:", false, true},
        ElementCase{"Label14", "TLabel", {168, 355, 0, 0}, u"Kommunikation:", false, true},
        ElementCase{"Label17", "TLabel", {168, 374, 0, 0}, u"Freundschaft:", false, true},
        ElementCase{"Label13", "TLabel", {512, 32, 0, 0}, u"Vermögen:", false, true},
        ElementCase{"Label18", "TLabel", {512, 51, 0, 0}, u"Auto:", false, true},
        ElementCase{"Label10", "TLabel", {512, 184, 0, 0}, u"Beruf:", false, true},
        ElementCase{"Label11", "TLabel", {512, 203, 0, 0}, u"Karriere:", false, true},
        ElementCase{"Label12", "TLabel", {512, 222, 0, 0}, u"Verdienst:", false, true},
        ElementCase{"Label15", "TLabel", {512, 336, 0, 0}, u"Urlaub:", false, true},
        ElementCase{"Label16", "TLabel", {512, 355, 0, 0}, u"Spass:", false, true},
        ElementCase{"Label19", "TLabel", {512, 374, 0, 0}, u"Unterhaltung:", false, true},
        ElementCase{"Label21", "TLabel", {512, 393, 0, 0}, u"Party:", false, true},
        ElementCase{"Label22", "TLabel", {282, 32, 0, 0}, kQ, true, true},
        ElementCase{"Label23", "TLabel", {282, 51, 0, 0}, kQ, true, true},
        ElementCase{"Label24", "TLabel", {282, 70, 0, 0}, kQ, true, true},
        ElementCase{"Label25", "TLabel", {282, 184, 0, 0}, kQ, true, true},
        ElementCase{"Label26", "TLabel", {282, 203, 0, 0}, kQ, true, true},
        ElementCase{"Label27", "TLabel", {282, 222, 0, 0}, kQ, true, true},
        ElementCase{"Label28", "TLabel", {282, 336, 0, 0}, kQ, true, true},
        ElementCase{"Label29", "TLabel", {282, 355, 0, 0}, kQ, true, true},
        ElementCase{"Label30", "TLabel", {282, 374, 0, 0}, kQ, true, true},
        ElementCase{"Label31", "TLabel", {610, 32, 0, 0}, kQ, true, true},
        ElementCase{"Label32", "TLabel", {610, 51, 0, 0}, kQ, true, true},
        ElementCase{"Label33", "TLabel", {610, 184, 0, 0}, kQ, true, true},
        ElementCase{"Label34", "TLabel", {610, 203, 0, 0}, kQ, true, true},
        ElementCase{"Label35", "TLabel", {610, 222, 0, 0}, kQ, true, true},
        ElementCase{"Label36", "TLabel", {610, 336, 0, 0}, kQ, true, true},
        ElementCase{"Label37", "TLabel", {610, 355, 0, 0}, kQ, true, true},
        ElementCase{"Label38", "TLabel", {610, 374, 0, 0}, kQ, true, true},
        ElementCase{"Label39", "TLabel", {610, 393, 0, 0}, kQ, true, true},
        ElementCase{"Label41", "TLabel", {24, 8, 0, 0}, u"Stimmungsparameter: 1 = schlecht, 10 = bestens", false, true},
        ElementCase{"Label42", "TLabel", {677, 8, 0, 0}, u"v1.0", false, true},
        ElementCase{"Label1", "TLabel", {32, 576, 0, 0}, u"Ihr Geburtsdatum:", false, true},
        ElementCase{"Label2", "TLabel", {256, 576, 0, 0}, u"Ihr Vorname:", false, true},
        ElementCase{"Label3", "TLabel", {408, 576, 0, 0}, u"Vorhersage für Monat:", false, true},
        ElementCase{"Label40", "TLabel", {634, 493, 0, 0}, u"5", false, false},
        ElementCase{"BitBtn1", "TBitBtn", {597, 558, 102, 58}, nullptr, false, true},
        ElementCase{"MonthCalendar1", "TMonthCalendar", {24, 446, 191, 154}, nullptr, false, false},
        ElementCase{"Edit1", "TEdit", {32, 595, 153, 21}, nullptr, false, true},
        ElementCase{"Edit2", "TEdit", {256, 595, 121, 21}, nullptr, false, true},
        ElementCase{"MonthCalendar2", "TMonthCalendar", {400, 446, 191, 154}, nullptr, false, false},
        ElementCase{"Edit3", "TEdit", {408, 595, 161, 21}, nullptr, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, ClientAreaFontAndTitle) {
  EXPECT_EQ(form->Client()->size(), QSize(726, 658));
  EXPECT_TRUE(form->windowTitle().isEmpty());
  const QFont font = form->Client()->font();
  EXPECT_EQ(font.pixelSize(), 11);
  EXPECT_FALSE(font.bold());
  // QFontInfo tells which font was really matched, while QFont would only repeat the requested
  // family, even if another one had been substituted.
  EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Tahoma")) << "system Tahoma or the one from fonts-wine";
}

TEST_F(WindowTest, StartsReadyForInput) {
  EXPECT_TRUE(form->Edit1->isReadOnly());
  EXPECT_TRUE(form->Edit3->isReadOnly());
  EXPECT_FALSE(form->Edit2->isReadOnly());
  // Keys are sent to the two read-only fields as well; they must stay empty, because their values
  // come from the calendars.
  QTest::keyClicks(form->Edit1, "12.03.1990");
  QTest::keyClicks(form->Edit3, "Mai - 2030");
  QTest::keyClicks(form->Edit2, "Anna");
  EXPECT_EQ(form->Edit1->Text(), "");
  EXPECT_EQ(form->Edit3->Text(), "");
  EXPECT_EQ(form->Edit2->Text(), "Anna");

  // The caption keeps its CR LF pair, while the text Qt draws has a single LF.
  EXPECT_EQ(form->BitBtn1->Caption(), "Ihre Selvora\r\nberechnen");
  EXPECT_EQ(form->BitBtn1->text(), "Ihre Selvora\nberechnen") << "two lines on screen";
  EXPECT_TRUE(form->BitBtn1->isEnabled());

  EXPECT_EQ(form->MonthCalendar1->Date(), QDate(2012, 1, 10));
  EXPECT_EQ(form->MonthCalendar2->Date(), QDate::currentDate());
  // Today is the earliest month date, so a date set by a test has to lie ahead, as 2099 does.
  EXPECT_EQ(form->MonthCalendar2->minimumDate(), QDate::currentDate());

  EXPECT_FALSE(form->Timer1->Enabled());
  EXPECT_EQ(form->Timer1->Interval(), 1000);
  EXPECT_EQ(form->Label[40]->Caption(), "5");
}

TEST_F(WindowTest, WholeForecastThroughTheWindow) {
  form->MonthCalendar1->SetDate(QDate(1990, 3, 12));
  form->MonthCalendar1Click();
  QTest::keyClicks(form->Edit2, "Anna");
  form->MonthCalendar2->SetDate(QDate(2099, 3, 1));
  form->MonthCalendar2Click();
  EXPECT_EQ(form->Edit3->Text(), "März - 2099");

  Click(form->BitBtn1);
  EXPECT_FALSE(form->BitBtn1->isEnabled());
  EXPECT_TRUE(form->Timer1->Enabled());
  // Odd ticks show Image7, even ticks Image8. Firing by hand spares the wait for the one-second
  // interval.
  for (int tick = 1; tick <= 9; ++tick) {
    form->Timer1->Fire();
    EXPECT_EQ(form->Image7->isVisible(), tick % 2 == 1) << tick;
    EXPECT_EQ(form->Image8->isVisible(), tick % 2 == 0) << tick;
  }
  // The tenth tick ends the reveal: from here on the timer is off, both images are hidden and the
  // forecast is stored.
  form->Timer1->Fire();

  EXPECT_EQ(Scores(), "012345678876543210");
  // The record name is first name and month text joined without a separator: "Anna" + "März -
  // 2099".
  EXPECT_EQ(hive.Store().Load(u"AnnaMärz - 2099"), u"012345678876543210");
  EXPECT_FALSE(form->BitBtn1->isEnabled());
  EXPECT_FALSE(form->Timer1->Enabled());
  EXPECT_FALSE(form->Image7->isVisible());
  EXPECT_FALSE(form->Image8->isVisible());
  EXPECT_TRUE(boxes.empty());

  // Picking the month again shows what was stored.
  form->Label[22]->SetCaption("- ? -");
  // Label 22 was just overwritten, so its leading 0 can only return from the store. The button
  // stays disabled because this name and month already have a forecast.
  form->MonthCalendar2Click();
  EXPECT_EQ(Scores(), "012345678876543210");
  EXPECT_FALSE(form->BitBtn1->isEnabled());
}

TEST_F(WindowTest, MissingBirthDateIsAskedForInABoxWithTheTitle) {
  Click(form->BitBtn1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Bitte Ihr Geburtsdatum eingeben");
  // SELVORA.TESTS is cut at its first dot, then everything after the first letter is lowered.
  EXPECT_EQ(boxes[0].title, "Selvora") << "from SELVORA.TESTS";
  EXPECT_EQ(boxes[0].kind, TMsgBoxKind::Information);
  EXPECT_TRUE(form->BitBtn1->isEnabled());
}

TEST_F(WindowTest, FailedSaveShowsOneErrorBoxEndsTheRevealAndKeepsTheScores) {
  // A hive that cannot be written: a plain file blocks its folder.
  const TestHive blocked;
  // The temporary stream closes at the end of this statement, so the file exists before the form
  // uses the path. A file in place of a folder stops root too, which missing write rights would
  // not.
  std::ofstream(blocked.Folder() / "blocker") << "x";
  const auto file = blocked.Folder() / "blocker" / "hive.sqlite3";
  // The lambda holds its own copy of the path, so the form can open the registry whenever it needs
  // to.
  auto blockedForm = std::make_unique<TForm1>(
      TForm1::Services{[file] { return std::make_unique<TRegistry>(file); }, std::make_unique<ScriptedScores>()});
  blockedForm->Edit1->SetText("12.03.1990");
  blockedForm->Edit2->SetText("<b>x</b>");
  blockedForm->MonthCalendar2Click();
  blockedForm->BitBtn1Click();
  // The reveal takes ten ticks; the two extra ones would bring up a second box if the timer still
  // acted after the failure.
  for (int tick = 1; tick <= 12; ++tick) blockedForm->Timer1->Fire();

  ASSERT_EQ(boxes.size(), 1u) << "exactly one error box, however many ticks follow";
  EXPECT_EQ(boxes[0].kind, TMsgBoxKind::Error);
  // The month is read back from Edit3 because no date was set, so it depends on the day of the
  // run.
  EXPECT_EQ(boxes[0].text, QString::fromUtf16(u"Fehler beim Setzen der Daten für '<b>x</b>") +
                               blockedForm->Edit3->Text() + "'");
  EXPECT_FALSE(blockedForm->Timer1->Enabled());
  EXPECT_EQ(blockedForm->Label[40]->Caption(), "1");
  EXPECT_FALSE(blockedForm->Image7->isVisible());
  EXPECT_FALSE(blockedForm->Image8->isVisible());
  EXPECT_EQ(blockedForm->Label[22]->Caption(), "0") << "the drawn scores stay";
}

TEST_F(WindowTest, RealBoxesShowMarkupLiterally) {
  // Without the hook ShowMessage opens a real modal box.
  TApplication::SetMessageBoxHook(nullptr);
  QString shownText;
  Qt::TextFormat shownFormat = Qt::AutoText;
  QString shownTitle;
  // Must be queued before ShowMessage, which blocks until the box closes: the callback runs inside
  // the box's own event loop. Capturing by reference works because the locals outlive that call.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    shownText = box->text();
    shownFormat = box->textFormat();
    shownTitle = box->windowTitle();
    // Ends the modal loop; without it ShowMessage would not return and the test would hang.
    box->accept();
  });
  form->ShowMessage(u"<b>x</b><img src=x>");
  EXPECT_EQ(shownText, "<b>x</b><img src=x>");
  EXPECT_EQ(shownFormat, Qt::PlainText);
  EXPECT_EQ(shownTitle, "Selvora");
}

struct TitleCase {
  const char* name;
  const char* path;
  const char* title;
};
void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

// Needs no window, as TitleFromExecutable is static and works on the path alone.
class ApplicationTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ApplicationTitle, ComesFromTheExecutableName) {
  EXPECT_EQ(TApplication::TitleFromExecutable(QString::fromUtf8(GetParam().path)), QString::fromUtf8(GetParam().title));
}

// The folder is dropped, the name cut at its first dot, the first character kept and the rest
// lowered. "/opt/My.App.v2.exe" becomes "My.App.v2.exe", then "My"; "sELVORA" keeps its small s
// and gives "selvora"; ".hidden" has nothing before the dot and gives an empty title.
INSTANTIATE_TEST_SUITE_P(
    Names, ApplicationTitle,
    ::testing::Values(TitleCase{"PlainName", "/usr/bin/selvora", "selvora"},
                      TitleCase{"CapitalsThroughout", "C:/Programme/SELVORA.EXE", "Selvora"},
                      TitleCase{"CutAtTheFirstDot", "/opt/My.App.v2.exe", "My"},
                      TitleCase{"MixedCase", "./SelVora", "Selvora"},
                      TitleCase{"UmlautsLowered", "/x/ÜBERSICHT", "Übersicht"},
                      TitleCase{"FirstCharacterKept", "/x/sELVORA", "selvora"},
                      TitleCase{"DotFirst", "/x/.hidden", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace selvora::testing

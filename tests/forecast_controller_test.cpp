// The controller on a fake window: input checks, the ten-tick reveal, month
// picks, and what the user sees when the store fails.
#include <gtest/gtest.h>

#include <cmath>

#include "forecast_controller.h"
#include "support/fake_view.h"
#include "support/memory_registry.h"

namespace selvora {
namespace {

using testing::FakeView;
using testing::MemoryHive;
using testing::ScriptedScores;

// The digits the fixture's script below yields, in drawing order; a test that draws once expects
// exactly this text.
constexpr TextView kDrawn = u"012345678876543210";

// Drives the controller by calling its event handlers directly, with no window or real timer. The
// order of the members matters: the controller is built from the view, store and scores above it,
// and the store reaches the hive.
class ControllerTest : public ::testing::Test {
 protected:
  FakeView view;
  MemoryHive hive;
  ForecastStore store{[this] { return hive.MakeAccessor(); }};
  ScriptedScores scores;
  ForecastController controller{view, store, scores};

  ControllerTest() { scores.script = {0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 7, 6, 5, 4, 3, 2, 1, 0}; }

  // Leaves the form ready to calculate for March 2012. The name has to be set before the month
  // pick, because the pick fills edit3 and at once looks up a forecast under name plus month.
  void FillInputs(Text name = u"Anna") {
    view.edit1 = u"03.04.1990";
    view.edit2 = std::move(name);
    view.calendar2 = {2012, 3, 10};
    controller.MonthCalendar2Click();
  }
  // Calls the handler whether or not view.timer is on, so tests can also deliver ticks after the
  // reveal has ended.
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) controller.Timer1Timer();
  }
  void ExpectRevealEnded() {
    EXPECT_FALSE(view.timer);
    EXPECT_EQ(view.labels[CounterLabel], u"1");
    EXPECT_FALSE(view.image7);
    EXPECT_FALSE(view.image8);
  }
};

struct InputCase {
  const char* name;
  Text edit1, edit2, edit3;
  Text message;
};
// GoogleTest finds this by argument type and prints the case's name in place of the raw bytes of
// the struct.
void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class CalculateChecks : public ControllerTest, public ::testing::WithParamInterface<InputCase> {};

// The counter still reading 5 shows that no reveal began: a successful click sets it to 1.
TEST_P(CalculateChecks, FirstMissingFieldIsReportedAndNothingElseChanges) {
  const InputCase& c = GetParam();
  view.edit1 = c.edit1;
  view.edit2 = c.edit2;
  view.edit3 = c.edit3;
  controller.BitBtn1Click();
  EXPECT_EQ(view.messages, std::vector<Text>{c.message});
  EXPECT_TRUE(view.button);
  EXPECT_FALSE(view.timer);
  EXPECT_EQ(view.labels[CounterLabel], u"5");
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, CalculateChecks,
    ::testing::Values(InputCase{"AllEmptyAsksForTheBirthDateOnly", u"", u"", u"",
                                Text(ForecastController::kNoBirthDate)},
                      InputCase{"NoBirthDate", u"", u"Anna", u"Mai - 2013", Text(ForecastController::kNoBirthDate)},
                      InputCase{"NoFirstName", u"1.1.2000", u"", u"Mai - 2013", Text(ForecastController::kNoFirstName)},
                      InputCase{"NoMonth", u"1.1.2000", u"Anna", u"", Text(ForecastController::kNoMonth)}),
    [](const auto& info) { return info.param.name; });

// The checks ask only whether a field is empty: a single blank passes, even as the birth date.
TEST_F(ControllerTest, BlanksCountAsInput) {
  view.edit1 = u" ";
  view.edit2 = u" ";
  view.edit3 = u" ";
  controller.BitBtn1Click();
  EXPECT_TRUE(view.messages.empty());
  EXPECT_TRUE(view.timer);
}

TEST_F(ControllerTest, FullRevealAlternatesTheClockThenDrawsSavesAndEnds) {
  FillInputs();
  controller.BitBtn1Click();
  EXPECT_FALSE(view.button);
  EXPECT_TRUE(view.timer);
  EXPECT_EQ(view.labels[CounterLabel], u"1");

  for (int tick = 1; tick <= 9; ++tick) {
    view.imageLog.clear();
    controller.Timer1Timer();
    const bool plainClock = tick % 2 == 1;
    EXPECT_EQ(view.imageLog,
              (std::vector<std::string>{plainClock ? "hide 8" : "hide 7", plainClock ? "show 7" : "show 8"}))
        << "tick " << tick;
    EXPECT_EQ(view.labels[CounterLabel], DecimalText(tick + 1));
    EXPECT_TRUE(view.AllPlaceholders()) << "nothing drawn before the tenth tick";
    EXPECT_TRUE(hive.values.empty());
  }

  view.imageLog.clear();
  controller.Timer1Timer();
  EXPECT_EQ(view.Scores(), kDrawn);
  EXPECT_EQ(hive.values[u"AnnaMärz - 2012"].data, kDrawn);
  EXPECT_EQ(scores.reseeds, 1);
  EXPECT_EQ(view.imageLog, (std::vector<std::string>{"hide 7", "hide 8"}));
  ExpectRevealEnded();
  EXPECT_FALSE(view.button) << "calculate stays off until the next month pick";
  EXPECT_TRUE(view.messages.empty());
}

TEST_F(ControllerTest, EveryDrawReseeds) {
  FillInputs();
  controller.BitBtn1Click();
  Ticks(10);
  controller.MonthCalendar2Click();  // stored: button off
  view.calendar2 = {2012, 4, 1};
  controller.MonthCalendar2Click();
  controller.BitBtn1Click();
  Ticks(10);
  // One reseed for each finished reveal; the month picks in between add none.
  EXPECT_EQ(scores.reseeds, 2);
}

// The counter is matched as exact text: "5 " and "01" do nothing, although read as numbers they
// would be in range.
TEST_F(ControllerTest, CounterOutsideOneToTenDoesNothing) {
  for (const Text counter : {u"5 ", u"0", u"11", u"", u"01"}) {
    view.labels[CounterLabel] = counter;
    view.imageLog.clear();
    controller.Timer1Timer();
    EXPECT_EQ(view.labels[CounterLabel], counter);
    EXPECT_TRUE(view.imageLog.empty());
  }
}

TEST_F(ControllerTest, PickingTheSameMonthAgainShowsTheStoredDigits) {
  FillInputs();
  controller.BitBtn1Click();
  Ticks(10);
  // Nothing is drawn here, so the digits can only come from what the tenth tick saved.
  controller.MonthCalendar2Click();
  EXPECT_EQ(view.Scores(), kDrawn);
  EXPECT_FALSE(view.button);
  EXPECT_EQ(view.edit3, u"März - 2012");

  view.edit2 = u"Anna ";  // a trailing blank is another person
  controller.MonthCalendar2Click();
  EXPECT_TRUE(view.AllPlaceholders());
  EXPECT_TRUE(view.button);
}

TEST_F(ControllerTest, MonthPickWithoutStoredForecastClearsAndAllowsCalculate) {
  // Starts from a used form, with a digit in the first score label and the button off, so that the
  // pick's clearing and enabling can be seen.
  view.labels[22] = u"7";
  view.button = false;
  view.edit2 = u"";
  view.calendar2 = {2013, 1, 31};
  controller.MonthCalendar2Click();
  EXPECT_EQ(view.edit3, u"Jänner - 2013");
  EXPECT_TRUE(view.AllPlaceholders());
  EXPECT_TRUE(view.button);
  EXPECT_FALSE(view.timer) << "a month pick does not touch the timer";
  EXPECT_EQ(view.labels[CounterLabel], u"5");
  EXPECT_TRUE(view.imageLog.empty());
}

TEST_F(ControllerTest, StoredStringsLongerOrShorterThanEighteen) {
  // Twenty characters for eighteen labels: the first eighteen are shown and the final "99" is
  // dropped.
  hive.values[u"AnnaMärz - 2012"] = {true, u"87654321087654321099"};
  FillInputs();
  EXPECT_EQ(view.Scores(), u"876543210876543210");
  // Two characters fill labels 22 and 23 and the rest stay placeholders. Even so short a value
  // counts as stored, so calculate stays off.
  hive.values[u"AnnaMärz - 2012"] = {true, u"12"};
  controller.MonthCalendar2Click();
  EXPECT_EQ(view.labels[22], u"1");
  EXPECT_EQ(view.labels[23], u"2");
  EXPECT_EQ(view.labels[24], kPlaceholder);
  EXPECT_FALSE(view.button);
}

TEST_F(ControllerTest, MonthPickDuringRevealResetsLabelsAndTheTenthTickSavesUnderTheCurrentName) {
  FillInputs();
  controller.BitBtn1Click();
  Ticks(4);
  view.edit2 = u"Berta";
  view.calendar2 = {2012, 5, 1};
  controller.MonthCalendar2Click();
  EXPECT_TRUE(view.button);
  EXPECT_TRUE(view.timer) << "the reveal keeps running";
  EXPECT_EQ(view.labels[CounterLabel], u"5");
  // Four ticks took the counter from 1 to 5 and the pick left it there, so six more reach the
  // draw. The name and month are read at saving time, which is why Berta's May is stored and
  // Anna's March is not.
  Ticks(6);
  EXPECT_EQ(hive.values.count(u"AnnaMärz - 2012"), 0u);
  EXPECT_EQ(hive.values[u"BertaMai - 2012"].data, kDrawn);
  ExpectRevealEnded();
}

TEST_F(ControllerTest, CalculateDuringRevealRestartsTheCount) {
  FillInputs();
  controller.BitBtn1Click();
  Ticks(6);
  controller.MonthCalendar2Click();  // re-enables the button
  controller.BitBtn1Click();
  EXPECT_EQ(view.labels[CounterLabel], u"1");
  EXPECT_TRUE(view.timer);
  // The counter stood at 7 before the second click, so without the restart the fourth of these
  // ticks would already have saved.
  Ticks(9);
  EXPECT_TRUE(hive.values.empty());
  Ticks(1);
  EXPECT_EQ(hive.values.size(), 1u);
}

TEST_F(ControllerTest, NameWithAStoredForecastIsRedrawnAndReplaced) {
  hive.values[u"AnnaMärz - 2012"] = {true, u"888888888888888888"};
  // FillInputs is not used because it sets the name before the pick, which would find the stored
  // forecast and turn calculate off. With the name typed afterwards no lookup sees it, and the new
  // draw overwrites the old value.
  view.edit2 = u"";
  view.edit1 = u"1.1.2000";
  view.calendar2 = {2012, 3, 1};
  controller.MonthCalendar2Click();  // month first: nothing stored for the bare label
  view.edit2 = u"Anna";
  controller.BitBtn1Click();
  Ticks(10);
  EXPECT_EQ(hive.values[u"AnnaMärz - 2012"].data, kDrawn);
}

TEST_F(ControllerTest, FailedSaveEndsTheRevealOnceAndKeepsTheScores) {
  FillInputs();
  controller.BitBtn1Click();
  Ticks(9);
  // Set only after nine ticks, so that the failure hits the one write the tenth tick makes.
  hive.writeFails = true;
  try {
    controller.Timer1Timer();
    FAIL() << "the save error must reach the application's error box";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), u"Fehler beim Setzen der Daten für 'AnnaMärz - 2012'");
  }
  EXPECT_EQ(view.Scores(), kDrawn);
  ExpectRevealEnded();
  // The reveal was ended before the error got out, with the counter back at 1. Three late ticks
  // bring it only to 4, far from a second save attempt.
  EXPECT_NO_THROW(Ticks(3)) << "a late tick finds the counter at 1 and only moves the clock";
  EXPECT_EQ(hive.alive, 0);
}

// A load that raises: the error reaches the window's error box and the month
// pick ends after the lookup, placeholders shown, calculate allowed.
struct LoadErrorCase {
  const char* name;
  // Puts the hive into the failing state before the pick; a plain function pointer, so the lambdas
  // given here cannot capture.
  void (*arrange)(MemoryHive& hive);
  Text message;
};
void PrintTo(const LoadErrorCase& c, std::ostream* os) { *os << c.name; }

class LoadErrors : public ControllerTest, public ::testing::WithParamInterface<LoadErrorCase> {};

TEST_P(LoadErrors, LeavePlaceholdersAndCalculateAllowed) {
  GetParam().arrange(hive);
  view.edit2 = u"Anna";
  view.calendar2 = {2012, 3, 1};
  // Off beforehand, so finding it on afterwards proves that the pick enabled it although the
  // lookup threw.
  view.button = false;
  try {
    controller.MonthCalendar2Click();
    // ADD_FAILURE, unlike FAIL, does not leave the test, so the state checks after the try block
    // still run.
    ADD_FAILURE() << "the load error must reach the window";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), GetParam().message);
  }
  EXPECT_EQ(view.edit3, u"März - 2012");
  EXPECT_TRUE(view.AllPlaceholders());
  EXPECT_TRUE(view.button);
}

INSTANTIATE_TEST_SUITE_P(Store, LoadErrors,
                         ::testing::Values(LoadErrorCase{"ValueIsNotText",
                                                         [](MemoryHive& h) {
                                                           h.values[u"AnnaMärz - 2012"] = {false, u""};
                                                         },
                                                         u"Ungültiger Datentyp für 'AnnaMärz - 2012'"},
                                           // A stored forecast the busy store could not read: it must not show
                                           // as "nothing stored" (placeholders without an error).
                                           LoadErrorCase{"StoreBusy",
                                                         [](MemoryHive& h) {
                                                           h.values[u"AnnaMärz - 2012"] = {true, Text(kDrawn)};
                                                           h.readFails = true;
                                                         },
                                                         u"Fehler beim Lesen der Daten für 'AnnaMärz - 2012'"}),
                         [](const auto& info) { return info.param.name; });

// The program's own score source.
TEST(ClockSeededScores, AlwaysZeroToEightAndRoughlyUniform) {
  // A fixed run of clock readings, a nanosecond apart as fast reseeds are:
  // the result is the same at every run, so the test cannot fail by chance.
  std::uint64_t now = 1'355'270'400'000'000'000;  // 12.12.2012, in nanoseconds
  // Each reading advances the clock by one, so successive reseeds get different seeds.
  ClockSeededScores source([&] { return now++; });
  std::array<int, 9> counts{};
  constexpr int kDraws = 90000;
  for (int i = 0; i < kDraws; ++i) {
    if (i % kCategoryCount == 0) source.Reseed();
    const int score = source.Next();
    // ASSERT, not EXPECT: the score indexes `counts` below, so a value out of range has to stop
    // the test here.
    ASSERT_GE(score, 0);
    ASSERT_LE(score, 8);
    ++counts[static_cast<std::size_t>(score)];
  }
  // Chi-square with 8 degrees of freedom; 26.1 is the 0.1 % critical value.
  double chi2 = 0;
  // Each score is expected 90000 / 9 = 10000 times; a count of 10100 adds 100² / 10000 = 1 to the
  // sum.
  for (int c : counts) chi2 += std::pow(c - kDraws / 9.0, 2) / (kDraws / 9.0);
  EXPECT_LT(chi2, 26.1);
}

TEST(ClockSeededScores, SeedComesFromTheClockAtEveryReseed) {
  std::uint64_t now = 1'000'000'007;
  // Reads `now` by reference without advancing it, so the clock stands still until the test moves
  // it.
  ClockSeededScores source([&] { return now; });
  auto draw = [&] {
    source.Reseed();
    Text s;
    for (int i = 0; i < kCategoryCount; ++i) s += ScoreDigit(source.Next());
    return s;
  };
  const Text first = draw();
  EXPECT_EQ(draw(), first) << "same clock reading, same forecast";
  now += 1;
  EXPECT_NE(draw(), first) << "a nanosecond later, another forecast";
}

}  // namespace
}  // namespace selvora

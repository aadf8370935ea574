// The in-memory backend's own means: timers run on the tests' clock, the
// screen is what a test makes it, a box with no hook is recorded.
#include <gtest/gtest.h>

#include "Controls.h"
#include "Forms.h"
#include "Menus.h"
#include "NullBackend.h"

namespace {

struct Ticks : TForm {
  Ticks() : timer(new TTimer(this, "Timer1", 1000)) {
    timer->OnTimer = [this] { ++count; };
  }
  TTimer* timer;
  int count = 0;
};

TEST(NullClock, TimersFireAsTheClockPassesTheirInterval) {
  Ticks form;
  vclnull::AdvanceClock(5000);
  EXPECT_EQ(form.count, 0) << "a disabled timer never fires";
  form.timer->SetEnabled(true);
  vclnull::AdvanceClock(999);
  EXPECT_EQ(form.count, 0);
  vclnull::AdvanceClock(1);
  EXPECT_EQ(form.count, 1);
  vclnull::AdvanceClock(3500);
  EXPECT_EQ(form.count, 4);
  form.timer->SetEnabled(true);  // already running: the rhythm is kept
  vclnull::AdvanceClock(500);
  EXPECT_EQ(form.count, 5);
  form.timer->SetEnabled(false);
  vclnull::AdvanceClock(10000);
  EXPECT_EQ(form.count, 5);
}

TEST(NullClock, AHandlerThatStopsItsTimerGetsNoFurtherTick) {
  Ticks form;
  form.timer->OnTimer = [&form] {
    ++form.count;
    form.timer->SetEnabled(false);
  };
  form.timer->SetEnabled(true);
  vclnull::AdvanceClock(10000);
  EXPECT_EQ(form.count, 1);
}

struct ScreenRow {
  const char* name;
  TBounds screen;
  TBounds frame;  // where the window with its menu bar appears
};

class NullScreen : public ::testing::TestWithParam<ScreenRow> {};

// The design's window (726 x 658 below a menu bar) shown the first time.
TEST_P(NullScreen, FirstShowKeepsTheWindowsTopOnTheScreen) {
  vclnull::SetScreen(GetParam().screen);
  TForm form;
  auto* menu = new TMainMenu(&form, "MainMenu1");
  menu->AddMenu("Programm1", u"Programm", {new TMenuItem(&form, "Beenden1", u"Beenden")});
  form.SetMenu(menu);
  form.SetClientSize(726, 658);
  form.Show();
  const TBounds frame = form.Impl().frame;
  EXPECT_EQ(frame.left, GetParam().frame.left);
  EXPECT_EQ(frame.top, GetParam().frame.top);
  EXPECT_EQ(frame.width, GetParam().frame.width);
  EXPECT_EQ(frame.height, GetParam().frame.height);
  form.Impl().frame.left = 5;  // the user moved it
  form.Show();
  EXPECT_EQ(form.Impl().frame.left, 5) << "only the first show places the window";
}

INSTANTIATE_TEST_SUITE_P(Screens, NullScreen,
                         ::testing::Values(ScreenRow{"Large", {0, 0, 1280, 1024}, {277, 173, 726, 678}},
                                           ScreenRow{"EightHundredBySixHundred", {0, 0, 800, 600}, {37, 0, 726, 678}},
                                           ScreenRow{"SmallerBothWays", {0, 30, 640, 450}, {0, 30, 726, 678}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NullBoxes, ABoxWithoutAHookIsRecordedWithTheApplicationTitle) {
  Application->MessageBox(u"<b>Hallo</b> & Tschüss", TMsgBoxKind::Error);
  ASSERT_EQ(vclnull::ShownBoxes().size(), 1u);
  EXPECT_EQ(vclnull::ShownBoxes()[0].title, Application->Title());
  EXPECT_EQ(vclnull::ShownBoxes()[0].text, u"<b>Hallo</b> & Tschüss");
  EXPECT_EQ(vclnull::ShownBoxes()[0].kind, TMsgBoxKind::Error);
}

}  // namespace

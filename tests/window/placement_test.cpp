// Where the window appears the first time: centred on the screen's available
// area where its whole frame fits, its top-left corner on the area where it
// does not, so the menu bar and the legend can always be reached.
#include <ostream>

#include "window_fixture.h"

static void PrintTo(const TBounds& b, std::ostream* os) {
  *os << "(" << b.left << ", " << b.top << ") " << b.width << " x " << b.height;
}

namespace selvora::testing {
namespace {

struct PlaceRow {
  const char* name;
  TBounds frame, area;
  int left, top;  // where the frame's top-left corner goes
};

class FirstPlace : public ::testing::TestWithParam<PlaceRow> {};

TEST_P(FirstPlace, KeepsTheFrameOnTheAvailableArea) {
  const PlaceRow& row = GetParam();
  const TBounds place = TForm::FirstPlace(row.frame, row.area);
  EXPECT_EQ(place.left, row.left);
  EXPECT_EQ(place.top, row.top);
  EXPECT_EQ(place.width, row.frame.width) << "placing never resizes";
  EXPECT_EQ(place.height, row.frame.height);
}

// The window's frame at 96 dpi is about 742 x 720 with a title bar; at
// QT_SCALE_FACTOR=1.75 a 1920 x 1080 screen is 1097 x 617 of Qt's units.
INSTANTIATE_TEST_SUITE_P(
    Frames, FirstPlace,
    ::testing::Values(PlaceRow{"FitsBothWays", {0, 0, 742, 720}, {0, 0, 1280, 1024}, 269, 152},
                      PlaceRow{"FitsBesideAPanelOnTheLeft", {0, 0, 742, 720}, {64, 0, 1216, 1024}, 301, 152},
                      PlaceRow{"TallerThanAnEightHundredBySixHundredScreen", {0, 0, 742, 720}, {0, 0, 800, 600}, 29, 0},
                      PlaceRow{"TallerThanAScaledFullHdScreen", {0, 0, 742, 720}, {0, 0, 1097, 617}, 177, 0},
                      PlaceRow{"BelowATopPanel", {0, 0, 742, 720}, {0, 27, 800, 573}, 29, 27},
                      PlaceRow{"WiderAndTallerThanTheArea", {0, 0, 742, 720}, {10, 20, 640, 480}, 10, 20},
                      PlaceRow{"ExactlyTheArea", {0, 0, 800, 600}, {0, 0, 800, 600}, 0, 0},
                      PlaceRow{"ASecondScreenToTheRight", {0, 0, 742, 720}, {1280, 0, 1920, 1080}, 1869, 180}),
    [](const auto& info) { return std::string(info.param.name); });

// The real window on whatever screen the backend has: its frame where the
// rule puts it, never above or left of the available area.
TEST_F(WindowTest, FirstShowPutsTheFrameWhereTheRuleSays) {
  const TBounds frame = vcltest::Frame(*form), area = vcltest::ScreenArea(*form);
  ASSERT_GT(area.width, 0);
  const TBounds place = TForm::FirstPlace(frame, area);
  EXPECT_EQ(frame.left, place.left) << ::testing::PrintToString(frame) << " on " << ::testing::PrintToString(area);
  EXPECT_EQ(frame.top, place.top) << ::testing::PrintToString(frame) << " on " << ::testing::PrintToString(area);
  EXPECT_GE(frame.left, area.left);
  EXPECT_GE(frame.top, area.top) << "the menu bar is on the screen";
}

}  // namespace
}  // namespace selvora::testing

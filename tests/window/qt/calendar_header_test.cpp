// The month calendar's header in the window's design size (191 x 154, the
// window font) under locales with long day and month names: every day name
// fits its column uncut, and the month button's menu arrow keeps clear of the
// month's name for all twelve months.
#include <gtest/gtest.h>

#include <QImage>
#include <QLocale>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTextLayout>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "QtBackend.h"
#include "window_fixture.h"

namespace {

using selvora::testing::CalendarForm;

// Columns of an image that hold ink (anything clearly apart from the colour
// of its top left corner, the button's face), as runs [first, last].
std::vector<std::pair<int, int>> InkRuns(const QImage& image) {
  const QRgb face = image.pixel(0, 0);
  const auto inked = [face](QRgb p) {
    return std::max({std::abs(qRed(p) - qRed(face)), std::abs(qGreen(p) - qGreen(face)),
                     std::abs(qBlue(p) - qBlue(face)), std::abs(qAlpha(p) - qAlpha(face))}) > 8;
  };
  std::vector<std::pair<int, int>> runs;
  for (int x = 0; x < image.width(); ++x) {
    bool ink = false;
    for (int y = 0; y < image.height() && !ink; ++y) ink = inked(image.pixel(x, y));
    if (!ink) continue;
    if (!runs.empty() && runs.back().second == x - 1) {
      runs.back().second = x;
    } else {
      runs.emplace_back(x, x);
    }
  }
  return runs;
}

class CalendarHeader : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale(QString::fromLatin1(GetParam())));
    // At the birth-date calendar's place.
    form = std::make_unique<CalendarForm>("MonthCalendar1", TBounds{24, 446, 191, 154});
    form->Show();
    form->calendar->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(vclqt::Window(*form)));
    view = vclqt::BuiltCalendar(*form->calendar);
  }
  void TearDown() override {
    form.reset();
    QLocale::setDefault(QLocale(QLocale::C));
  }

  std::unique_ptr<CalendarForm> form;
  vclqt::CalendarWidget* view = nullptr;
};

TEST_P(CalendarHeader, EveryDayNameFitsItsColumn) {
  auto* days = view->findChild<QTableView*>();
  ASSERT_NE(days, nullptr);
  const QAbstractItemModel* model = days->model();
  // The day table's delegate draws a cell's text with this margin each side
  // and cuts what is wider.
  const int margin = days->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, days) + 1;
  ASSERT_EQ(model->columnCount(), 7);
  for (int c = 0; c < 7; ++c) {
    const QString name = model->index(0, c).data().toString();
    EXPECT_FALSE(name.isEmpty()) << "column " << c;
    // Laid out as the delegate lays it out, to the fraction of a pixel.
    QTextLayout layout(name, days->font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1000);
    layout.endLayout();
    EXPECT_LE(line.naturalTextWidth(), days->columnWidth(c) - 2 * margin)
        << "\"" << name.toStdString() << "\" is cut in a column of " << days->columnWidth(c) << " px";
  }
}

TEST_P(CalendarHeader, MonthArrowKeepsClearOfEveryMonthName) {
  auto* month = view->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
  auto* year = view->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
  auto* next = view->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth"));
  ASSERT_TRUE(month != nullptr && year != nullptr && next != nullptr);
  const int arrowWidth = month->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, month) - 6;
  for (int m = 1; m <= 12; ++m) {
    form->calendar->SetDate({2030, m, 1});
    QCoreApplication::processEvents();
    const std::string name = month->text().toStdString();
    // Never squeezed below its own size, and clear of the year and the arrow.
    EXPECT_GE(month->width(), month->sizeHint().width()) << name;
    EXPECT_LT(month->geometry().right(), year->geometry().left()) << name;
    EXPECT_LT(year->geometry().right(), next->geometry().left()) << name;
    // On the button's own face: the rightmost ink is the menu arrow alone,
    // with at least two clear columns between it and the name.
    const QImage face = month->grab().toImage();
    const auto runs = InkRuns(face);
    ASSERT_GE(runs.size(), 2u) << name;
    const auto arrow = runs.back(), text = runs[runs.size() - 2];
    EXPECT_LE(arrow.second - arrow.first + 1, arrowWidth + 2) << name << ": the arrow runs into the name";
    EXPECT_GE(arrow.first - text.second - 1, 2) << name << ": the arrow touches the name";
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, CalendarHeader,
                         ::testing::Values("de_DE", "en_US", "fr_FR", "pl_PL", "fi_FI", "ru_RU", "pt_BR"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace

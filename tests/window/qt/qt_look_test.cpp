// What the Qt widgets make of the design: the window font everywhere (the
// calendars' inner widgets included), the forecast calendar's greyed days
// and today's mark, real boxes that show text literally, and the artwork:
// pictures, the style's own icons and the window icon, at every scale.
#include <QCalendarWidget>
#include <QFontInfo>
#include <QMessageBox>
#include <QTextCharFormat>
#include <QStyle>
#include <QTimer>
#include <string>

#include "QtBackend.h"
#include "window_fixture.h"

namespace selvora::testing {
namespace {

// Anything other than the top-left pixel counts as drawn.
bool Drawn(const QImage& image) {
  // Compares each pixel with the one at (0, 0) and stops at the first that differs. An image
  // filled with one colour counts as not drawn, and so does an empty one, because the loops never
  // run.
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != image.pixel(0, 0)) return true;
    }
  }
  return false;
}

TEST_F(WindowTest, WindowFontIsTahomaElevenPixelsInEveryElement) {
  const QFont font = vclqt::Client(*form)->font();
  EXPECT_EQ(font.pixelSize(), 11);
  EXPECT_FALSE(font.bold());
  EXPECT_EQ(QFontInfo(font).family().toStdString(), "Tahoma") << "system Tahoma or the one from fonts-wine";
  EXPECT_TRUE(vclqt::Widget(*form->Label[22])->font().bold()) << "score labels are bold";
  EXPECT_FALSE(vclqt::Widget(*form->Label[4])->font().bold());
  for (TMonthCalendar* calendar : {form->MonthCalendar1, form->MonthCalendar2}) {
    for (const QWidget* inner : vclqt::BuiltCalendar(*calendar)->findChildren<QWidget*>()) {
      EXPECT_EQ(inner->font().family(), font.family()) << inner->objectName().toStdString();
      EXPECT_EQ(inner->font().pixelSize(), 11) << inner->objectName().toStdString();
    }
  }
  // One font for the whole program: the application's is the window's, so
  // the menu bar and the fields, made with it, never lay out text in another.
  const struct {
    const char* what;
    QFont font;
  } kOthers[] = {
      {"application", QApplication::font()},
      {"menu bar", vclqt::Window(*form)->menuBar()->font()},
      {"field", vclqt::Widget(*form->Edit2)->font()},
  };
  for (const auto& other : kOthers) {
    EXPECT_EQ(QFontInfo(other.font).family().toStdString(), QFontInfo(font).family().toStdString()) << other.what;
    EXPECT_EQ(other.font.pixelSize(), 11) << other.what;
  }
}

// The menu bar is as high as the Windows one, so the client area starts
// 19 units below the window's top on both and, at scale 1.5, is drawn at
// the same half-pixel phase as ever.
TEST_F(WindowTest, MenuBarIsAsHighAsOnWindows) {
  form->Show();
  const QWidget* bar = vclqt::Window(*form)->menuBar();
  EXPECT_EQ(bar->height(), 19);
  EXPECT_EQ(vclqt::Client(*form)->mapTo(vclqt::Window(*form), QPoint(0, 0)).y(), 19);
}

TEST_F(WindowTest, ForecastCalendarGreysTheDaysBeforeTheStartAndMarksToday) {
  QCalendarWidget* calendar = vclqt::BuiltCalendar(*form->MonthCalendar2);
  const QDate today = QDate::currentDate();
  const QColor greyed = calendar->palette().color(QPalette::Disabled, QPalette::Text);
  // Forty-two days are six full weeks, as many as one page of QCalendarWidget holds.
  for (int back = 1; back <= 42; ++back) {
    EXPECT_EQ(calendar->dateTextFormat(today.addDays(-back)).foreground().color(), greyed) << back << " days back";
  }
  EXPECT_NE(calendar->dateTextFormat(today).foreground().color(), greyed);
  EXPECT_EQ(calendar->dateTextFormat(today).fontWeight(), QFont::Bold) << "today is marked";
  EXPECT_EQ(vclqt::BuiltCalendar(*form->MonthCalendar1)->dateTextFormat(today).fontWeight(), QFont::Bold);
}

TEST_F(WindowTest, RealBoxesShowMarkupLiterallyUnderTheApplicationTitle) {
  // Takes away the capturing hook that SetUp installed, so that a real QMessageBox opens.
  TApplication::SetMessageBoxHook(nullptr);
  QString shownText, shownTitle;
  // Starts as AutoText, under which Qt may render tags, so PlainText can only have come from the
  // box.
  Qt::TextFormat shownFormat = Qt::AutoText;
  // ShowMessage blocks in the box's own event loop. The zero timer, queued beforehand, fires
  // inside that loop, copies what the box shows and accepts it, which lets ShowMessage return.
  // Queued after the call, it would never get to run while the box is open.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    shownText = box->text();
    shownFormat = box->textFormat();
    shownTitle = box->windowTitle();
    box->accept();
  });
  form->ShowMessage(u"<b>x</b><img src=x> & co");
  EXPECT_EQ(shownText.toStdString(), "<b>x</b><img src=x> & co");
  EXPECT_EQ(shownFormat, Qt::PlainText);
  EXPECT_EQ(ToText(shownTitle), Application->Title());
}

TEST_F(WindowTest, PicturesAreDrawnFromTheArtworkByName) {
  for (const TImage* image : {form->Image1, form->Image6, form->Image7, form->Image8}) {
    // grab() renders the widget into a pixmap, so the check covers what is painted and not just
    // which picture is set.
    EXPECT_TRUE(Drawn(vclqt::Widget(*image)->grab().toImage()))
        << image->Name() << " (" << image->Picture() << ") draws nothing";
  }
}

TEST_F(WindowTest, StyleIconsAndWindowIconAreDrawnAtEveryScale) {
  const QStyle* style = QApplication::style();
  const struct {
    const char* name;
    QIcon icon;
  } icons[] = {
      {"month back", style->standardIcon(QStyle::SP_ArrowLeft)},
      {"month on", style->standardIcon(QStyle::SP_ArrowRight)},
      {"menu bar overflow", style->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)},
      {"window", QApplication::windowIcon()},
  };
  for (const auto& [name, icon] : icons) {
    for (const double scale : {1.0, 1.5, 2.0}) {
      const QPixmap pixmap = icon.pixmap(QSize(16, 16), scale);
      // The pixmap's size is in device pixels: 16 at scale 1.5 must give 24, at 2.0 it must give
      // 32.
      const int pixels = static_cast<int>(16 * scale);
      EXPECT_EQ(pixmap.size(), QSize(pixels, pixels)) << name << " at " << scale;
      EXPECT_TRUE(Drawn(pixmap.toImage())) << name << " at " << scale << " draws nothing";
    }
  }
  // The window icon is also asked for at larger sizes, here without a scale factor.
  for (const int size : {32, 48, 64}) {
    EXPECT_TRUE(Drawn(QApplication::windowIcon().pixmap(size).toImage())) << "window icon at " << size;
  }
}

}  // namespace
}  // namespace selvora::testing

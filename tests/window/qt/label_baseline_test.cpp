// Where a label's text sits in its 13-pixel row. Windows draws a label's
// text with its baseline the font's Windows ascent (OS/2 usWinAscent, scaled
// to the font's pixel size) below the row's top: 11 pixels for Tahoma at 11
// pixels. The window's labels must put it there too, within a pixel.
#include <QRawFont>
#include <QtEndian>

#include "QtBackend.h"
#include "window_fixture.h"

namespace selvora::testing {
namespace {

// The font's Windows ascent in pixels, read from its OS/2 table.
int WindowsAscent(const QFont& font) {
  const QRawFont raw = QRawFont::fromFont(font);
  const QByteArray os2 = raw.fontTable("OS/2");
  if (!raw.isValid() || os2.size() < 76) return -1;
  return qRound(qFromBigEndian<quint16>(os2.constData() + 74) * raw.pixelSize() / raw.unitsPerEm());
}

// One below the lowest row that holds dark ink: the baseline, for text
// without descenders.
int Baseline(QWidget* label) {
  const QImage image = label->grab().toImage();
  int lowest = -1;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qAlpha(p) > 128 && qGray(p) < 128) lowest = y;
    }
  }
  return lowest + 1;
}

struct Row {
  const char* name;
  int label;
};

class LabelBaseline : public WindowTest, public ::testing::WithParamInterface<Row> {};

TEST_P(LabelBaseline, LiesAtTheWindowsAscentOfItsFont) {
  QWidget* label = vclqt::Widget(*form->Label[static_cast<std::size_t>(GetParam().label)]);
  ASSERT_EQ(label->height(), 13);
  const int ascent = WindowsAscent(label->font());
  ASSERT_GT(ascent, 0) << "no OS/2 table in " << label->font().family().toStdString();
  EXPECT_NEAR(Baseline(label), ascent, 1) << GetParam().name;
}

// Texts without descenders, so the lowest ink is the baseline.
INSTANTIATE_TEST_SUITE_P(Labels, LabelBaseline,
                         ::testing::Values(Row{"CaptionPartnerschaft", 4}, Row{"BoldPlaceholder", 22},
                                           Row{"FieldCaptionGeburtsdatum", 1}, Row{"Version", 42}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace selvora::testing

// Build tool of the Qt backend: keeps the program's artwork as bare pixels,
// the form the window shows them in (premultiplied 32-bit ARGB in this
// machine's byte order, rows top to bottom, square, no header), so showing
// a picture costs no decoding and loads no image format plugin.
//
//   selvora_render_artwork SOURCE.svg SIZE OUTPUT
//   selvora_render_artwork --bare SOURCE.png OUTPUT.argb32
//
// The first form draws the SVG picture with Qt's own SVG renderer into
// OUTPUT.argb32 (SIZE pixels square), OUTPUT@1.5x.argb32 and
// OUTPUT@2x.argb32: nothing but the picture, no background, antialiased as
// the window drew it. The second keeps a finished square PNG image (the
// window icon's sizes) as it is. Needs no window system: it only paints into
// images.
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool WriteBare(const QImage& image, const QString& file) {
  QFile out(file);
  const auto bytes = static_cast<qint64>(image.sizeInBytes());
  return image.format() == QImage::Format_ARGB32_Premultiplied && image.width() == image.height() &&
         image.bytesPerLine() == image.width() * 4 && out.open(QIODevice::WriteOnly) &&
         out.write(reinterpret_cast<const char*>(image.constBits()), bytes) == bytes;
}

int KeepPng(const char* source, const char* output) {
  const QImage image(QString::fromLocal8Bit(source), "PNG");
  if (image.isNull() ||
      !WriteBare(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), QString::fromLocal8Bit(output))) {
    std::fprintf(stderr, "selvora_render_artwork: cannot keep %s as bare pixels in %s\n", source, output);
    return 1;
  }
  return 0;
}

int DrawSvg(const char* source, const char* sizeText, const char* output) {
  QSvgRenderer svg(QString::fromLocal8Bit(source));
  const int size = std::atoi(sizeText);
  if (!svg.isValid() || size <= 0) {
    std::fprintf(stderr, "selvora_render_artwork: cannot draw %s at %s px\n", source, sizeText);
    return 1;
  }
  const struct {
    double scale;
    const char* suffix;
  } kScales[] = {{1.0, ""}, {1.5, "@1.5x"}, {2.0, "@2x"}};
  for (const auto& s : kScales) {
    const int pixels = static_cast<int>(size * s.scale + 0.5);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    svg.render(&painter, QRectF(0, 0, pixels, pixels));
    painter.end();
    const QString file = QString::fromLocal8Bit(output) + QLatin1String(s.suffix) + QStringLiteral(".argb32");
    if (!WriteBare(image, file)) {
      std::fprintf(stderr, "selvora_render_artwork: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--bare") == 0) return KeepPng(argv[2], argv[3]);
  if (argc == 4 && argv[1][0] != '-') return DrawSvg(argv[1], argv[2], argv[3]);
  std::fputs(
      "usage: selvora_render_artwork SOURCE.svg SIZE OUTPUT\n"
      "       selvora_render_artwork --bare SOURCE.png OUTPUT.argb32\n",
      stderr);
  return 2;
}

// Build tool of the Qt backend: draws one SVG picture of the artwork into
// bitmaps at 100 %, 150 % and 200 % of its size, with Qt's own SVG renderer,
// so the bitmaps the window shows are what drawing the SVG at run time gave.
//
//   selvora_render_artwork SOURCE.svg SIZE OUTPUT png|argb32
//
// Writes OUTPUT.EXT (SIZE pixels square), OUTPUT@1.5x.EXT and OUTPUT@2x.EXT.
// "argb32" files hold the bare pixels as the window draws them (premultiplied
// 32-bit ARGB in this machine's byte order, rows top to bottom, no header),
// so showing one costs no decoding; "png" files are ordinary PNG images.
// It draws nothing but the picture: no background, antialiased as the window
// drew it. Needs no window system: it only paints into images.
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 5 || (std::strcmp(argv[4], "png") != 0 && std::strcmp(argv[4], "argb32") != 0)) {
    std::fputs("usage: selvora_render_artwork SOURCE.svg SIZE OUTPUT png|argb32\n", stderr);
    return 2;
  }
  QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
  const int size = std::atoi(argv[2]);
  const bool raw = std::strcmp(argv[4], "argb32") == 0;
  if (!svg.isValid() || size <= 0) {
    std::fprintf(stderr, "selvora_render_artwork: cannot draw %s at %s px\n", argv[1], argv[2]);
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
    const QString file =
        QString::fromLocal8Bit(argv[3]) + QLatin1String(s.suffix) + QLatin1Char('.') + QLatin1String(argv[4]);
    bool written = false;
    if (raw) {
      QFile out(file);
      const auto bytes = static_cast<qint64>(image.sizeInBytes());
      written = image.bytesPerLine() == pixels * 4 && out.open(QIODevice::WriteOnly) &&
                out.write(reinterpret_cast<const char*>(image.constBits()), bytes) == bytes;
    } else {
      written = image.save(file, "PNG");
    }
    if (!written) {
      std::fprintf(stderr, "selvora_render_artwork: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}

// The program's widget style: the platform's own, with these changes.
//  - The calendar's month arrows and the menu bar's overflow button are the
//    program's artwork. Qt asks the style for them when it builds a calendar
//    or the menu bar, and the platform style looks them up in the desktop's
//    icon theme first (reading the theme's index files), which is most of
//    what building a calendar costs on a desktop and a good part of a menu
//    bar, only to fall back to its own bitmaps here. The overflow button
//    shows only when the menus do not fit the bar, which they always do in
//    this window, so its icon is asked for and never drawn. The month
//    arrows are the window's look; the overflow icon is kept by the rule for
//    start-up work: it stays while it saves at least 2 % of the start-up to
//    the first paint (BENCHMARKS.md has its figure).
//  - A tool button whose whole face opens a menu (the calendar's month
//    button) keeps room for its menu arrow: the platform style draws the
//    arrow into the button's corner over the end of a long month name.
// Everything else is the platform style's.
#include <QProxyStyle>
#include <QStyleOption>

#include "QtBackend.h"

namespace vclqt {
namespace {

// A 16-pixel icon from its bitmaps for 100, 150 and 200 %, bare pixels: an
// icon read from image files would load every image format plugin there is.
QIcon Artwork(const QString& name) {
  QIcon icon;
  for (const QString& suffix : {QString(), QStringLiteral("@1.5x"), QStringLiteral("@2x")}) {
    icon.addPixmap(QPixmap::fromImage(BarePixels(QStringLiteral(":/rendered/%1%2.argb32").arg(name, suffix))));
  }
  return icon;
}

bool ArrowInTheFace(const QStyleOption* option) {
  const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option);
  return button != nullptr && (button->features & QStyleOptionToolButton::HasMenu) &&
         !(button->subControls & QStyle::SC_ToolButtonMenu);
}

class ProgramStyle final : public QProxyStyle {
 public:
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override {
    if (icon == SP_ArrowLeft) {
      static const QIcon left = Artwork(QStringLiteral("arrow_left"));
      return left;
    }
    if (icon == SP_ArrowRight) {
      static const QIcon right = Artwork(QStringLiteral("arrow_right"));
      return right;
    }
    if (icon == SP_ToolBarHorizontalExtensionButton) {
      static const QIcon more = Artwork(QStringLiteral("menu_more"));
      return more;
    }
    return QProxyStyle::standardIcon(icon, option, widget);
  }

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_ToolButton && ArrowInTheFace(option)) {
      result.rwidth() += pixelMetric(PM_MenuButtonIndicator, option, widget);
    }
    return result;
  }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    if (element == CE_ToolButtonLabel && ArrowInTheFace(option)) {
      // The label takes the face left of the arrow's column.
      auto label = *qstyleoption_cast<const QStyleOptionToolButton*>(option);
      const int room = pixelMetric(PM_MenuButtonIndicator, option, widget);
      label.rect = visualRect(label.direction, label.rect, label.rect.adjusted(0, 0, -room, 0));
      return QProxyStyle::drawControl(element, &label, painter, widget);
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }
};

}  // namespace

void UseProgramStyle() {
  // Before any widget exists; the application owns the style.
  QApplication::setStyle(new ProgramStyle);
}

}  // namespace vclqt

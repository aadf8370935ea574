#include "Controls.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>
#include <QTextCharFormat>
#include <algorithm>
#include <limits>

namespace {

// Common set-up of every element: its name, its place, and mouse moves that
// stop at the element instead of travelling on to the form.
void PlaceElement(QWidget* element, const QString& name, TBounds b) {
  element->setObjectName(name);
  element->setGeometry(b.left, b.top, b.width, b.height);
  element->setAttribute(Qt::WA_NoMousePropagation);
}

// True while a Tab or Backtab key press is being delivered. Qt reports the
// same focus reason when it moves focus on by itself because the focused
// widget was hidden or disabled, so the reason alone cannot tell whether the
// user tabbed into a field.
class TabKeyWatch final : public QObject {
 public:
  static bool Active() {
    const TabKeyWatch* watch = Instance();
    return watch != nullptr && watch->active_;
  }

  static TabKeyWatch* Instance() {
    static QPointer<TabKeyWatch> watch;
    if (watch.isNull() && QCoreApplication::instance() != nullptr) {
      watch = new TabKeyWatch(QCoreApplication::instance());
      QCoreApplication::instance()->installEventFilter(watch);
    }
    return watch;
  }

 private:
  explicit TabKeyWatch(QObject* parent) : QObject(parent) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !active_) {
        active_ = true;
        QTimer::singleShot(0, this, [this] { active_ = false; });
      }
    }
    return false;
  }

  bool active_ = false;
};

bool FocusMovedByTabKey(const QFocusEvent* event) {
  return (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) &&
         TabKeyWatch::Active();
}

}  // namespace

// --- TLabel -----------------------------------------------------------------

TLabel::TLabel(QWidget* parent, const QString& name, int left, int top, const QString& caption, bool bold)
    : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setMargin(0);
  if (bold) {
    QFont f = font();
    f.setBold(true);
    setFont(f);
  }
  PlaceElement(this, name, {left, top, 0, 13});
  SetCaption(caption);
}

void TLabel::SetCaption(const QString& caption) {
  setText(caption);
  // Sized to the text, 13 high like every label of the window's font.
  resize(std::max(1, fontMetrics().horizontalAdvance(caption)), 13);
  UpdateAccessibleName();
}

void TLabel::SetAccessibleLabel(const QString& prefix, const QString& placeholder, const QString& unsetText) {
  accessiblePrefix_ = prefix;
  placeholder_ = placeholder;
  unsetText_ = unsetText;
  UpdateAccessibleName();
}

void TLabel::UpdateAccessibleName() {
  if (accessiblePrefix_.isEmpty()) return;
  setAccessibleName(accessiblePrefix_ + (text() == placeholder_ ? unsetText_ : text()));
}

// --- TImage -----------------------------------------------------------------

TImage::TImage(QWidget* parent, const QString& name, TBounds bounds, const QString& picture)
    : QWidget(parent), picture_(picture) {
  PlaceElement(this, name, bounds);
  if (picture.endsWith(QLatin1String(".svg"))) {
    svg_ = std::make_unique<QSvgRenderer>(picture);
  } else {
    bitmap_ = QIcon(picture);
  }
}

TImage::~TImage() = default;

void TImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (svg_ && svg_->isValid()) {
    svg_->render(&painter, QRectF(rect()));
  } else if (!bitmap_.isNull()) {
    bitmap_.paint(&painter, rect());
  }
}

// --- TEdit ------------------------------------------------------------------

TEdit::TEdit(QWidget* parent, const QString& name, TBounds bounds) : QLineEdit(parent) {
  PlaceElement(this, name, bounds);
  setMouseTracking(true);
  // No length limit: Qt would cut a field's text at 32,767 characters.
  setMaxLength(std::numeric_limits<int>::max());
  TabKeyWatch::Instance();
}

void TEdit::mouseMoveEvent(QMouseEvent* event) {
  QLineEdit::mouseMoveEvent(event);
  if (OnMouseMove) {
    const QPoint at = event->position().toPoint();
    DispatchEvent([&] { OnMouseMove(at.x(), at.y()); });
  }
}

void TEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (calendar_ != nullptr && FocusMovedByTabKey(event)) {
    calendar_->Show();
    calendar_->BringToFront();
  }
}

void TEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (calendar_ != nullptr && FocusMovedByTabKey(event)) calendar_->Hide();
}

void TEdit::keyPressEvent(QKeyEvent* event) {
  if (calendar_ == nullptr || event->modifiers() & ~Qt::KeypadModifier) return QLineEdit::keyPressEvent(event);
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
      if (!calendar_->isVisible()) {
        calendar_->Show();
        calendar_->BringToFront();
      } else {
        calendar_->Navigate(event);
      }
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (calendar_->isVisible()) calendar_->Click();
      return;
    case Qt::Key_Escape:
      if (calendar_->isVisible()) return calendar_->Hide();
      break;
    default:
      break;
  }
  QLineEdit::keyPressEvent(event);
}

// --- TBitBtn ----------------------------------------------------------------

TBitBtn::TBitBtn(QWidget* parent, const QString& name, TBounds bounds, const QString& caption) : QPushButton(parent) {
  PlaceElement(this, name, bounds);
  SetCaption(caption);
  connect(this, &QPushButton::clicked, this, [this] {
    if (OnClick) DispatchEvent(OnClick);
  });
}

void TBitBtn::SetCaption(const QString& caption) {
  caption_ = caption;
  QString shown = caption;
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  setText(shown);
}

// --- TMonthCalendar ---------------------------------------------------------

TMonthCalendar::TMonthCalendar(QWidget* parent, const QString& name, TBounds bounds, QDate designDate)
    : QCalendarWidget(parent) {
  PlaceElement(this, name, bounds);
  // The calendar's inner widgets (day table, navigation bar) come with fonts
  // of their own; they take the window's font instead.
  setFont(parent->font());
  for (QWidget* inner : findChildren<QWidget*>()) {
    QFont f = parent->font();
    f.setBold(inner->font().bold());
    inner->setFont(f);
  }
  setFirstDayOfWeek(QLocale().firstDayOfWeek());
  setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
  setSelectionMode(QCalendarWidget::SingleSelection);
  // Weekends in the ordinary text colour; today marked.
  setWeekdayTextFormat(Qt::Saturday, QTextCharFormat());
  setWeekdayTextFormat(Qt::Sunday, QTextCharFormat());
  QTextCharFormat today;
  today.setFontWeight(QFont::Bold);
  today.setForeground(QColor(0xC0, 0x1E, 0x1E));
  setDateTextFormat(QDate::currentDate(), today);
  setSelectedDate(designDate);
  // The keyboard reaches a calendar through its field (TEdit), so the
  // calendar itself stays out of the Tab chain; clicks still focus it.
  setFocusPolicy(Qt::ClickFocus);
  for (QWidget* inner : findChildren<QWidget*>()) {
    if (inner->focusPolicy() & Qt::TabFocus) inner->setFocusPolicy(Qt::ClickFocus);
  }
  connect(this, &QCalendarWidget::currentPageChanged, this, &TMonthCalendar::FollowPage);
  WatchClicks(this);
}

void TMonthCalendar::Click() {
  if (OnClick) DispatchEvent(OnClick);
}

void TMonthCalendar::Navigate(QKeyEvent* event) {
  if (auto* days = findChild<QAbstractItemView*>()) {
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
    QCoreApplication::sendEvent(days, &copy);
  }
}

void TMonthCalendar::SetMinDate(QDate date) {
  setMinimumDate(date);
  QTextCharFormat unavailable;
  unavailable.setForeground(palette().color(QPalette::Disabled, QPalette::Text));
  // A page shows at most six weeks, so that much before the limit is enough.
  for (QDate d = date.addDays(-42); d < date; d = d.addDays(1)) setDateTextFormat(d, unavailable);
}

void TMonthCalendar::FollowPage(int year, int month) {
  const QDate selected = selectedDate();
  if (selected.year() == year && selected.month() == month) return;
  const QDate first(year, month, 1);
  QDate target(year, month, std::min(selected.day(), first.daysInMonth()));
  target = std::clamp(target, minimumDate(), maximumDate());
  setSelectedDate(target);
}

// The calendar is built from several inner widgets (navigation buttons, the
// month menu, the day table); a click on any of them is a click on the
// calendar. The handler runs once the click has been fully handled, so it
// sees the date the click selected.
void TMonthCalendar::WatchClicks(QObject* object) {
  object->installEventFilter(this);
  for (QObject* child : object->children()) WatchClicks(child);
}

bool TMonthCalendar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ChildAdded) {
    WatchClicks(static_cast<QChildEvent*>(event)->child());
  } else if (event->type() == QEvent::MouseButtonRelease &&
             static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // A release travels up through the inner widgets; one click, one call.
    if (!clickPending_) {
      clickPending_ = true;
      QTimer::singleShot(0, this, [this] {
        clickPending_ = false;
        Click();
      });
    }
  }
  return QCalendarWidget::eventFilter(watched, event);
}

// --- TTimer -----------------------------------------------------------------

TTimer::TTimer(QObject* parent, const QString& name, int intervalMs) : QObject(parent) {
  setObjectName(name);
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(intervalMs);
  connect(&timer_, &QTimer::timeout, this, &TTimer::Fire);
}

void TTimer::Fire() {
  if (timer_.isActive() && OnTimer) DispatchEvent(OnTimer);
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == timer_.isActive()) return;
  if (enabled) {
    timer_.start();
  } else {
    timer_.stop();
  }
}

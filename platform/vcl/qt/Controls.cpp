// The window elements over Qt widgets, and the keys the window hands to the
// shared part.
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QRawFont>
#include <QStyle>
#include <QTextLayout>
#include <QResource>
#include <QtEndian>
#include <QTableView>
#include <QTextCharFormat>
#include <algorithm>
#include <cmath>
#include <limits>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Driver.h"
#include "Events.h"
#include "Png.h"
#include "QtBackend.h"

using selvora::Text;
using selvora::TextView;

using vclqt::WidgetAs;

namespace {

QWidget* ClientOf(const TControl& control) { return vclqt::Client(*control.Owner()); }

// Common set-up of every element: its name, its place, its visibility, and
// mouse moves that stop at the element instead of travelling on to the form.
template <class W>
W* Placed(W* element, const TControl& control) {
  const TBounds b = control.BoundsRect();
  element->setObjectName(QString::fromStdString(control.Name()));
  element->setGeometry(b.left, b.top, b.width, b.height);
  element->setAttribute(Qt::WA_NoMousePropagation);
  if (!control.Visible()) element->setVisible(false);
  return element;
}

// Turns the key presses meant for a form into the layer's own keys
// (Events.h) before any widget sees them: installed on the application, so
// it sees a key before the focused widget and before Qt's own Tab handling.
// Keys in a menu or a box, and keys the layer does not use, go on to Qt as
// they are.
class KeyRouter final : public QObject {
 public:
  static void Install() {
    static QPointer<KeyRouter> router;
    if (router.isNull() && QCoreApplication::instance() != nullptr) {
      router = new KeyRouter(QCoreApplication::instance());
      QCoreApplication::instance()->installEventFilter(router);
    }
  }

 private:
  explicit KeyRouter(QObject* parent) : QObject(parent) {}

  static std::optional<vclevents::Key> LayerKey(int key) {
    using vclevents::Key;
    switch (key) {
      case Qt::Key_Tab:
      case Qt::Key_Backtab: return Key::Tab;
      case Qt::Key_Return:
      case Qt::Key_Enter: return Key::Enter;
      case Qt::Key_Escape: return Key::Escape;
      case Qt::Key_Space: return Key::Space;
      case Qt::Key_Left: return Key::Left;
      case Qt::Key_Right: return Key::Right;
      case Qt::Key_Up: return Key::Up;
      case Qt::Key_Down: return Key::Down;
      case Qt::Key_PageUp: return Key::PageUp;
      case Qt::Key_PageDown: return Key::PageDown;
      case Qt::Key_Home: return Key::Home;
      case Qt::Key_End: return Key::End;
      default: return std::nullopt;
    }
  }

  // The keypad's flag is no modifier; Qt's Backtab is Tab with Shift.
  static vclevents::Modifiers Held(const QKeyEvent* event) {
    const Qt::KeyboardModifiers m = event->modifiers() & ~Qt::KeypadModifier;
    vclevents::Modifiers held;
    held.shift = (m & Qt::ShiftModifier) != 0 || event->key() == Qt::Key_Backtab;
    held.control = (m & Qt::ControlModifier) != 0;
    held.alt = (m & Qt::AltModifier) != 0;
    held.other = (m & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != 0;
    return held;
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    auto* window = dynamic_cast<vclqt::FormWindow*>(widget->window());
    if (window == nullptr || QApplication::activePopupWidget() != nullptr) return false;
    // Once per key: at the focused widget (or the window when nothing in it
    // has the focus), not again while the key travels up to the parents.
    QWidget* focus = QApplication::focusWidget();
    if (widget != (focus != nullptr ? focus : window)) return false;
    const auto* press = static_cast<QKeyEvent*>(event);
    const std::optional<vclevents::Key> key = LayerKey(press->key());
    return key.has_value() && vclevents::KeyPressed(*window->Form(), *key, Held(press));
  }
};

// The artwork in the compiled-in resources, by its name in the design and
// the scale of its bitmap, without extension (bare pixels for the group
// pictures, drawn from their SVG sources at build time; PNG for the reveal
// clock's frames).
QString ArtworkFile(const QString& picture, int percent) {
  const QString suffix = percent == 100 ? QString() : percent == 150 ? QStringLiteral("@1.5x") : QStringLiteral("@2x");
  return QStringLiteral(":/rendered/") + picture + suffix;
}

// The picture of `file` (without extension): bare pixels, or else a PNG
// through the layer's reader, the one the Win32 window draws with. A null
// image when neither is there or the PNG cannot be read.
QImage ArtworkImage(const QString& file) {
  QImage bare = vclqt::BarePixels(file + QStringLiteral(".argb32"));
  if (!bare.isNull()) return bare;
  const QByteArray bytes = QResource(file + QStringLiteral(".png")).uncompressedData();
  png::Pixels pixels;
  if (!png::Decode(reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<std::size_t>(bytes.size()),
                   pixels)) {
    return {};
  }
  // Blue, green, red, alpha in memory is ARGB32 on this little-endian
  // machine; premultiplied by Qt, as its own PNG reader's images are.
  static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
  return QImage(pixels.bgra.data(), pixels.width, pixels.height, pixels.width * 4, QImage::Format_ARGB32)
      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

void vclqt::RouteKeys() { KeyRouter::Install(); }

QImage vclqt::BarePixels(const QString& file) {
  const QByteArray bytes = QResource(file).uncompressedData();
  const auto side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(bytes.size()) / 4)));
  if (side <= 0 || qsizetype(side) * side * 4 != bytes.size()) return {};
  // A copy of its own: the resource's bytes need not be aligned as an
  // image's rows must be.
  return QImage(reinterpret_cast<const uchar*>(bytes.constData()), side, side, side * 4,
                QImage::Format_ARGB32_Premultiplied)
      .copy();
}

// --- Every element -------------------------------------------------------------------

void vcldriver::DestroyControl(TControlImpl* widget) noexcept { delete widget; }

void vcldriver::PlaceControl(TControl& control) {
  const TBounds b = control.BoundsRect();
  vclqt::Widget(control)->setGeometry(b.left, b.top, b.width, b.height);
}

void vcldriver::SetControlVisible(TControl& control, bool visible) { vclqt::Widget(control)->setVisible(visible); }
void vcldriver::SetControlEnabled(TControl& control, bool enabled) { vclqt::Widget(control)->setEnabled(enabled); }
void vcldriver::BringToFront(TControl& control) { vclqt::Widget(control)->raise(); }

void vcldriver::SetAccessibleName(TControl& control, TextView name) {
  vclqt::Widget(control)->setAccessibleName(ToQString(name));
}

// A calendar's focus lies with one of its inner widgets.
bool vcldriver::HasFocus(const TControl& control) {
  const QWidget* widget = vclqt::Widget(control);
  const QWidget* focus = QApplication::focusWidget();
  return focus != nullptr && (focus == widget || widget->isAncestorOf(focus));
}

namespace {

// The widget that takes an element's focus: a calendar is built for it.
QWidget* FocusTarget(TControl& control) {
  if (auto* calendar = dynamic_cast<vclqt::CalendarElement*>(&control.Impl())) return calendar->Built();
  return vclqt::Widget(control);
}

}  // namespace

// Tab's own reason, so the style marks the focus as keyboard focus; a field
// reached with Tab has its whole text selected.
void vcldriver::FocusByTab(TControl& control) {
  QWidget* widget = FocusTarget(control);
  widget->setFocus(Qt::TabFocusReason);
  if (auto* field = dynamic_cast<QLineEdit*>(widget)) field->selectAll();
}

void vcldriver::Focus(TForm& form, TControl* element) {
  QWidget* widget = element != nullptr ? FocusTarget(*element) : vclqt::Client(form);
  widget->setFocus(Qt::OtherFocusReason);
}

// --- Labels --------------------------------------------------------------------------

// --- TLabel -----------------------------------------------------------------------

namespace {

// How far below Qt's own place a label's text goes so that its baseline lies
// the font's Windows ascent (OS/2 usWinAscent) below the top of its row, as
// Windows draws a label. Qt takes the ascent from the font's typographic
// metrics instead: for Tahoma at 11 pixels that is 9 pixels against Windows'
// 11, which would put the text two pixels high in its 13-pixel row.
int BaselineShift(const QFont& font) {
  // A window has a font or two (regular, bold); QFont's == compares what was
  // asked for, without building the font's description as a string.
  static std::vector<std::pair<QFont, int>> known;
  for (const auto& [f, shift] : known) {
    if (f == font) return shift;
  }
  const QRawFont raw = QRawFont::fromFont(font);
  const QByteArray os2 = raw.fontTable("OS/2");
  int shift = 0;
  constexpr int kWinAscentAt = 74;  // offset of usWinAscent in the OS/2 table
  if (raw.isValid() && os2.size() >= kWinAscentAt + 2 && raw.unitsPerEm() > 0) {
    const auto winAscent = qFromBigEndian<quint16>(os2.constData() + kWinAscentAt);
    const int windowsAscent = qRound(winAscent * raw.pixelSize() / raw.unitsPerEm());
    shift = std::max(0, windowsAscent - QFontMetrics(font).ascent());
  }
  known.emplace_back(font, shift);
  return shift;
}

}  // namespace

vclqt::LabelWidget::LabelWidget(QWidget* parent, bool bold) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  if (bold) {
    QFont f = font();
    f.setBold(true);
    setFont(f);
  }
  baselineShift_ = BaselineShift(font());
}

void vclqt::LabelWidget::SetCaption(const QString& caption, int height) {
  setText(caption);
  LayOut();
  resize(std::max(1, qRound(layout_.lineAt(0).naturalTextWidth())), height);
}

// One line from the left, as QPainter::drawText lays out a label's text.
void vclqt::LabelWidget::LayOut() {
  layout_.setText(text());
  layout_.setFont(font());
  QTextOption option(Qt::AlignLeft | Qt::AlignTop);
  option.setWrapMode(QTextOption::ManualWrap);
  layout_.setTextOption(option);
  layout_.setCacheEnabled(true);
  layout_.beginLayout();
  QTextLine line = layout_.createLine();
  line.setLineWidth(1e6);  // wider than any caption: it never wraps
  line.setPosition(QPointF(0, 0));
  layout_.endLayout();
}

void vclqt::LabelWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  layout_.draw(&painter, QPointF(0, baselineShift_));
}

TControlImpl* vcldriver::NewLabel(TLabel& label) {
  auto* widget = Placed(new vclqt::LabelWidget(ClientOf(label), label.Bold()), label);
  widget->SetCaption(ToQString(label.Caption()), label.BoundsRect().height);
  return new TControlImpl(widget);
}

void vcldriver::SetLabelCaption(TLabel& label) {
  WidgetAs<vclqt::LabelWidget>(label)->SetCaption(ToQString(label.Caption()), label.BoundsRect().height);
}

int vcldriver::LabelWidth(const TLabel& label) { return vclqt::Widget(label)->width(); }

// --- Pictures ------------------------------------------------------------------------

vclqt::ImageWidget::ImageWidget(QWidget* parent, std::string_view picture)
    : QWidget(parent), artwork_(QString::fromUtf8(picture.data(), static_cast<qsizetype>(picture.size()))) {}

void vclqt::ImageWidget::paintEvent(QPaintEvent*) {
  const QString wanted = ArtworkFile(artwork_, TImage::BitmapPercent(devicePixelRatioF()));
  if (wanted != imageFile_) {
    image_ = ArtworkImage(wanted);
    imageFile_ = wanted;
  }
  QPainter painter(this);
  // Smooth filtering only where the bitmap must be scaled: with it set, the
  // raster engine blends even an unscaled picture through its filtering path
  // and splits a picture this size over worker threads started just for it.
  // Kept by the rule for start-up work: it stays while it saves at least 2 %
  // of the start-up to the first paint (BENCHMARKS.md has its figure).
  if (image_.size() != size() * devicePixelRatioF()) painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(rect(), image_);
}

TControlImpl* vcldriver::NewImage(TImage& image) {
  return new TControlImpl(Placed(new vclqt::ImageWidget(ClientOf(image), image.Picture()), image));
}

// --- Fields --------------------------------------------------------------------------

vclqt::EditWidget::EditWidget(QWidget* parent, TEdit* edit) : QLineEdit(parent), edit_(edit) {
  setMouseTracking(true);
  // No length limit: Qt would cut a field's text at 32,767 characters.
  setMaxLength(std::numeric_limits<int>::max());
  connect(this, &QLineEdit::textEdited, this, [edit] { vclevents::FieldTextChanged(*edit); });
}

void vclqt::EditWidget::mouseMoveEvent(QMouseEvent* event) {
  QLineEdit::mouseMoveEvent(event);
  const QPoint at = event->position().toPoint();
  vclevents::MouseMoved(*edit_, at.x(), at.y());
}

void vclqt::EditWidget::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // Qt selects the whole text when focus arrives "by Tab", which it also
  // says when it hands focus on from an element that was hidden or disabled.
  // The layer's own Tab selects afterwards (FocusByTab); otherwise the field
  // looks as after a click.
  if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) deselect();
}

TControlImpl* vcldriver::NewEdit(TEdit& edit) {
  return new TControlImpl(Placed(new vclqt::EditWidget(ClientOf(edit), &edit), edit));
}

Text vcldriver::EditText(const TEdit& edit) { return ToText(WidgetAs<QLineEdit>(edit)->text()); }
void vcldriver::SetEditText(TEdit& edit, TextView text) { WidgetAs<QLineEdit>(edit)->setText(ToQString(text)); }
void vcldriver::SetEditReadOnly(TEdit& edit, bool readOnly) { WidgetAs<QLineEdit>(edit)->setReadOnly(readOnly); }

vcldriver::Selection vcldriver::EditSelection(const TEdit& edit) {
  const QLineEdit* field = WidgetAs<QLineEdit>(edit);
  const int start = field->hasSelectedText() ? static_cast<int>(field->selectionStart())
                                             : static_cast<int>(field->cursorPosition());
  return {start, static_cast<int>(field->selectionLength())};
}

// --- Buttons -------------------------------------------------------------------------

namespace {

// QPushButton breaks its text at "\n".
void ShowCaption(QPushButton* widget, TextView caption) {
  QString shown = ToQString(caption);
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  widget->setText(shown);
}

}  // namespace

TControlImpl* vcldriver::NewButton(TBitBtn& button) {
  auto* widget = Placed(new QPushButton(ClientOf(button)), button);
  QObject::connect(widget, &QPushButton::clicked, widget, [&button] { button.Click(); });
  ShowCaption(widget, button.Caption());
  return new TControlImpl(widget);
}

void vcldriver::SetButtonCaption(TBitBtn& button) { ShowCaption(WidgetAs<QPushButton>(button), button.Caption()); }

// --- Month calendars ------------------------------------------------------------------

vclqt::CalendarWidget::CalendarWidget(QWidget* parent, TMonthCalendar* calendar)
    : QCalendarWidget(parent), calendar_(calendar) {
  // The calendar's inner widgets (day table, navigation bar) come with fonts
  // of their own; they take the window's font instead.
  const QFont windowFont = parent != nullptr ? parent->font() : font();
  setFont(windowFont);
  for (QWidget* inner : findChildren<QWidget*>()) {
    QFont f = windowFont;
    f.setBold(inner->font().bold());
    inner->setFont(f);
  }
  setFirstDayOfWeek(QLocale().firstDayOfWeek());
  setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
  setSelectionMode(QCalendarWidget::SingleSelection);
  // Weekends in the ordinary text colour; today is marked as the shared
  // part says (MarkToday).
  setWeekdayTextFormat(Qt::Saturday, QTextCharFormat());
  setWeekdayTextFormat(Qt::Sunday, QTextCharFormat());
  // The keyboard reaches a calendar through its field (TEdit), so the
  // calendar itself stays out of the Tab chain; clicks still focus it.
  setFocusPolicy(Qt::ClickFocus);
  for (QWidget* inner : findChildren<QWidget*>()) {
    if (inner->focusPolicy() & Qt::TabFocus) inner->setFocusPolicy(Qt::ClickFocus);
  }
  connect(this, &QCalendarWidget::currentPageChanged, this, &CalendarWidget::FollowPage);
  WatchClicks(this);
}

// The day names above the columns: the locale's short names where all seven
// fit their column (Mo., Di., …), else its narrow names (M, T, W, …): a
// column of a 191-pixel calendar is 27 pixels wide, which "Wed" or "niedz."
// does not fit, and Qt would cut them ("W…").
void vclqt::CalendarWidget::FitHeader() {
  auto* days = findChild<QTableView*>();
  if (days == nullptr) return;
  // The table spans the calendar's width, and each column gets at least a seventh.
  const int column = (contentsRect().width() - 2 * days->frameWidth()) / 7;
  // The day table draws each name with this margin on both sides.
  const int margin = days->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, days) + 1;
  // Unrounded widths: the table cuts a name a fraction of a pixel too wide.
  const QFontMetricsF metrics(days->font());
  setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
  const QAbstractItemModel* model = days->model();
  for (int c = 0; c < model->columnCount(); ++c) {
    if (metrics.horizontalAdvance(model->index(0, c).data().toString()) > column - 2 * margin) {
      setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
      return;
    }
  }
}

void vclqt::CalendarWidget::resizeEvent(QResizeEvent* event) {
  QCalendarWidget::resizeEvent(event);
  FitHeader();
}

QTextCharFormat vclqt::CalendarWidget::DayFormat(QDate day) const {
  QTextCharFormat format;
  if (day == today_) {
    format.setFontWeight(QFont::Bold);
    format.setForeground(QColor(0xC0, 0x1E, 0x1E));
  } else if (limit_.isValid() && day < limit_) {
    format.setForeground(palette().color(QPalette::Disabled, QPalette::Text));
  }
  return format;
}

void vclqt::CalendarWidget::SetMinDate(QDate date) {
  setMinimumDate(date);
  limit_ = date;
  // A page shows at most six weeks, so that much before the limit is enough.
  for (QDate d = date.addDays(-42); d < date; d = d.addDays(1)) setDateTextFormat(d, DayFormat(d));
}

void vclqt::CalendarWidget::MarkToday(QDate today) {
  const QDate before = today_;
  today_ = today;
  if (before.isValid()) setDateTextFormat(before, DayFormat(before));
  setDateTextFormat(today_, DayFormat(today_));
}

void vclqt::CalendarWidget::FollowPage(int year, int month) { vclevents::ShownMonthChanged(*calendar_, year, month); }

// The calendar is built from several inner widgets (navigation buttons, the
// month menu, the day table); a click on any of them is a click on the
// calendar. The handler runs once the click has been fully handled, so it
// sees the date the click selected.
void vclqt::CalendarWidget::WatchClicks(QObject* object) {
  object->installEventFilter(this);
  for (QObject* child : object->children()) WatchClicks(child);
}

bool vclqt::CalendarWidget::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ChildAdded) {
    WatchClicks(static_cast<QChildEvent*>(event)->child());
  } else if (event->type() == QEvent::MouseButtonRelease &&
             static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // A release travels up through the inner widgets; one click, one call.
    if (!clickPending_) {
      clickPending_ = true;
      QTimer::singleShot(0, this, [this] {
        clickPending_ = false;
        calendar_->Click();
      });
    }
  }
  return QCalendarWidget::eventFilter(watched, event);
}

// --- The calendar's placeholder -------------------------------------------------

vclqt::CalendarPlaceholder::CalendarPlaceholder(QWidget* parent, CalendarElement* element)
    : QWidget(parent), element_(element) {
  // Holds the calendar's place in the focus order too (see Built).
  setFocusPolicy(Qt::ClickFocus);
}

// Shown means needed: the calendar is built and shown in its place.
void vclqt::CalendarPlaceholder::setVisible(bool visible) {
  if (!visible) return QWidget::setVisible(false);
  element_->Built()->setVisible(true);
}

vclqt::CalendarElement::CalendarElement(QWidget* parent, TMonthCalendar* calendar)
    : TControlImpl(nullptr), calendar_(calendar) {
  widget = Placed(new CalendarPlaceholder(parent, this), *calendar);
  widget->setVisible(false);  // a placeholder that is never shown
}

vclqt::CalendarWidget* vclqt::CalendarElement::Built() {
  if (built_) return static_cast<CalendarWidget*>(widget.data());
  auto* placeholder = static_cast<CalendarPlaceholder*>(widget.data());
  auto* built = new CalendarWidget(placeholder->parentWidget(), calendar_);
  built->setObjectName(placeholder->objectName());
  built->setGeometry(placeholder->geometry());
  built->FitHeader();
  built->setAttribute(Qt::WA_NoMousePropagation);
  built->setAccessibleName(placeholder->accessibleName());
  built->setEnabled(placeholder->isEnabled());
  built->setVisible(false);
  if (minimum_.isValid()) built->SetMinDate(minimum_);
  if (today_.isValid()) built->MarkToday(today_);
  if (selected_.isValid()) built->setSelectedDate(selected_);
  built->stackUnder(placeholder);
  // Where focus goes when the calendar closes with it: the element after it
  // in creation order (its field), as if it had been built in its place.
  QWidget::setTabOrder(placeholder, built);
  widget = built;
  built_ = true;
  // The placeholder may be the caller (its setVisible), so it goes later.
  placeholder->hide();
  placeholder->deleteLater();
  return built;
}

TDate vclqt::CalendarElement::Date() const {
  return ToTDate(built_ ? static_cast<const QCalendarWidget*>(widget.data())->selectedDate() : selected_);
}

void vclqt::CalendarElement::Select(TDate date) {
  if (!built_) {
    selected_ = ToQDate(date);
    return;
  }
  static_cast<QCalendarWidget*>(widget.data())->setSelectedDate(ToQDate(date));
}

void vclqt::CalendarElement::SetLimit(TDate first) {
  if (!built_) {
    minimum_ = ToQDate(first);
    return;
  }
  static_cast<CalendarWidget*>(widget.data())->SetMinDate(ToQDate(first));
}

void vclqt::CalendarElement::MarkToday(TDate today) {
  if (!built_) {
    today_ = ToQDate(today);
    return;
  }
  static_cast<CalendarWidget*>(widget.data())->MarkToday(ToQDate(today));
}

vclqt::CalendarWidget* vclqt::BuiltCalendar(TMonthCalendar& calendar) {
  return static_cast<CalendarElement&>(calendar.Impl()).Built();
}

namespace {

// Builds the first calendar of the client area still waiting in its
// placeholder; false when none waits.
bool BuildOneCalendar(QWidget* client) {
  for (QWidget* child : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    auto* waiting = dynamic_cast<vclqt::CalendarPlaceholder*>(child);
    if (waiting == nullptr || waiting->Element()->IsBuilt()) continue;  // not one, or built
    waiting->Element()->Built();
    return true;
  }
  return false;
}

// Runs work once the event loop has gone round twice: the first turn after a
// paint still delivers what the paint's own turn queued (posted events and
// timers already due), the second finds the loop idle. Zero timers, which
// Qt's event loop fires only after the window system's pending events.
void AfterTwoTurns(QObject* context, std::function<void()> work, int turns = 2) {
  auto* turn = new QTimer(context);
  turn->setSingleShot(true);
  QObject::connect(turn, &QTimer::timeout, context, [turn, context, work = std::move(work), turns]() mutable {
    turn->deleteLater();
    if (turns > 1) return AfterTwoTurns(context, std::move(work), turns - 1);
    work();
  });
  turn->start(0);
}

}  // namespace

// Each idle moment after the first frame builds one calendar, so a pointer
// move between two builds is handled in between.
void vclqt::BuildCalendarsLater(QWidget* client) {
  AfterTwoTurns(client, [client] {
    if (BuildOneCalendar(client)) BuildCalendarsLater(client);
  });
}

TControlImpl* vcldriver::NewCalendar(TMonthCalendar& calendar) {
  return new vclqt::CalendarElement(ClientOf(calendar), &calendar);
}

// Qt's calendar takes whatever place it is given.
TBounds vcldriver::CalendarMinimumSize(const TMonthCalendar&) { return {}; }

namespace {
vclqt::CalendarElement& Element(const TMonthCalendar& calendar) {
  return static_cast<vclqt::CalendarElement&>(calendar.Impl());
}
}  // namespace

TDate vcldriver::CalendarDate(const TMonthCalendar& calendar) { return Element(calendar).Date(); }
void vcldriver::SelectCalendarDate(TMonthCalendar& calendar, TDate date) { Element(calendar).Select(date); }
void vcldriver::SetCalendarLimit(TMonthCalendar& calendar, TDate first) { Element(calendar).SetLimit(first); }
void vcldriver::MarkToday(TMonthCalendar& calendar, TDate today) { Element(calendar).MarkToday(today); }

// --- Timers --------------------------------------------------------------------------

TTimerImpl* vcldriver::NewTimer(TTimer& timer) {
  auto* clock = new TTimerImpl;
  // A precise timer, so ten ticks of 1000 ms take ten seconds.
  clock->timer.setTimerType(Qt::PreciseTimer);
  clock->timer.setInterval(timer.Interval());
  QObject::connect(&clock->timer, &QTimer::timeout, [&timer] { timer.Fire(); });
  return clock;
}

void vcldriver::DestroyTimer(TTimerImpl* clock) noexcept { delete clock; }
void vcldriver::StartTimer(TTimer& timer) { timer.Impl().timer.start(); }
void vcldriver::StopTimer(TTimer& timer) { timer.Impl().timer.stop(); }

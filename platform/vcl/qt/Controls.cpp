// The window elements over Qt widgets.
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QRawFont>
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
#include <stdexcept>
#include <string>

#include "Driver.h"
#include "Png.h"
#include "QtBackend.h"

using selvora::Text;
using selvora::TextView;

using vclqt::WidgetAs;

namespace {

QWidget* ClientOf(TForm* owner) { return owner != nullptr ? vclqt::Client(*owner) : nullptr; }

// Common set-up of every element: its name, its place, and mouse moves that
// stop at the element instead of travelling on to the form.
template <class W>
W* Placed(W* element, const std::string& name, TBounds b) {
  element->setObjectName(QString::fromStdString(name));
  element->setGeometry(b.left, b.top, b.width, b.height);
  element->setAttribute(Qt::WA_NoMousePropagation);
  return element;
}

// Turns the key presses meant for a form into the layer's own keys
// (Driver.h) before any widget sees them: installed on the application, so
// it sees a key before the focused widget and before Qt's own Tab handling.
// Keys with modifiers, keys in a menu or a box, and keys the layer does not
// use go on to Qt as they are.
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

  static std::optional<vcldriver::Key> LayerKey(const QKeyEvent* event) {
    using vcldriver::Key;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Backtab || (event->key() == Qt::Key_Tab && modifiers == Qt::ShiftModifier)) {
      return Key::BackTab;
    }
    if (modifiers != Qt::NoModifier) return std::nullopt;
    switch (event->key()) {
      case Qt::Key_Tab: return Key::Tab;
      case Qt::Key_Return: case Qt::Key_Enter: return Key::Enter;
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

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    auto* window = dynamic_cast<vclqt::FormWindow*>(widget->window());
    if (window == nullptr || QApplication::activePopupWidget() != nullptr) return false;
    // Once per key: at the focused widget (or the window when nothing in it
    // has the focus), not again while the key travels up to the parents.
    QWidget* focus = QApplication::focusWidget();
    if (widget != (focus != nullptr ? focus : window)) return false;
    const std::optional<vcldriver::Key> key = LayerKey(static_cast<QKeyEvent*>(event));
    return key.has_value() && vcldriver::KeyPressed(*window->Form(), *key);
  }
};

// True while the layer moves the focus for the Tab key. Qt reports the same
// focus reason when it moves focus on by itself because the focused widget
// was hidden or disabled, so the reason alone cannot tell.
bool g_focusByTab = false;

// The artwork in the compiled-in resources, by its name in the design: the
// file without its scale suffix and extension (bare pixels for the group
// pictures, drawn from their SVG sources at build time; PNG for the reveal
// clock's frames).
QString ArtworkFile(std::string_view picture) {
  picture = vcldriver::KnownPicture(picture);
  return QStringLiteral(":/rendered/") + QString::fromUtf8(picture.data(), static_cast<qsizetype>(picture.size()));
}

// The bitmap made for a screen scale: 100 %, 150 % or 200 %, the nearest
// one at or above the scale, so a picture is never scaled up.
QString ForScale(const QString& artwork, double scale) {
  const QString suffix = scale <= 1.0 ? QString() : scale <= 1.5 ? QStringLiteral("@1.5x") : QStringLiteral("@2x");
  return artwork + suffix;
}

// The picture of `file` (without extension): a PNG through the layer's reader,
// the one the Win32 window draws with, or else bare pixels. A null image when
// neither is there or the PNG cannot be read.
QImage ArtworkImage(const QString& file) {
  const QResource png(file + QStringLiteral(".png"));
  if (!png.isValid()) return vclqt::BarePixels(file + QStringLiteral(".argb32"));
  const QByteArray bytes = png.uncompressedData();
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
  const QResource resource(file);
  const QByteArray bytes = resource.uncompressedData();
  const auto side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(bytes.size()) / 4)));
  if (side <= 0 || qsizetype(side) * side * 4 != bytes.size()) return {};
  const QImage image(reinterpret_cast<const uchar*>(bytes.constData()), side, side, side * 4,
                     QImage::Format_ARGB32_Premultiplied);
  // Pixels straight from the program image need 4-byte alignment; others
  // are copied out of the temporary buffer.
  const bool inPlace = resource.compressionAlgorithm() == QResource::NoCompression &&
                       reinterpret_cast<quintptr>(bytes.constData()) % 4 == 0;
  return inPlace ? image : image.copy();
}

// --- TControl ---------------------------------------------------------------------

TControl::TControl(TForm* owner, std::string name, std::unique_ptr<TControlImpl> impl)
    : TComponent(owner, std::move(name)), impl_(std::move(impl)) {}

TControl::~TControl() = default;

TBounds TControl::BoundsRect() const {
  const QRect g = impl_->widget->geometry();
  return {g.left(), g.top(), g.width(), g.height()};
}

// The element's own flag, as the design sets it; the window need not be shown.
bool TControl::Visible() const { return !impl_->widget->isHidden(); }
void vcldriver::SetControlVisible(TControl& control, bool visible) { control.Impl().widget->setVisible(visible); }
void TControl::BringToFront() { impl_->widget->raise(); }
bool TControl::Enabled() const { return impl_->widget->isEnabled(); }
void vcldriver::SetControlEnabled(TControl& control, bool enabled) { control.Impl().widget->setEnabled(enabled); }
void TControl::SetAccessibleName(TextView name) { impl_->widget->setAccessibleName(ToQString(name)); }

// A calendar's focus lies with one of its inner widgets.
bool TControl::Focused() const {
  const QWidget* focus = QApplication::focusWidget();
  return focus != nullptr && (focus == impl_->widget || impl_->widget->isAncestorOf(focus));
}

namespace {

// The widget that takes an element's focus: a calendar is built for it.
QWidget* FocusTarget(TControl& control) {
  QWidget* widget = vclqt::Widget(control);
  if (auto* waiting = dynamic_cast<vclqt::CalendarPlaceholder*>(widget)) {
    widget = vclqt::BuiltCalendar(*waiting->Calendar());
  }
  return widget;
}

}  // namespace

void vcldriver::FocusByTab(TControl& control) {
  QWidget* widget = FocusTarget(control);
  g_focusByTab = true;
  widget->setFocus(Qt::TabFocusReason);  // a field selects its whole text
  g_focusByTab = false;
}

void vcldriver::Focus(TForm& form, TControl* element) {
  QWidget* widget = element != nullptr ? FocusTarget(*element) : vclqt::Client(form);
  widget->setFocus(Qt::OtherFocusReason);
}

// --- TLabel -----------------------------------------------------------------------

namespace {

// How far below Qt's own place a label's text goes so that its baseline lies
// the font's Windows ascent (OS/2 usWinAscent) below the top of its row, as
// Windows draws a label. Qt takes the ascent from the font's typographic
// metrics instead: for Tahoma at 11 pixels that is 9 pixels against Windows'
// 11, which would put the text two pixels high in its 13-pixel row.
int BaselineShift(const QFont& font) {
  static QHash<QString, int> known;  // by the font's description
  const QString key = font.key();
  if (const auto found = known.constFind(key); found != known.constEnd()) return *found;
  const QRawFont raw = QRawFont::fromFont(font);
  const QByteArray os2 = raw.fontTable("OS/2");
  int shift = 0;
  constexpr int kWinAscentAt = 74;  // offset of usWinAscent in the OS/2 table
  if (raw.isValid() && os2.size() >= kWinAscentAt + 2 && raw.unitsPerEm() > 0) {
    const auto winAscent = qFromBigEndian<quint16>(os2.constData() + kWinAscentAt);
    const int windowsAscent = qRound(winAscent * raw.pixelSize() / raw.unitsPerEm());
    shift = std::max(0, windowsAscent - QFontMetrics(font).ascent());
  }
  known.insert(key, shift);
  return shift;
}

}  // namespace

vclqt::LabelWidget::LabelWidget(QWidget* parent, bool bold) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setMargin(0);
  if (bold) {
    QFont f = font();
    f.setBold(true);
    setFont(f);
  }
  setContentsMargins(0, BaselineShift(font()), 0, 0);
}

void vclqt::LabelWidget::SetCaption(const QString& caption) {
  setText(caption);
  // Sized to the text, 13 high like every label of the window's font.
  resize(std::max(1, fontMetrics().horizontalAdvance(caption)), 13);
  UpdateAccessibleName();
}

void vclqt::LabelWidget::SetAccessibleLabel(const QString& prefix, const QString& placeholder,
                                            const QString& unsetText) {
  accessiblePrefix_ = prefix;
  placeholder_ = placeholder;
  unsetText_ = unsetText;
  UpdateAccessibleName();
}

void vclqt::LabelWidget::UpdateAccessibleName() {
  if (accessiblePrefix_.isEmpty()) return;
  setAccessibleName(accessiblePrefix_ + (text() == placeholder_ ? unsetText_ : text()));
}

TLabel::TLabel(TForm* owner, std::string name, int left, int top, TextView caption, bool bold)
    : TControl(owner, name,
               std::make_unique<TControlImpl>(
                   Placed(new vclqt::LabelWidget(ClientOf(owner), bold), name, {left, top, 0, 13}))) {
  SetCaption(caption);
}

Text TLabel::Caption() const { return ToText(WidgetAs<vclqt::LabelWidget>(*this)->text()); }
void TLabel::SetCaption(TextView caption) { WidgetAs<vclqt::LabelWidget>(*this)->SetCaption(ToQString(caption)); }
bool TLabel::Bold() const { return WidgetAs<vclqt::LabelWidget>(*this)->font().bold(); }

void TLabel::SetAccessibleLabel(TextView prefix, TextView placeholder, TextView unsetText) {
  WidgetAs<vclqt::LabelWidget>(*this)->SetAccessibleLabel(ToQString(prefix), ToQString(placeholder),
                                                          ToQString(unsetText));
}

// --- TImage -----------------------------------------------------------------------

vclqt::ImageWidget::ImageWidget(QWidget* parent, std::string_view picture)
    : QWidget(parent), artwork_(ArtworkFile(picture)) {}

void vclqt::ImageWidget::paintEvent(QPaintEvent*) {
  const QString wanted = ForScale(artwork_, devicePixelRatioF());
  if (wanted != imageFile_) {
    image_ = ArtworkImage(wanted);
    imageFile_ = wanted;
  }
  QPainter painter(this);
  // Smooth filtering only where the bitmap must be scaled: with it set, the
  // raster engine blends even an unscaled picture through its filtering path
  // and splits a picture this size over worker threads started just for it.
  if (image_.size() != size() * devicePixelRatioF()) painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(rect(), image_);
}

TImage::TImage(TForm* owner, std::string name, TBounds bounds, std::string_view picture)
    : TControl(owner, name,
               std::make_unique<TControlImpl>(Placed(new vclqt::ImageWidget(ClientOf(owner), picture), name, bounds))),
      picture_(picture) {}

// --- TEdit ------------------------------------------------------------------------

vclqt::EditWidget::EditWidget(QWidget* parent, TEdit* edit) : QLineEdit(parent), edit_(edit) {
  setMouseTracking(true);
  // No length limit: Qt would cut a field's text at 32,767 characters.
  setMaxLength(std::numeric_limits<int>::max());
}

void vclqt::EditWidget::mouseMoveEvent(QMouseEvent* event) {
  QLineEdit::mouseMoveEvent(event);
  if (edit_->OnMouseMove) {
    const QPoint at = event->position().toPoint();
    DispatchEvent([&] { edit_->OnMouseMove(at.x(), at.y()); });
  }
}

void vclqt::EditWidget::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // Qt selects the whole text when focus arrives "by Tab", which it also
  // says when it hands focus on from an element that was hidden or disabled
  // (a calendar closing, the button at the start of a reveal). Only the
  // user's own Tab selects; otherwise the field looks as after a click.
  const bool tabReason = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
  if (tabReason && !g_focusByTab) deselect();
}

TEdit::TEdit(TForm* owner, std::string name, TBounds bounds)
    : TControl(owner, name,
               std::make_unique<TControlImpl>(Placed(new vclqt::EditWidget(ClientOf(owner), this), name, bounds))) {}

Text TEdit::Text() const { return ToText(WidgetAs<QLineEdit>(*this)->text()); }
void TEdit::SetText(TextView text) { WidgetAs<QLineEdit>(*this)->setText(ToQString(text)); }
bool TEdit::ReadOnly() const { return WidgetAs<QLineEdit>(*this)->isReadOnly(); }
void TEdit::SetReadOnly(bool readOnly) { WidgetAs<QLineEdit>(*this)->setReadOnly(readOnly); }

int TEdit::SelStart() const {
  const QLineEdit* edit = WidgetAs<QLineEdit>(*this);
  return edit->hasSelectedText() ? static_cast<int>(edit->selectionStart()) : static_cast<int>(edit->cursorPosition());
}

int TEdit::SelLength() const { return static_cast<int>(WidgetAs<QLineEdit>(*this)->selectionLength()); }

// --- TBitBtn ----------------------------------------------------------------------

vclqt::ButtonWidget::ButtonWidget(QWidget* parent, TBitBtn* button) : QPushButton(parent) {
  connect(this, &QPushButton::clicked, this, [button] { button->Click(); });
}

TBitBtn::TBitBtn(TForm* owner, std::string name, TBounds bounds, TextView caption)
    : TControl(owner, name,
               std::make_unique<TControlImpl>(Placed(new vclqt::ButtonWidget(ClientOf(owner), this), name, bounds))) {
  SetCaption(caption);
}

void TBitBtn::SetCaption(TextView caption) {
  caption_ = ::Text(caption);
  QString shown = ToQString(caption);
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  WidgetAs<QPushButton>(*this)->setText(shown);
}

// --- TMonthCalendar ---------------------------------------------------------------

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
  // Weekends in the ordinary text colour; today marked.
  setWeekdayTextFormat(Qt::Saturday, QTextCharFormat());
  setWeekdayTextFormat(Qt::Sunday, QTextCharFormat());
  QTextCharFormat today;
  today.setFontWeight(QFont::Bold);
  today.setForeground(QColor(0xC0, 0x1E, 0x1E));
  setDateTextFormat(QDate::currentDate(), today);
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

void vclqt::CalendarWidget::SetMinDate(QDate date) {
  setMinimumDate(date);
  QTextCharFormat unavailable;
  unavailable.setForeground(palette().color(QPalette::Disabled, QPalette::Text));
  // A page shows at most six weeks, so that much before the limit is enough.
  for (QDate d = date.addDays(-42); d < date; d = d.addDays(1)) setDateTextFormat(d, unavailable);
}

void vclqt::CalendarWidget::FollowPage(int year, int month) { vcldriver::ShownMonthChanged(*calendar_, year, month); }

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

vclqt::CalendarPlaceholder::CalendarPlaceholder(QWidget* parent, TMonthCalendar* calendar)
    : QWidget(parent), calendar_(calendar) {
  // Holds the calendar's place in the focus order too (see BuiltCalendar).
  setFocusPolicy(Qt::ClickFocus);
}

// Shown means needed: the calendar is built and shown in its place.
void vclqt::CalendarPlaceholder::setVisible(bool visible) {
  if (!visible) return QWidget::setVisible(false);
  BuiltCalendar(*calendar_)->setVisible(true);
}

vclqt::CalendarWidget* vclqt::BuiltCalendar(TMonthCalendar& calendar) {
  QWidget* current = Widget(calendar);
  auto* placeholder = dynamic_cast<CalendarPlaceholder*>(current);
  if (placeholder == nullptr) return static_cast<CalendarWidget*>(current);
  auto* built = new CalendarWidget(placeholder->parentWidget(), &calendar);
  built->setObjectName(placeholder->objectName());
  built->setGeometry(placeholder->geometry());
  built->FitHeader();
  built->setAttribute(Qt::WA_NoMousePropagation);
  built->setAccessibleName(placeholder->accessibleName());
  built->setEnabled(placeholder->isEnabled());
  built->setVisible(false);
  if (placeholder->MinimumDate().isValid()) built->SetMinDate(placeholder->MinimumDate());
  if (placeholder->SelectedDate().isValid()) built->setSelectedDate(placeholder->SelectedDate());
  built->stackUnder(placeholder);
  // Where focus goes when the calendar closes with it: the element after it
  // in creation order (its field), as if it had been built in its place.
  QWidget::setTabOrder(placeholder, built);
  calendar.Impl().widget = built;
  // The placeholder may be the caller (its setVisible), so it goes later.
  placeholder->hide();
  placeholder->deleteLater();
  return built;
}

namespace {

// Builds the first calendar of the client area still waiting in its
// placeholder; false when none waits.
bool BuildOneCalendar(QWidget* client) {
  for (QWidget* child : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    auto* waiting = dynamic_cast<vclqt::CalendarPlaceholder*>(child);
    if (waiting == nullptr || vclqt::Widget(*waiting->Calendar()) != waiting) continue;  // not one, or built
    vclqt::BuiltCalendar(*waiting->Calendar());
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

TMonthCalendar::TMonthCalendar(TForm* owner, std::string name, TBounds bounds, TDate designDate)
    : TControl(owner, name,
               std::make_unique<TControlImpl>(
                   Placed(new vclqt::CalendarPlaceholder(ClientOf(owner), this), name, bounds))) {
  // Hidden until shown, as a placeholder that is never shown.
  vclqt::Widget(*this)->setVisible(false);
  SetDate(designDate);
}

namespace {
vclqt::CalendarPlaceholder* Waiting(const TMonthCalendar& calendar) {
  return dynamic_cast<vclqt::CalendarPlaceholder*>(vclqt::Widget(calendar));
}
}  // namespace

TDate vcldriver::CalendarDate(const TMonthCalendar& calendar) {
  if (const auto* waiting = Waiting(calendar)) return ToTDate(waiting->SelectedDate());
  return ToTDate(WidgetAs<QCalendarWidget>(calendar)->selectedDate());
}

void vcldriver::SelectCalendarDate(TMonthCalendar& calendar, TDate date) {
  if (auto* waiting = Waiting(calendar)) return waiting->SetSelectedDate(ToQDate(date));
  WidgetAs<QCalendarWidget>(calendar)->setSelectedDate(ToQDate(date));
}

void vcldriver::SetCalendarLimit(TMonthCalendar& calendar, TDate first) {
  if (auto* waiting = Waiting(calendar)) return waiting->SetMinimumDate(ToQDate(first));
  WidgetAs<vclqt::CalendarWidget>(calendar)->SetMinDate(ToQDate(first));
}

// --- TTimer -----------------------------------------------------------------------

TTimer::TTimer(TForm* owner, std::string name, int intervalMs)
    : TComponent(owner, std::move(name)), impl_(std::make_unique<TTimerImpl>()), interval_(intervalMs) {
  // A precise timer, so ten ticks of 1000 ms take ten seconds.
  impl_->timer.setTimerType(Qt::PreciseTimer);
  impl_->timer.setInterval(intervalMs);
  QObject::connect(&impl_->timer, &QTimer::timeout, [this] { Fire(); });
}

TTimer::~TTimer() = default;

void vcldriver::StartTimer(TTimer& timer) { timer.Impl().timer.start(); }
void vcldriver::StopTimer(TTimer& timer) { timer.Impl().timer.stop(); }

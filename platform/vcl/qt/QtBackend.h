// The Qt 6 Widgets backend's side of the toolkit layer: the widgets behind
// the public types (TFormImpl, TControlImpl, TTimerImpl, TMainMenuImpl,
// TApplicationImpl) and the conversions between the layer's types and Qt's.
//
// Private to the backend, its synthetic input (Simulate.cpp) and the Qt-only
// tests that need a widget (keyboard details, screen-reader names). The
// window unit never includes it.
//
// Units: the layer's 96-dpi units are Qt's device-independent pixels; Qt
// scales them to the screen (QT_SCALE_FACTOR, the screen's pixel ratio).
#pragma once

#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QTimer>
#include <memory>

#include "Controls.h"
#include "Forms.h"
#include "Menus.h"
#include "QtText.h"

inline QDate ToQDate(TDate date) { return QDate(date.year, date.month, date.day); }
inline TDate ToTDate(QDate date) { return {date.year(), date.month(), date.day()}; }

namespace vclqt {

// The form's client area. Mouse moves that reach it are moves over the bare
// background: every element stops its own moves from travelling further.
// Its first paint is the window's first frame: what the window holds back
// until then is built after it (BuildCalendarsLater).
class FormClient final : public QWidget {
 public:
  explicit FormClient(TForm* form);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  TForm* form_;
  bool paintedBefore_ = false;
};

// The form's top-level window: menu bar above, client area below. Keeps the
// title bar empty (see ClearWindowTitle).
class FormWindow final : public QMainWindow {
 public:
  explicit FormWindow(TForm* form);
  FormClient* Client() const { return client_; }
  TForm* Form() const { return form_; }

 protected:
  bool event(QEvent* event) override;

 private:
  TForm* form_;
  FormClient* client_;
  bool frameReported_ = false;
};

// A text label sized to its text; the caption is never markup. Its text is
// laid out (shaped) once, in the font the label has when the caption is set,
// for its width and for every paint; QLabel would shape it again for each.
class LabelWidget final : public QLabel {
 public:
  LabelWidget(QWidget* parent, bool bold);
  // Shows the caption, sized to it and `height` high.
  void SetCaption(const QString& caption, int height);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void LayOut();

  QTextLayout layout_;
  int baselineShift_ = 0;  // how far below the row's top the text is drawn
};

// A square bitmap of the artwork kept as bare pixels in the compiled-in
// resources (premultiplied ARGB, 4 bytes each, no header): shown without
// decoding, and without the image format plugins that reading any image
// file loads. A null image when the resource is missing or not square.
QImage BarePixels(const QString& file);

// A picture of the program's artwork, drawn from bitmaps made for 100 %,
// 150 % and 200 % (the group pictures are drawn from their SVG sources at
// build time): it shows the one TImage::BitmapPercent picks for the scale it
// is painted at, read when it is first painted at that scale, and scaled
// only between those scales.
class ImageWidget final : public QWidget {
 public:
  ImageWidget(QWidget* parent, std::string_view picture);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString artwork_;  // the artwork's name
  QImage image_;
  QString imageFile_;  // the file image_ was read from
};

class EditWidget final : public QLineEdit {
 public:
  EditWidget(QWidget* parent, TEdit* edit);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  TEdit* edit_;
};

class CalendarElement;

class CalendarWidget final : public QCalendarWidget {
 public:
  CalendarWidget(QWidget* parent, TMonthCalendar* calendar);
  void SetMinDate(QDate date);
  // Marks `today` (bold, red) in place of the day marked before.
  void MarkToday(QDate today);
  QDate MarkedToday() const { return today_; }
  // Chooses day names for the header that fit the columns.
  void FitHeader();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FollowPage(int year, int month);
  void WatchClicks(QObject* object);
  // A day's look: today's mark, greyed before the limit, or plain.
  QTextCharFormat DayFormat(QDate day) const;

  TMonthCalendar* calendar_;
  bool clickPending_ = false;
  QDate limit_;  // invalid: no limit
  QDate today_;  // invalid: none marked yet
};

// Holds a month calendar's place until its calendar is built. A calendar is
// the costliest element of the window (navigation bar, month menu, a table of
// 49 cells) and both are hidden at start, so the form shows its first frame
// without them and builds them in idle time right after (BuildCalendarsLater);
// showing a calendar, or anything else that needs it earlier, builds it at
// once. The calendar then takes over the placeholder's place, stacking and
// name. Kept by the rule for start-up work: it stays while it saves at least
// 2 % of the start-up to the first paint (BENCHMARKS.md has its figure).
class CalendarPlaceholder final : public QWidget {
 public:
  CalendarPlaceholder(QWidget* parent, CalendarElement* element);
  void setVisible(bool visible) override;
  CalendarElement* Element() const { return element_; }

 private:
  CalendarElement* element_;
};

}  // namespace vclqt

// What the backend keeps for an element: its widget, a child of the form's
// client area.
struct TControlImpl {
  explicit TControlImpl(QWidget* w) : widget(w) {}
  virtual ~TControlImpl() { delete widget.data(); }
  TControlImpl(const TControlImpl&) = delete;
  TControlImpl& operator=(const TControlImpl&) = delete;
  QPointer<QWidget> widget;
};

namespace vclqt {

// A month calendar's record: a placeholder until the calendar is built, the
// calendar from then on. Until then the placeholder's record keeps the
// selected date and the limit and hands both to the calendar it is replaced
// by; the shared part has checked the date against the limit already.
class CalendarElement final : public TControlImpl {
 public:
  CalendarElement(QWidget* parent, TMonthCalendar* calendar);
  bool IsBuilt() const { return built_; }
  // The calendar, built now if it was not yet.
  CalendarWidget* Built();
  TDate Date() const;
  void Select(TDate date);
  void SetLimit(TDate first);
  void MarkToday(TDate today);

 private:
  TMonthCalendar* calendar_;
  bool built_ = false;
  QDate selected_;
  QDate minimum_;  // invalid: no limit
  QDate today_;
};

// The calendar behind a month calendar element, built now if it was not yet.
CalendarWidget* BuiltCalendar(TMonthCalendar& calendar);

// Once the form's client area has been painted for the first time, builds
// every calendar still waiting in a placeholder, one per idle turn of the
// event loop, so a pointer move between two builds is handled in between.
void BuildCalendarsLater(QWidget* client);

// Hands the keys meant for a form to the shared part as the layer's own
// keys (vclevents::KeyPressed) before any widget sees them. Once per
// application; every form calls it.
void RouteKeys();

// Starts Qt; where its platform finds no screen, the process ends with one
// line on standard error and status 1 (Start.cpp).
std::unique_ptr<QApplication> StartQt(int& argc, char** argv);

// Makes the program's style (Style.cpp) the application's, before any widget.
void UseProgramStyle();

// Empties the window's title properties (X11's WM_NAME and _NET_WM_NAME).
// Qt never lets a title be empty: it puts the application name there.
void ClearWindowTitle(QWidget* window);
// The same after each event that made Qt write the title (a window's event()
// calls it once it has handled the event).
void KeepTitleEmpty(QWidget* window, const QEvent* handled);

}  // namespace vclqt

struct TFormImpl {
  std::unique_ptr<vclqt::FormWindow> window;
  vclqt::FormClient* client = nullptr;  // owned by the window
};

struct TTimerImpl {
  QTimer timer;
};

struct TMainMenuImpl {
  QPointer<QMenuBar> bar;  // owned by the form's window once set
  QHash<const TMenuItem*, QAction*> actions;
};

struct TApplicationImpl {
  std::unique_ptr<QApplication> qt;
};

namespace vclqt {

// The widget behind an element.
inline QWidget* Widget(const TControl& control) { return control.Impl().widget.data(); }
template <class W>
W* WidgetAs(const TControl& control) {
  return static_cast<W*>(control.Impl().widget.data());
}
inline FormWindow* Window(const TForm& form) { return form.Impl().window.get(); }
inline FormClient* Client(const TForm& form) { return form.Impl().client; }

}  // namespace vclqt

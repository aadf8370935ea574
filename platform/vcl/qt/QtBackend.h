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
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "Controls.h"
#include "Forms.h"
#include "Menus.h"
#include "QtText.h"

class QSvgRenderer;

inline QDate ToQDate(TDate date) { return QDate(date.year, date.month, date.day); }
inline TDate ToTDate(QDate date) { return {date.year(), date.month(), date.day()}; }

namespace vclqt {

// The form's client area. Mouse moves that reach it are moves over the bare
// background: every element stops its own moves from travelling further.
class FormClient final : public QWidget {
 public:
  explicit FormClient(TForm* form);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  TForm* form_;
};

// The form's top-level window: menu bar above, client area below. Keeps the
// title bar empty (see ClearWindowTitle).
class FormWindow final : public QMainWindow {
 public:
  explicit FormWindow(TForm* form);
  FormClient* Client() const { return client_; }

 protected:
  bool event(QEvent* event) override;

 private:
  FormClient* client_;
};

// A text label sized to its text; the caption is never markup.
class LabelWidget final : public QLabel {
 public:
  LabelWidget(QWidget* parent, bool bold);
  void SetCaption(const QString& caption);
  void SetAccessibleLabel(const QString& prefix, const QString& placeholder, const QString& unsetText);

 private:
  void UpdateAccessibleName();
  QString accessiblePrefix_, placeholder_, unsetText_;
};

// A picture of the program's artwork: an SVG drawn as vector at any scale,
// or a bitmap through QIcon, which picks an @2x file on high-density screens.
class ImageWidget final : public QWidget {
 public:
  ImageWidget(QWidget* parent, std::string_view picture);
  ~ImageWidget() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::unique_ptr<QSvgRenderer> svg_;
  QIcon bitmap_;
};

class EditWidget final : public QLineEdit {
 public:
  EditWidget(QWidget* parent, TEdit* edit);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TEdit* edit_;
};

class ButtonWidget final : public QPushButton {
 public:
  ButtonWidget(QWidget* parent, TBitBtn* button);
};

class CalendarWidget final : public QCalendarWidget {
 public:
  CalendarWidget(QWidget* parent, TMonthCalendar* calendar);
  // Hands a navigation key to the day table (arrows, page keys, Home, End).
  void Navigate(QKeyEvent* event);
  void SetMinDate(QDate date);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FollowPage(int year, int month);
  void WatchClicks(QObject* object);

  TMonthCalendar* calendar_;
  bool clickPending_ = false;
};

// Empties the window's title properties (X11's WM_NAME and _NET_WM_NAME).
// Qt never lets a title be empty: it puts the application name there.
void ClearWindowTitle(QWidget* window);

}  // namespace vclqt

struct TFormImpl {
  explicit TFormImpl(TForm* form);
  ~TFormImpl();
  std::unique_ptr<vclqt::FormWindow> window;
  vclqt::FormClient* client;  // owned by the window
  bool shownBefore = false;
};

struct TControlImpl {
  explicit TControlImpl(QWidget* w) : widget(w) {}
  ~TControlImpl() { delete widget.data(); }
  QPointer<QWidget> widget;  // a child of the form's client area
};

struct TTimerImpl {
  QTimer timer;
};

struct TMainMenuImpl {
  QPointer<QMenuBar> bar;  // owned by the form's window once set
  QHash<const TMenuItem*, QAction*> actions;
};

struct TApplicationImpl {
  TApplicationImpl(int& argc, char** argv) : qt(argc, argv) {}
  QApplication qt;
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

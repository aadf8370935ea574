// The window elements the program uses, as thin classes over Qt widgets:
// labels, pictures, edit fields, the picture button, the month calendar and
// the timer. Each is created on a form's client area at a fixed place given
// in 96-dpi units, carries its element name as objectName, and stops mouse
// moves over it from reaching the form (a move over an element belongs to
// that element, as in the toolkit the program was designed on).
//
// Event properties (OnClick, OnMouseMove, OnTimer) are plain callables; they
// run through the application's Dispatch, so an exception in a handler ends
// in the error box and never in Qt. Only what the program needs is here.
#pragma once

#include <QCalendarWidget>
#include <QDate>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "Forms.h"

class QSvgRenderer;

struct TBounds {
  int left, top, width, height;
};

// Text label, sized to its text (AutoSize). Always plain text.
class TLabel : public QLabel {
  Q_OBJECT
 public:
  TLabel(QWidget* parent, const QString& name, int left, int top, const QString& caption, bool bold = false);
  QString Caption() const { return text(); }
  void SetCaption(const QString& caption);
  // What a screen reader says: prefix followed by the caption ("Liebe: 5").
  // Placeholder captions are read as `unsetText` instead.
  void SetAccessibleLabel(const QString& prefix, const QString& placeholder, const QString& unsetText);

 private:
  void UpdateAccessibleName();
  QString accessiblePrefix_, placeholder_, unsetText_;
};

// A picture: an SVG drawn as vector at any scale, or a bitmap through QIcon,
// which picks an @2x file on high-density screens.
class TImage : public QWidget {
  Q_OBJECT
 public:
  TImage(QWidget* parent, const QString& name, TBounds bounds, const QString& picture);
  ~TImage() override;
  QString Picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString picture_;
  std::unique_ptr<QSvgRenderer> svg_;
  QIcon bitmap_;
};

class TMonthCalendar;

class TEdit : public QLineEdit {
  Q_OBJECT
 public:
  TEdit(QWidget* parent, const QString& name, TBounds bounds);
  void SetReadOnly(bool readOnly) { setReadOnly(readOnly); }
  QString Text() const { return text(); }
  void SetText(const QString& text) { setText(text); }

  TMouseMoveEvent OnMouseMove;  // every move over the field, button pressed or not

  // The keyboard way to a field that is filled from a calendar: reaching the
  // field with Tab opens the calendar, the arrow and page keys move its date,
  // Enter or Space takes the date (the calendar's click handler), Escape
  // closes it, and leaving with Tab closes it too. The mouse is not affected.
  void SetKeyboardCalendar(TMonthCalendar* calendar) { calendar_ = calendar; }

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TMonthCalendar* calendar_ = nullptr;
};

// Push button. The caption may hold "\r\n" for a second line.
class TBitBtn : public QPushButton {
  Q_OBJECT
 public:
  TBitBtn(QWidget* parent, const QString& name, TBounds bounds, const QString& caption);
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);

  TNotifyEvent OnClick;

 private:
  QString caption_;
};

// Single-date month calendar: one month, today marked, first day of the week
// from the user's locale. Navigating to another month moves the selection to
// the same day there (the last day of a shorter month, never outside the
// limits), so the selected date is always in the month the user sees.
// OnClick runs after every click anywhere in it, navigation included, once the
// click has done its work.
class TMonthCalendar : public QCalendarWidget {
  Q_OBJECT
 public:
  TMonthCalendar(QWidget* parent, const QString& name, TBounds bounds, QDate designDate);
  QDate Date() const { return selectedDate(); }
  void SetDate(QDate date) { setSelectedDate(date); }
  // Days before the limit cannot be picked and are shown greyed.
  void SetMinDate(QDate date);
  void Show() { show(); }
  void Hide() { hide(); }
  void BringToFront() { raise(); }
  // Runs the click handler, as a click in the calendar does.
  void Click();
  // Hands a navigation key to the day table (arrows, page keys, Home, End).
  void Navigate(QKeyEvent* event);

  TNotifyEvent OnClick;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FollowPage(int year, int month);
  void WatchClicks(QObject* object);

  bool clickPending_ = false;
};

// Fires OnTimer every Interval milliseconds while Enabled. Enabling a running
// timer changes nothing: its rhythm is kept. Uses a precise timer, so ten
// ticks of 1000 ms take ten seconds.
class TTimer : public QObject {
  Q_OBJECT
 public:
  explicit TTimer(QObject* parent, const QString& name, int intervalMs = 1000);
  bool Enabled() const { return timer_.isActive(); }
  void SetEnabled(bool enabled);
  int Interval() const { return timer_.interval(); }
  // One tick, as the running timer delivers it (through Dispatch); nothing
  // while disabled. Tests drive the reveal with it instead of waiting.
  void Fire();

  TNotifyEvent OnTimer;

 private:
  QTimer timer_;
};

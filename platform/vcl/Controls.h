// The window elements the program uses: labels, pictures, edit fields, the
// picture button, the month calendar and the timer. Each is created on a
// form's client area at a fixed place given in 96-dpi units, carries its
// design name, and keeps mouse moves over it from reaching the form (a move
// over an element belongs to that element, as in the toolkit the program was
// designed on).
//
// Event properties (OnClick, OnMouseMove, OnTimer) are plain callables; they
// run through the application's Dispatch, so an exception in a handler ends
// in the error box and never in the backend. Only what the program needs is
// here. What an element is (its place, caption, boldness, flags) is kept
// here; the backend's widget behind TControlImpl only shows it (Driver.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Forms.h"

// An element with a place on the client area.
class TControl : public TComponent {
 public:
  ~TControl() override;

  // Where the element lies, in 96-dpi client units.
  TBounds BoundsRect() const { return bounds_; }
  // The element's own flag, as the design sets it; the window need not be
  // shown.
  bool Visible() const { return visible_; }
  void Show();
  void Hide();
  // In front of every other element of the form.
  void BringToFront();
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // True while the element (or a part of it) has the keyboard focus.
  bool Focused() const;
  // What a screen reader says for the element.
  void SetAccessibleName(selvora::TextView name);

  TControlImpl& Impl() const { return *impl_; }

 protected:
  // Registers with the owner; the element's class makes the backend's
  // widget (Attach) once its own state is set.
  TControl(TForm* owner, std::string name, TBounds bounds, bool visible = true);
  void Attach(TControlImpl* impl);
  void SetBounds(TBounds bounds) { bounds_ = bounds; }
  // Takes the size the element's content needs at the form's present scale
  // (a label its caption's, a calendar its minimum).
  virtual void Refit() {}
  // Brings what the element shows up to date just before it is shown.
  virtual void BeforeShow() {}

 private:
  friend void vclevents::ScaleChanged(TForm& form);
  std::unique_ptr<TControlImpl, TImplEnd> impl_;
  TBounds bounds_;
  bool visible_;
  bool enabled_ = true;
};

// Text label, sized to its text, kHeight high in the window's font. The
// caption is always plain text: an ampersand shows as an ampersand, markup as
// its characters.
class TLabel final : public TControl {
 public:
  // Every label of the window's font is one row of this height (96-dpi
  // units), whatever its caption.
  static constexpr int kHeight = 13;

  TLabel(TForm* owner, std::string name, int left, int top, selvora::TextView caption, bool bold = false);
  std::string_view ClassName() const override { return "TLabel"; }

  const selvora::Text& Caption() const { return caption_; }
  void SetCaption(selvora::TextView caption);
  bool Bold() const { return bold_; }
  // What a screen reader says: prefix followed by the caption ("Liebe: 5");
  // a caption equal to `placeholder` is read as `unsetText` instead.
  void SetAccessibleLabel(selvora::TextView prefix, selvora::TextView placeholder, selvora::TextView unsetText);

 private:
  void Fit();
  void Refit() override { Fit(); }
  selvora::Text caption_;
  bool bold_;
  selvora::Text accessiblePrefix_, placeholder_, unsetText_;
};

// A picture from the program's own artwork, drawn to fill its bounds. The
// name is the artwork's ("group1" ... "group6", "clock", "clock_arrow"); any
// other is refused (std::invalid_argument naming it) and nothing is made.
// The bitmap is the one made for the screen's scale (BitmapPercent).
class TImage final : public TControl {
 public:
  TImage(TForm* owner, std::string name, TBounds bounds, std::string_view picture);
  std::string_view ClassName() const override { return "TImage"; }
  const std::string& Picture() const { return picture_; }
  // The scale (100, 150 or 200 %) of the artwork's bitmap for a screen
  // that shows `scale` device pixels per 96-dpi unit: the nearest one at or
  // above it, so a picture is never scaled up between those scales.
  static int BitmapPercent(double scale);

 private:
  std::string picture_;
};

class TMonthCalendar;

// One-line edit field without a length limit. It holds one line: whatever
// is set, typed or pasted, it keeps the text up to the first line break (CR
// or LF) or NUL, as the platforms' own one-line fields keep a pasted text,
// so what it shows is what Text() gives.
class TEdit final : public TControl {
 public:
  TEdit(TForm* owner, std::string name, TBounds bounds);
  std::string_view ClassName() const override { return "TEdit"; }

  selvora::Text Text() const;
  void SetText(selvora::TextView text);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  // Where the selection starts and how long it is, in UTF-16 units.
  int SelStart() const;
  int SelLength() const;

  TMouseMoveEvent OnMouseMove;  // every move over the field, button pressed or not

  // The keyboard way to a field that is filled from a calendar: reaching the
  // field with Tab opens the calendar, the arrow and page keys move its date
  // (opening it first when it is closed), Enter or Space takes the date (the
  // calendar's click handler), Escape closes it, and leaving the field and
  // its calendar with Tab closes it too. The mouse is not affected.
  void SetKeyboardCalendar(TMonthCalendar* calendar);
  TMonthCalendar* KeyboardCalendar() const { return calendar_; }

 private:
  TMonthCalendar* calendar_ = nullptr;
  bool readOnly_ = false;
};

// Push button. The caption may hold "\r\n" for a second line; a screen
// reader reads it as one, each line break a space.
class TBitBtn final : public TControl {
 public:
  TBitBtn(TForm* owner, std::string name, TBounds bounds, selvora::TextView caption);
  std::string_view ClassName() const override { return "TBitBtn"; }

  const selvora::Text& Caption() const { return caption_; }
  void SetCaption(selvora::TextView caption);
  // Runs the click handler, as a click, Space or Enter on the focused button
  // does.
  void Click();

  TNotifyEvent OnClick;

 private:
  selvora::Text caption_;
};

// Single-date month calendar: one month, today marked, first day of the week
// from the user's locale. Today is the day Date() gives when the calendar is
// made, shown, clicked or moved to another date, so a window left open over
// midnight marks the new day. Navigating to another month moves the
// selection to the same day there (the last day of a shorter month, never
// outside the limits), so the selected date is always in the month the user
// sees.
// OnClick runs after every click anywhere in it, navigation included, once the
// click has done its work, so the handler sees the date it selected. Where
// the platform's control needs more room than the design gives it, it keeps
// its place and grows to its minimum size instead of being cut. A calendar
// starts hidden.
class TMonthCalendar final : public TControl {
 public:
  TMonthCalendar(TForm* owner, std::string name, TBounds bounds, TDate designDate);
  std::string_view ClassName() const override { return "TMonthCalendar"; }

  TDate Date() const;
  // Selects the date, or the limit where the date lies before it; a date
  // that does not exist (30 February) changes nothing.
  void SetDate(TDate date);
  // Days before the limit cannot be picked; a selection before it moves to
  // it. Without a limit, MinDate is the empty date, before every real one.
  TDate MinDate() const;
  void SetMinDate(TDate date);
  // Runs the click handler, as a click in the calendar does (the keyboard
  // path uses it).
  void Click();

  TNotifyEvent OnClick;

 private:
  void Refit() override;
  void BeforeShow() override { FollowToday(); }
  void FollowToday();
  TDate minDate_{};
  TDate today_{};  // the day marked as today
};

// Fires OnTimer every Interval milliseconds while Enabled. Enabling a running
// timer changes nothing: its rhythm is kept.
class TTimer final : public TComponent {
 public:
  TTimer(TForm* owner, std::string name, int intervalMs = 1000);
  ~TTimer() override;
  std::string_view ClassName() const override { return "TTimer"; }

  bool Enabled() const;
  void SetEnabled(bool enabled);
  int Interval() const;
  // One tick, as the running timer delivers it (through Dispatch); nothing
  // while disabled. Tests drive the reveal with it instead of waiting.
  void Fire();

  TNotifyEvent OnTimer;

  TTimerImpl& Impl() const { return *impl_; }

 private:
  std::unique_ptr<TTimerImpl, TImplEnd> impl_;
  int interval_;
  bool enabled_ = false;
};

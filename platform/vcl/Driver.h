// The contract between the shared part of the toolkit layer and a driver
// (the Qt or the Win32 backend). Private to platform/vcl: the window unit
// never includes it.
//
// A driver creates the native windows, turns native input into the few
// neutral events below and offers primitives (geometry, show and hide,
// focus, text, a calendar's date and limit, timers, a modal box, the
// toolkit's start, event loop and end). Every rule that decides how the
// window behaves is written once, in the shared part: the keyboard path to a
// date field's calendar, the tab order, Enter on a button, the selection
// following a calendar's shown month, the calendar's earliest day, the box
// owner, the error text, the application's title and teardown, the names of
// the artwork. A driver does not decide any of these; it only reports what
// happened and does what it is told.
#pragma once

#include "Controls.h"
#include "Forms.h"

namespace vcldriver {

// --- Events a driver reports (the shared part handles them) -----------------

// A key of the layer's own, pressed with no modifier (BackTab: Tab with
// Shift) while one of the form's elements, or the form itself, has the
// keyboard focus.
enum class Key { Tab, BackTab, Enter, Escape, Space, Left, Right, Up, Down, PageUp, PageDown, Home, End };

// True when the layer used the key; the driver then drops it, so the native
// control never sees it.
bool KeyPressed(TForm& form, Key key);

// The user moved the calendar to another month (its arrows or month menu):
// the selection follows.
void ShownMonthChanged(TMonthCalendar& calendar, int year, int month);

// --- Rules a driver asks the shared part ------------------------------------

// The picture's name when it is one of the program's artwork ("group1" ...
// "group6", "clock", "clock_arrow"); throws std::invalid_argument naming it
// otherwise. A picture element asks before it makes anything.
std::string_view KnownPicture(std::string_view picture);

// --- Primitives a driver offers ---------------------------------------------

// Starts the native toolkit (argv is handed to it) with the program's
// style, icon and identity; TApplicationImplEnd ends it.
TApplicationImpl* StartToolkit(int& argc, char** argv);
// The running executable's file, as the platform reports it for the running
// module (never argv[0]).
selvora::Text ExecutablePath();
// Runs the event loop until the main form closes; returns the exit code.
int RunEventLoop(TApplicationImpl& application);
// Handles every event that is waiting, then returns.
void ProcessEvents(TApplicationImpl& application);

// A calendar's selected date; selecting a date (a real one, not before the
// calendar's limit: the shared part sees to both); the calendar's first
// selectable day (the days before it greyed where the platform greys them).
TDate CalendarDate(const TMonthCalendar& calendar);
void SelectCalendarDate(TMonthCalendar& calendar, TDate date);
void SetCalendarLimit(TMonthCalendar& calendar, TDate first);

// Shows or hides the element; enables or disables it. The shared part has
// moved the focus off an element before it goes.
void SetControlVisible(TControl& control, bool visible);
void SetControlEnabled(TControl& control, bool enabled);

// The keyboard focus to the element as Tab gives it: a field's text is then
// selected whole, as the platform does it.
void FocusByTab(TControl& control);
// The keyboard focus to the element as a click gives it (a field's text is
// not selected); with no element, to the form itself.
void Focus(TForm& form, TControl* element);

// Starts the timer's native clock at its interval, or stops it.
void StartTimer(TTimer& timer);
void StopTimer(TTimer& timer);

// A real modal box: one OK button, owned by `owner` (none: no owner), titled
// `title`, the text shown literally.
void ShowMessageBox(const TForm* owner, selvora::TextView title, selvora::TextView text, TMsgBoxKind kind);

// Hands an address to the platform's shell (the default browser), owned by
// `owner`'s window where the platform has owners; the result is ignored.
void OpenAddress(const TForm* owner, selvora::TextView address);

// A line for the developer on standard error (and the debugger's output
// where the platform has one).
void ReportToConsole(const char* line) noexcept;

}  // namespace vcldriver

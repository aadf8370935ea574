// Input as a person gives it, for the window tests: pointer moves, clicks,
// typing and menu choices, delivered through the backend's own event path so
// that the routing the program relies on (a move over an element is that
// element's; a calendar reports a click once it has done its work) is what
// the tests see. Positions are client coordinates in 96-dpi units.
//
// Not part of the program: only tests link it (library selvora_vcl_testing).
// Each call returns after the events it caused have been handled.
#pragma once

#include <optional>

#include "Controls.h"
#include "Forms.h"
#include "Menus.h"

namespace vcltest {

// Brings the backend's own test world back to its start before each test
// (the in-memory backend's clock, screen and recorded boxes); nothing where
// the world is a real platform's. The suites' main calls it.
void StartFresh();

// Makes the form visible and active and waits until it can take input.
// Returns false when the window never came up.
bool ShowAndWait(TForm& form);

// Moves the pointer, no button pressed, to a point of the client area. The
// move goes to whatever lies topmost under the point: a visible element, or
// the bare form.
void MouseMove(TForm& form, int x, int y);

// A left click at a point of an element (its centre by default).
void Click(TControl& control);
void ClickAt(TControl& control, int x, int y);

// A click on a day of the month a calendar shows, or on its arrow to the
// previous or next month.
void ClickDay(TMonthCalendar& calendar, int day);
enum class Arrow { Previous, Next };
void ClickArrow(TMonthCalendar& calendar, Arrow arrow);

// The day the calendar's widget marks as today (the empty date when it marks
// none).
TDate MarkedToday(TMonthCalendar& calendar);

// Keyboard focus to the element, as a click on it would give it.
void Focus(TControl& control);
// Types text into the element that has the keyboard focus.
void Type(TForm& form, selvora::TextView text);
// Puts text on the clipboard and pastes it into the focused field, as
// Control+V does.
void Paste(TForm& form, selvora::TextView text);
// Named keys for the keyboard path.
enum class Key { Tab, BackTab, Enter, Escape, Space, Left, Right, Up, Down, PageUp, PageDown, Home, End };
void Press(TForm& form, Key key);

// Chooses a menu item through the form's menu, as the mouse or keyboard does.
void Choose(TForm& form, TMenuItem& item);

// Probes of what only a backend with a screen can tell: std::nullopt where
// this backend draws nothing (the in-memory one), and the test skips itself
// there with the reason.
//
// True when the label's widget draws its caption character for character:
// no markup, no access-key prefix.
std::optional<bool> DrawsLiterally(const TLabel& label);
// The element's place as the screen shows it, in device pixels, and the
// scale (device pixels per 96-dpi unit) the form was created with.
std::optional<TBounds> DeviceBounds(const TControl& control);
std::optional<double> Scale(const TForm& form);

// The form's frame (title bar and borders included, as far as the platform
// knows them) and the available area of the screen it is on, in the screen's
// pixels.
TBounds Frame(const TForm& form);
TBounds ScreenArea(const TForm& form);

}  // namespace vcltest

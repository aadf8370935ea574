// The events a backend reports to the shared part, which defines every one
// of them: a key in the layer's own codes with its modifiers, a pointer move
// over an element or the bare form, the frame learnt late, a new scale, a
// calendar's new month, a field's changed text. What a backend provides is
// Driver.h; a call's namespace says which side defines it (vclevents: the
// shared part, vcldriver: the backend). Clicks, menu choices and timer ticks
// need no event of their own: the backend calls TMonthCalendar::Click,
// TBitBtn::Click, TMenuItem::Click and TTimer::Fire.
//
// Private to platform/vcl and the tests, as Driver.h is.
#pragma once

#include "Controls.h"
#include "Forms.h"

namespace vclevents {

// A key of the layer's own, as the keyboard gives it, with the modifiers held
// at the time. Tab with Shift is Shift+Tab.
enum class Key { Tab, Enter, Escape, Space, Left, Right, Up, Down, PageUp, PageDown, Home, End };
struct Modifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool other = false;  // any further one (Meta, AltGr's group switch)
};

// While one of the form's elements, or the form itself, has the keyboard
// focus and no menu or box is open. True when the layer used the key: the
// backend then drops it, so the native control never sees it.
bool KeyPressed(TForm& form, Key key, Modifiers modifiers);

// The pointer moved, no matter which button is held, over the element (its
// own 96-dpi coordinates) or over the form's bare client area.
void MouseMoved(TControl& control, int x, int y);
void MouseMovedOverForm(TForm& form, int x, int y);

// The platform learned the form's whole frame (the title bar a window
// manager adds) only once the window was shown the first time: it is placed
// again by the first show's rule. Only the first report counts.
void FrameKnown(TForm& form);

// The form's scale changed (its window moved to a monitor with another) and
// the backend has brought its widgets to it: each element takes the size its
// content needs at the new scale (a label its caption's, a calendar its
// minimum, PlaceControl where that grew).
void ScaleChanged(TForm& form);

// The user moved the calendar to another month (its arrows or month menu):
// the selection follows.
void ShownMonthChanged(TMonthCalendar& calendar, int year, int month);

// A field's text changed by the user's hand (typed, pasted, dropped) or by
// the platform: the shared part keeps its first line.
void FieldTextChanged(TEdit& edit);

// A key in a focused calendar whose platform gives it no keys of its own
// (the in-memory backend): the date moves as a calendar's own keys move it.
void CalendarKeyPressed(TMonthCalendar& calendar, Key key);

}  // namespace vclevents

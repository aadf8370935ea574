// The toolkit layer's small vocabulary: places, dates, event callables, the
// two date services the program takes from the platform (today's date and
// the user's short date form) and month arithmetic.
//
// Every public header of the layer speaks only these types and the core's
// text (UTF-16 code units), never a backend's: the window unit builds the
// same over Qt on Linux and over Win32 on Windows.
#pragma once

#include <compare>
#include <functional>

#include "text.h"

// A place on a form's client area, in pixels at 96 dots per inch. Backends
// scale it to the screen.
struct TBounds {
  int left = 0, top = 0, width = 0, height = 0;
  friend bool operator==(const TBounds&, const TBounds&) = default;
};

// A calendar date without time of day.
struct TDate {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  friend auto operator<=>(const TDate&, const TDate&) = default;
};

using TNotifyEvent = std::function<void()>;
// Position in the receiving element's own coordinates (96-dpi units).
using TMouseMoveEvent = std::function<void(int x, int y)>;

// Today's date on the local clock, or the day a test set through the hook.
TDate Date();
// Tests set their own day here (a midnight without waiting for one); an
// empty hook gives the local clock back. Returns the old hook.
using DateHook = std::function<TDate()>;
DateHook SetDateHook(DateHook hook);

// Month arithmetic of the Gregorian calendar, the same on every backend.
// Whether `date` is a day of that calendar (not 30 February, not month 13),
// within the years -32767..32767.
bool IsValidDate(TDate date);
// The number of days of `month` (1..12) in `year`.
int DaysInMonth(int year, int month);
// The same day `months` months away (back when negative); the last day of
// the month where that month is shorter.
TDate IncMonth(TDate date, int months = 1);
// The date `days` days away (back when negative).
TDate IncDay(TDate date, int days = 1);

// The date written in the user's short date form, as the user's locale
// settings define it: on Linux the C library's LC_TIME (d_fmt), so a user's
// own LC_TIME is honoured; on Windows the user's short date format. Always
// with the full year where the form has one.
selvora::Text DateToStr(TDate date);

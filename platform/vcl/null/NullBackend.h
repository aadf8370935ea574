// The in-memory backend of the toolkit layer: no toolkit, no window system.
// Forms, elements, the keyboard focus, timers and boxes are records in
// memory; input comes from the tests (vcltest, Driver.h) and time from the
// tests' clock (AdvanceClock). It shows that Driver.h is the whole contract: the
// shared window suite runs on it beside Qt and Win32.
//
// What it models is what the shared part relies on: places and stacking (a
// move goes to the topmost visible element under the pointer, or to the bare
// form), focus, a field's text, caret and selection, a calendar's shown
// month, selection and limit, timers on a clock, the menu's items. What it
// does not model is native: fonts and drawing (a label's width is a fixed
// advance per character), the platform's own keys in a field or calendar
// beyond the caret and the day keys, screen readers, window frames (the
// frame is the client area and the menu bar's row). Those are tested per
// platform (tests/window/qt, tests/window/win32).
//
// Private to the backend, its test input and tests/window/null.
#pragma once

#include <string>
#include <vector>

#include "Controls.h"
#include "Forms.h"
#include "Menus.h"

struct TApplicationImpl {
  bool quitSeen = false;  // the main form was closed
};

struct TFormImpl {
  TForm* form = nullptr;
  bool visible = false;
  TBounds frame{0, 0, 640, 480};  // in the screen's pixels
  int clientWidth = 640, clientHeight = 480;
  selvora::Text caption;
  selvora::Text fontFamily;
  int fontHeight = 0;
  TMainMenu* menu = nullptr;
  TControl* focus = nullptr;        // nullptr: the form itself (while visible)
  std::vector<TControl*> stacking;  // bottom to top
};

struct TControlImpl {
  TControl* control = nullptr;
  TFormImpl* form = nullptr;
  TBounds place;  // where the widget lies, 96-dpi units
  bool visible = true;
  bool enabled = true;
  selvora::Text text;         // a label's or button's caption, a field's text
  selvora::Text name;         // what a screen reader says
  bool readOnly = false;      // fields
  int caret = 0, anchor = 0;  // fields: the selection runs from anchor to caret
  TDate selected{};           // calendars
  TDate limit{};              // calendars: no day before it can be picked
  TDate today{};              // calendars: the day marked as today
  int shownYear = 0, shownMonth = 0;
};

struct TTimerImpl {
  TTimer* timer = nullptr;
  bool running = false;
  long long nextMs = 0;  // on the tests' clock
};

struct TMainMenuImpl {
  std::vector<TMenuItem*> items;
};

namespace vclnull {

// A label's advance per character, in 96-dpi units (bold one more).
inline constexpr int kAdvance = 6;
// The menu bar's row above the client area.
inline constexpr int kMenuBarHeight = 20;

// The screen's available area, which a first show places the frame on; the
// default is 1280 x 1024 at the origin.
void SetScreen(TBounds area);
// The tests' clock: advancing it fires every running timer whose interval
// passed, in order, each as often as its interval fits.
void AdvanceClock(int ms);
long long ClockMs();
// The boxes shown (with no hook set), in order.
std::vector<TMessageBoxCall>& ShownBoxes();
// The clock at 0 (a running timer due an interval later), the default
// screen, no boxes recorded: the world a test starts in.
void StartFresh();

}  // namespace vclnull

// The whole contract between the shared part of the toolkit layer and a
// backend (Qt Widgets, plain Win32, or the in-memory one the tests use).
// Private to platform/vcl and the tests: the window unit never includes it.
//
// The shared part (Elements.cpp, Common.cpp, Keyboard.cpp, Dates.cpp)
// defines every public method of the layer's classes, keeps what an element
// is (place, caption, boldness, the visible, enabled and read-only flags, a
// form's caption) and writes every rule that decides how the window
// behaves: the tab order and the keyboard path to a date field's calendar,
// which keys and modifiers the layer takes, Enter on a button, the focus
// when its element goes, the selection following a calendar's shown month
// and its earliest day, today's mark, a field's one line, the menus' access
// keys, a label's row height, the artwork's names and the bitmap for a
// scale, the first show's place, the box owner, the error text, the
// application's title and teardown.
//
// A backend defines exactly the functions declared here, as free functions,
// and nothing of the layer's public classes; the records behind the public
// types (TFormImpl, TControlImpl, ...) are its own. vcldriver goes into the
// layer's library (selvora_vcl); vcltest, the tests' input, into the
// backend's testing library (selvora_vcl_testing), which only tests link.
// A backend makes native windows, shows what it is told, reports native
// input as the events of Events.h (which the shared part defines), and
// decides nothing. It reads a shared object only through its public methods
// and never changes it except through them.
#pragma once

#include <optional>
#include <string_view>

#include "Controls.h"
#include "Forms.h"
#include "Menus.h"

namespace vcldriver {

// === The toolkit ===========================================================

// Starts the native toolkit (argv is handed to it) with the program's
// style, icon and identity; EndToolkit ends it, after every form went.
// Where the platform has no screen to show a window on, the process ends
// there with status 1 and one line on standard error that says so and names
// what was looked at.
TApplicationImpl* StartToolkit(int& argc, char** argv);
void EndToolkit(TApplicationImpl* toolkit) noexcept;
// The running executable's file, as the platform reports it for the running
// module (never argv[0]).
selvora::Text ExecutablePath();
// Runs the event loop until the main form closes; returns the exit code.
int RunEventLoop(TApplicationImpl& toolkit);
// Handles every event that is waiting, then returns.
void ProcessEvents(TApplicationImpl& toolkit);

// A real modal box: one OK button, owned by `owner` (none: no owner), titled
// `title` (an empty title stays empty), the text shown literally.
void ShowMessageBox(const TForm* owner, selvora::TextView title, selvora::TextView text, TMsgBoxKind kind);
// Hands an address to the platform's shell (the default browser), owned by
// `owner`'s window where the platform has owners; the result is ignored.
void OpenAddress(const TForm* owner, selvora::TextView address);
// Today's date on the platform's local clock, and the date in the user's
// short date form (DateToStr's rule, SysUtils.h).
TDate Today();
selvora::Text ShortDate(TDate date);
// A line for the developer on standard error (and the debugger's output
// where the platform has one).
void ReportToConsole(const char* line) noexcept;

// === Forms =================================================================

// The form's top-level window, not shown, with the toolkit's default size;
// DestroyForm ends it once its components went.
TFormImpl* NewForm(TForm& form);
void DestroyForm(TFormImpl* window) noexcept;
void SetFormCaption(TForm& form, selvora::TextView caption);
// The client area below the menu bar, in 96-dpi units: asked for, and as the
// window has it now.
void SetFormClientSize(TForm& form, int width, int height);
TBounds FormClientArea(const TForm& form);
// The font of the form and of the elements made afterwards (already made
// ones too, where the platform sets fonts per element): `family` where the
// system has it, the system's sans otherwise; height in pixels at 96 dpi.
void SetFormFont(TForm& form, selvora::TextView family, int pixelHeight);
// The menu bar shown above the client area (none: nullptr).
void SetFormMenu(TForm& form, TMainMenu* menu);
// Before the first show: the window's frame (title bar and borders included
// as far as the platform knows them before the window is mapped) and the
// available area of the screen it will appear on, both in the screen's
// pixels; false when there is no screen. MoveForm puts the frame's top-left
// corner there.
bool FrameAndScreen(const TForm& form, TBounds& frame, TBounds& area);
void MoveForm(TForm& form, int left, int top);
// Shows the window, in front and active; closes it (closing the main form
// ends the event loop); whether it is on the screen.
void ShowForm(TForm& form);
void CloseForm(TForm& form);
bool FormVisible(const TForm& form);

// === Elements ==============================================================

// Each makes the element's native widget on its form's client area at
// control.BoundsRect(), shown per control.Visible(), in the form's font;
// DestroyControl ends it.
// A label shows label.Caption() (bold per label.Bold()), sized to its text
// and label.BoundsRect().height high; LabelWidth is the width it took.
TControlImpl* NewLabel(TLabel& label);
void SetLabelCaption(TLabel& label);
int LabelWidth(const TLabel& label);
// A picture draws image.Picture() filling its place, from the bitmap for
// TImage::BitmapPercent of the screen's scale.
TControlImpl* NewImage(TImage& image);
TControlImpl* NewEdit(TEdit& edit);
// A button shows its caption, "\r\n" breaking the line.
TControlImpl* NewButton(TBitBtn& button);
void SetButtonCaption(TBitBtn& button);
// A calendar, hidden; what the native control needs at least to show one
// month in the form's font (96-dpi units, 0 where it takes any size).
TControlImpl* NewCalendar(TMonthCalendar& calendar);
TBounds CalendarMinimumSize(const TMonthCalendar& calendar);
void DestroyControl(TControlImpl* widget) noexcept;

// Moves the widget to control.BoundsRect().
void PlaceControl(TControl& control);
// Shows or hides the element; enables or disables it. The shared part has
// moved the focus off an element before it goes.
void SetControlVisible(TControl& control, bool visible);
void SetControlEnabled(TControl& control, bool enabled);
// In front of the form's other elements.
void BringToFront(TControl& control);
// What a screen reader says for the element, where the platform lets an
// element have a name of its own.
void SetAccessibleName(TControl& control, selvora::TextView name);

// True while the element, or a part of it, has the keyboard focus.
bool HasFocus(const TControl& control);
// The keyboard focus to the element as Tab gives it: a field's text is then
// selected whole.
void FocusByTab(TControl& control);
// The keyboard focus to the element as a click gives it (a field's text is
// not selected); with no element, to the form itself.
void Focus(TForm& form, TControl* element);

// A field's text as the user left it; replacing it; refusing typing or not;
// its selection, in UTF-16 units.
selvora::Text EditText(const TEdit& edit);
void SetEditText(TEdit& edit, selvora::TextView text);
void SetEditReadOnly(TEdit& edit, bool readOnly);
struct Selection {
  int start = 0, length = 0;
};
Selection EditSelection(const TEdit& edit);

// A calendar's selected date; selecting a date (a real one, not before the
// calendar's limit: the shared part sees to both); the calendar's first
// selectable day (the days before it greyed where the platform greys them).
TDate CalendarDate(const TMonthCalendar& calendar);
void SelectCalendarDate(TMonthCalendar& calendar, TDate date);
void SetCalendarLimit(TMonthCalendar& calendar, TDate first);
// The day the calendar marks as today, in place of the one marked before.
void MarkToday(TMonthCalendar& calendar, TDate today);

// === Timers and menus ======================================================

// A timer's native clock, which calls TTimer::Fire every interval while it
// runs.
TTimerImpl* NewTimer(TTimer& timer);
void DestroyTimer(TTimerImpl* clock) noexcept;
void StartTimer(TTimer& timer);
void StopTimer(TTimer& timer);

// A menu bar; a top-level menu added to it with its items (the captions as
// shown, access keys marked, are the shared part's); choosing an item calls
// TMenuItem::Click.
TMainMenuImpl* NewMenuBar(TMainMenu& menu);
void DestroyMenuBar(TMainMenuImpl* bar) noexcept;
void AddMenu(TMainMenu& menu, const TMainMenu::Menu& entry);

}  // namespace vcldriver

// === Test input (selvora_vcl_testing) ======================================
//
// Input as a person gives it, for the window tests: pointer moves, clicks,
// typing and menu choices, delivered through the backend's own event path so
// that the routing the program relies on (a move over an element is that
// element's; a calendar reports a click once it has done its work) is what
// the tests see. Positions are client coordinates in 96-dpi units.
//
// Not part of the program: only tests link it (library selvora_vcl_testing).
// Each call returns after the events it caused have been handled.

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

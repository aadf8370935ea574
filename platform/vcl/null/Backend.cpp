// The in-memory backend's side of Driver.h: records instead of windows (see
// NullBackend.h).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Driver.h"
#include "NullBackend.h"

using selvora::Text;
using selvora::TextView;

namespace {

// The state shared by the whole backend, as opposed to the records kept per form and element. The
// timers are borrowed pointers: NewTimer adds them and DestroyTimer removes and frees them. The
// boxes are copies in the order shown.
struct World {
  TBounds screen{0, 0, 1280, 1024};
  long long clockMs = 0;
  std::vector<TTimerImpl*> timers;
  std::vector<TMessageBoxCall> boxes;
};

// Built on first use and then the same object for the whole process, so a test's changes stay
// until StartFresh.
World& TheWorld() {
  static World world;
  return world;
}

// Shared start of each element's record. The form's record must exist already, because the new one
// keeps a pointer to it and is pushed on top of its stacking. The caller takes ownership;
// DestroyControl undoes both steps.
TControlImpl* NewRecord(TControl& control) {
  auto* impl = new TControlImpl;
  impl->control = &control;
  impl->form = &control.Owner()->Impl();
  impl->place = control.BoundsRect();
  impl->visible = control.Visible();
  impl->form->stacking.push_back(&control);
  return impl;
}

}  // namespace

void vclnull::SetScreen(TBounds area) { TheWorld().screen = area; }
long long vclnull::ClockMs() { return TheWorld().clockMs; }
std::vector<TMessageBoxCall>& vclnull::ShownBoxes() { return TheWorld().boxes; }

void vclnull::StartFresh() {
  World& world = TheWorld();
  // The list is taken out before the world is replaced. If it went with the old world, timers that
  // still exist would no longer be found by AdvanceClock and would stop firing.
  std::vector<TTimerImpl*> timers = std::move(world.timers);  // the timers' objects live on
  world = World{};
  world.timers = std::move(timers);
  // The clock is back at 0, so due times from the old clock are replaced: a timer of 500 ms is
  // next due at 500, however far the previous test had run.
  for (TTimerImpl* t : world.timers) t->nextMs = std::max(1, t->timer->Interval());
}

// Steps from one due time to the next instead of jumping to the end, so each handler sees the
// clock at its own moment. With one timer of 100 ms started at 0, advancing by 250 fires it at 100
// and 200, leaves it due at 300 and the clock at 250.
void vclnull::AdvanceClock(int ms) {
  World& world = TheWorld();
  const long long until = world.clockMs + ms;
  for (;;) {
    // The timer due first; a handler may start or stop timers.
    TTimerImpl* next = nullptr;
    for (TTimerImpl* t : world.timers) {
      // Timers due at the same moment fire in the order they were created, as the strict
      // comparison keeps the first one found.
      if (t->running && t->nextMs <= until && (next == nullptr || t->nextMs < next->nextMs)) next = t;
    }
    if (next == nullptr) break;
    world.clockMs = next->nextMs;
    // Counted from the due time, not from the end of the advance, so the rhythm does not drift. At
    // least 1 ms is added, since an interval of 0 would stay due forever and the loop would not
    // end. This comes before Fire so that a handler that restarts or stops its timer has the last
    // word.
    next->nextMs += std::max(1, next->timer->Interval());
    next->timer->Fire();
  }
  world.clockMs = until;
}

// --- The toolkit -----------------------------------------------------------------

TApplicationImpl* vcldriver::StartToolkit(int&, char**) { return new TApplicationImpl; }
void vcldriver::EndToolkit(TApplicationImpl* toolkit) noexcept { delete toolkit; }

// The running process's file, as Linux reports it (/proc/self/exe names it
// whatever argv[0] says).
Text vcldriver::ExecutablePath() {
  char path[4096];
  const ssize_t got = ::readlink("/proc/self/exe", path, sizeof path);
  // readlink writes no terminating zero, so the length comes from its result; a failure (-1) gives
  // an empty text.
  return got > 0 ? selvora::FromUtf8(std::string_view(path, static_cast<std::size_t>(got))) : Text();
}

// Nothing but the clock makes anything happen without input: the loop runs
// the timers until the main form closes or none runs.
int vcldriver::RunEventLoop(TApplicationImpl& toolkit) {
  World& world = TheWorld();
  while (!toolkit.quitSeen) {
    // -1 stands for no running timer found yet; due times on this clock are not negative.
    long long due = -1;
    for (const TTimerImpl* t : world.timers) {
      if (t->running && (due < 0 || t->nextMs < due)) due = t->nextMs;
    }
    if (due < 0) break;
    // Advances just to the earliest due time: with the clock at 200 and timers due at 260 and 500,
    // by 60. The quit flag is looked at between such steps, so other timers due at that same
    // moment still fire after a handler closes the main form.
    vclnull::AdvanceClock(static_cast<int>(due - world.clockMs));
  }
  return 0;
}

// Input is handled directly when a test gives it, so no events wait in a queue.
void vcldriver::ProcessEvents(TApplicationImpl&) {}

void vcldriver::ShowMessageBox(const TForm*, TextView title, TextView text, TMsgBoxKind kind) {
  // Returns at once, without waiting for an answer. The texts are copied, as the views may not
  // outlive the call.
  TheWorld().boxes.push_back({Text(title), Text(text), kind});
}

void vcldriver::OpenAddress(const TForm*, TextView) {}

void vcldriver::ReportToConsole(const char* line) noexcept {
  std::fputs(line, stderr);
  std::fputc('\n', stderr);
}

// --- Forms -------------------------------------------------------------------------

TFormImpl* vcldriver::NewForm(TForm& form) {
  auto* window = new TFormImpl;
  window->form = &form;
  return window;
}

// The form's elements must be destroyed first: DestroyControl still reaches into this record
// through the pointer each of them holds.
void vcldriver::DestroyForm(TFormImpl* window) noexcept { delete window; }
void vcldriver::SetFormCaption(TForm& form, TextView caption) { form.Impl().caption = Text(caption); }

namespace {

// Keeps the frame's size in step with the client area and the menu, so it runs after either
// changes. A client area of 640 x 480 gives a frame of 640 x 500 with a menu bar. The position is
// left alone.
void FitFrame(TFormImpl& window) {
  window.frame.width = window.clientWidth;
  window.frame.height = window.clientHeight + (window.menu != nullptr ? vclnull::kMenuBarHeight : 0);
}

}  // namespace

void vcldriver::SetFormClientSize(TForm& form, int width, int height) {
  TFormImpl& window = form.Impl();
  window.clientWidth = width;
  window.clientHeight = height;
  FitFrame(window);
}

TBounds vcldriver::FormClientArea(const TForm& form) {
  return {0, 0, form.Impl().clientWidth, form.Impl().clientHeight};
}

void vcldriver::SetFormFont(TForm& form, TextView family, int pixelHeight) {
  form.Impl().fontFamily = Text(family);
  form.Impl().fontHeight = pixelHeight;
}

void vcldriver::SetFormMenu(TForm& form, TMainMenu* menu) {
  form.Impl().menu = menu;
  FitFrame(form.Impl());
}

bool vcldriver::FrameAndScreen(const TForm& form, TBounds& frame, TBounds& area) {
  frame = form.Impl().frame;
  area = TheWorld().screen;
  return true;
}

void vcldriver::MoveForm(TForm& form, int left, int top) {
  form.Impl().frame.left = left;
  form.Impl().frame.top = top;
}

void vcldriver::ShowForm(TForm& form) { form.Impl().visible = true; }

// Closing hides the window; closing the main form ends the event loop.
void vcldriver::CloseForm(TForm& form) {
  form.Impl().visible = false;
  // Application may be null when a form is closed without one. Closing any other form only hides
  // it and leaves the loop running.
  if (Application != nullptr && Application->MainForm() == &form) Application->Impl().quitSeen = true;
}

bool vcldriver::FormVisible(const TForm& form) { return form.Impl().visible; }

// --- Elements ----------------------------------------------------------------------

namespace {

int Advance(const TLabel& label) { return vclnull::kAdvance + (label.Bold() ? 1 : 0); }

void FitLabel(TControlImpl& impl, const TLabel& label) {
  impl.text = label.Caption();
  // Ten characters take 60 units, or 70 in bold. An empty caption still gets a width of 1.
  impl.place.width = std::max(1, static_cast<int>(impl.text.size()) * Advance(label));
  impl.place.height = label.BoundsRect().height;
}

// Where the focus goes, a field loses its selection, as the platforms do.
void MoveFocus(TFormImpl& window, TControl* to) {
  if (window.focus != nullptr && window.focus != to) {
    TControlImpl& leaving = window.focus->Impl();
    // Collapses the selection onto the caret, which stays where it was. Focusing the element that
    // already has the focus skips this and keeps its selection.
    leaving.anchor = leaving.caret;
  }
  window.focus = to;
}

}  // namespace

TControlImpl* vcldriver::NewLabel(TLabel& label) {
  TControlImpl* impl = NewRecord(label);
  FitLabel(*impl, label);
  return impl;
}

void vcldriver::SetLabelCaption(TLabel& label) { FitLabel(label.Impl(), label); }
int vcldriver::LabelWidth(const TLabel& label) { return label.Impl().place.width; }
TControlImpl* vcldriver::NewImage(TImage& image) { return NewRecord(image); }
TControlImpl* vcldriver::NewEdit(TEdit& edit) { return NewRecord(edit); }

TControlImpl* vcldriver::NewButton(TBitBtn& button) {
  TControlImpl* impl = NewRecord(button);
  impl->text = button.Caption();
  return impl;
}

void vcldriver::SetButtonCaption(TBitBtn& button) { button.Impl().text = button.Caption(); }

TControlImpl* vcldriver::NewCalendar(TMonthCalendar& calendar) {
  TControlImpl* impl = NewRecord(calendar);
  // A calendar starts hidden here whatever its Visible() says, until SetControlVisible shows it.
  impl->visible = false;
  return impl;
}

TBounds vcldriver::CalendarMinimumSize(const TMonthCalendar&) { return {}; }

// Takes the element out of the stacking and the focus before freeing its record, so the form keeps
// no pointer to something gone. The focus is cleared directly, as a record about to be deleted
// needs no selection collapsed.
void vcldriver::DestroyControl(TControlImpl* widget) noexcept {
  TFormImpl& window = *widget->form;
  std::erase(window.stacking, widget->control);
  if (window.focus == widget->control) window.focus = nullptr;
  delete widget;
}

void vcldriver::PlaceControl(TControl& control) { control.Impl().place = control.BoundsRect(); }

void vcldriver::SetControlVisible(TControl& control, bool visible) {
  TControlImpl& impl = control.Impl();
  impl.visible = visible;
  // An element that still holds the focus when it is hidden gives it up to the form itself, which
  // a null focus stands for.
  if (!visible && impl.form->focus == &control) MoveFocus(*impl.form, nullptr);
}

void vcldriver::SetControlEnabled(TControl& control, bool enabled) {
  TControlImpl& impl = control.Impl();
  impl.enabled = enabled;
  if (!enabled && impl.form->focus == &control) MoveFocus(*impl.form, nullptr);
}

void vcldriver::BringToFront(TControl& control) {
  std::vector<TControl*>& stacking = control.Impl().form->stacking;
  // Removed first so that the element is listed once, then added at the end, which is the top.
  std::erase(stacking, &control);
  stacking.push_back(&control);
}

void vcldriver::SetAccessibleName(TControl& control, TextView name) { control.Impl().name = Text(name); }

bool vcldriver::HasFocus(const TControl& control) {
  const TControlImpl& impl = control.Impl();
  // A hidden form remembers its focused element, but nothing counts as focused until the form is
  // shown.
  return impl.form->visible && impl.form->focus == &control;
}

void vcldriver::FocusByTab(TControl& control) {
  TControlImpl& impl = control.Impl();
  MoveFocus(*impl.form, &control);
  // Arriving by Tab selects a field's whole text, from anchor 0 to a caret at the end. Focus
  // leaves the selection as it is.
  if (dynamic_cast<TEdit*>(&control) != nullptr) {
    impl.anchor = 0;
    impl.caret = static_cast<int>(impl.text.size());
  }
}

void vcldriver::Focus(TForm& form, TControl* element) { MoveFocus(form.Impl(), element); }

Text vcldriver::EditText(const TEdit& edit) { return edit.Impl().text; }

void vcldriver::SetEditText(TEdit& edit, TextView text) {
  TControlImpl& impl = edit.Impl();
  impl.text = Text(text);
  // New text puts the caret at its end with nothing selected, so no old position can lie beyond a
  // shorter text.
  impl.caret = impl.anchor = static_cast<int>(impl.text.size());
}

void vcldriver::SetEditReadOnly(TEdit& edit, bool readOnly) { edit.Impl().readOnly = readOnly; }

vcldriver::Selection vcldriver::EditSelection(const TEdit& edit) {
  const TControlImpl& impl = edit.Impl();
  // Start and length, whichever way the selection was made: anchor 5 and caret 2 give start 2 and
  // length 3.
  return {std::min(impl.caret, impl.anchor), std::abs(impl.caret - impl.anchor)};
}

TDate vcldriver::CalendarDate(const TMonthCalendar& calendar) { return calendar.Impl().selected; }

// The calendar shows the month of its selection.
void vcldriver::SelectCalendarDate(TMonthCalendar& calendar, TDate date) {
  TControlImpl& impl = calendar.Impl();
  impl.selected = date;
  impl.shownYear = date.year;
  impl.shownMonth = date.month;
}

void vcldriver::SetCalendarLimit(TMonthCalendar& calendar, TDate first) { calendar.Impl().limit = first; }
void vcldriver::MarkToday(TMonthCalendar& calendar, TDate today) { calendar.Impl().today = today; }

// --- Timers and menus --------------------------------------------------------------

TTimerImpl* vcldriver::NewTimer(TTimer& timer) {
  auto* clock = new TTimerImpl;
  clock->timer = &timer;
  TheWorld().timers.push_back(clock);
  return clock;
}

void vcldriver::DestroyTimer(TTimerImpl* clock) noexcept {
  // Leaves the world's list before it is freed, as AdvanceClock and RunEventLoop follow every
  // pointer in it.
  std::erase(TheWorld().timers, clock);
  delete clock;
}

void vcldriver::StartTimer(TTimer& timer) {
  TTimerImpl& clock = timer.Impl();
  clock.running = true;
  // Starting a timer that already runs begins a full interval anew from the present clock.
  clock.nextMs = TheWorld().clockMs + std::max(1, timer.Interval());
}

void vcldriver::StopTimer(TTimer& timer) { timer.Impl().running = false; }

TMainMenuImpl* vcldriver::NewMenuBar(TMainMenu&) { return new TMainMenuImpl; }
void vcldriver::DestroyMenuBar(TMainMenuImpl* bar) noexcept { delete bar; }

void vcldriver::AddMenu(TMainMenu& menu, const TMainMenu::Menu& entry) {
  // The items of all menus go into one flat list in the order added; which menu an item belongs to
  // is not kept here.
  for (TMenuItem* item : entry.items) menu.Impl().items.push_back(item);
}

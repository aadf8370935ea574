// The window's keyboard rules, the same on every backend: which keys and
// modifiers the layer takes, the tab order, the keyboard path to a date
// field's calendar, Enter on a button, where the focus goes when its element
// is hidden or disabled, the calendar's selection following the month it
// shows, and a calendar's own keys where its platform has none. The
// backends report keys in the layer's own codes (Events.h) and do what they
// are told.
#include <algorithm>
#include <vector>

#include "Controls.h"
#include "Driver.h"
#include "Events.h"
#include "Rules.h"

namespace {

using vclevents::Key;

// Elements Tab can reach: fields, buttons and calendars, in the order they
// were created (the design's tab order), while shown and enabled. A calendar
// is hidden most of the time; once shown (by hovering or by the keyboard
// path) it takes its place in the order.
bool TakesTab(const TComponent* component) {
  const auto* control = dynamic_cast<const TControl*>(component);
  if (control == nullptr) return false;
  const bool kind = dynamic_cast<const TEdit*>(control) != nullptr ||
                    dynamic_cast<const TBitBtn*>(control) != nullptr ||
                    dynamic_cast<const TMonthCalendar*>(control) != nullptr;
  return kind && control->Visible() && control->Enabled();
}

TControl* FocusedElement(const TForm& form) {
  for (TComponent* component : form.Components()) {
    if (auto* control = dynamic_cast<TControl*>(component); control != nullptr && control->Focused()) return control;
  }
  return nullptr;
}

// The calendar that belongs to an element for the keyboard path: a field's
// own calendar, or the calendar itself when it is some field's.
TMonthCalendar* PairedCalendar(const TForm& form, TControl* element) {
  if (auto* edit = dynamic_cast<TEdit*>(element)) return edit->KeyboardCalendar();
  auto* calendar = dynamic_cast<TMonthCalendar*>(element);
  if (calendar == nullptr) return nullptr;
  for (TComponent* component : form.Components()) {
    if (auto* edit = dynamic_cast<TEdit*>(component); edit != nullptr && edit->KeyboardCalendar() == calendar) {
      return calendar;
    }
  }
  return nullptr;
}

void Open(TMonthCalendar& calendar) {
  calendar.Show();
  calendar.BringToFront();
}

std::vector<TControl*> TabOrder(const TForm& form) {
  std::vector<TControl*> order;
  for (TComponent* component : form.Components()) {
    if (TakesTab(component)) order.push_back(static_cast<TControl*>(component));
  }
  return order;
}

// Tab and Shift+Tab: on to the next element of the tab order, round at the
// ends; from the form itself (nothing focused) to the first or last one.
// Leaving a field and its calendar closes the calendar; reaching a field
// with a calendar opens it.
bool MoveFocus(TForm& form, bool forward) {
  const std::vector<TControl*> order = TabOrder(form);
  if (order.empty()) return false;
  TControl* current = FocusedElement(form);
  const auto at = std::find(order.begin(), order.end(), current);
  TControl* target = nullptr;
  if (at == order.end()) {
    target = forward ? order.front() : order.back();
  } else {
    const auto index = static_cast<std::size_t>(at - order.begin());
    target = order[(index + (forward ? 1 : order.size() - 1)) % order.size()];
  }
  if (auto* edit = dynamic_cast<TEdit*>(target); edit != nullptr && edit->KeyboardCalendar() != nullptr) {
    Open(*edit->KeyboardCalendar());
  }
  vcldriver::FocusByTab(*target);
  // Closed once the focus has left it, so no platform hands the focus of a
  // hidden calendar on by its own rules.
  TMonthCalendar* leaving = PairedCalendar(form, current);
  if (leaving != nullptr && PairedCalendar(form, target) != leaving) leaving->Hide();
  return true;
}

// Moves a calendar's date as a calendar's own keys do: a day, a week, a
// month, the first or last day of the month. The calendar keeps it within
// its limit.
void Step(TMonthCalendar& calendar, Key key) {
  const TDate d = calendar.Date();
  switch (key) {
    case Key::Left: return calendar.SetDate(IncDay(d, -1));
    case Key::Right: return calendar.SetDate(IncDay(d, 1));
    case Key::Up: return calendar.SetDate(IncDay(d, -7));
    case Key::Down: return calendar.SetDate(IncDay(d, 7));
    case Key::PageUp: return calendar.SetDate(IncMonth(d, -1));
    case Key::PageDown: return calendar.SetDate(IncMonth(d, 1));
    case Key::Home: return calendar.SetDate({d.year, d.month, 1});
    case Key::End: return calendar.SetDate({d.year, d.month, DaysInMonth(d.year, d.month)});
    default: return;
  }
}

// The keys of a field that is filled from a calendar.
bool CalendarKey(TMonthCalendar& calendar, Key key) {
  switch (key) {
    case Key::Left:
    case Key::Right:
    case Key::Up:
    case Key::Down:
    case Key::PageUp:
    case Key::PageDown:
    case Key::Home:
    case Key::End:
      if (!calendar.Visible()) {
        Open(calendar);
      } else {
        Step(calendar, key);
      }
      return true;
    case Key::Enter:
    case Key::Space:
      // Taken even while the calendar is closed: a space typed into a date
      // field would only spoil it.
      if (calendar.Visible()) calendar.Click();
      return true;
    case Key::Escape:
      if (!calendar.Visible()) return false;
      calendar.Hide();
      return true;
    default: return false;
  }
}

}  // namespace

// An element that goes (hidden or disabled) while it has the focus hands
// it on first, to the next element of the tab order (a calendar's next is
// its field), as a click would give it: no calendar opens, no field's text
// is selected. With no other element the form itself keeps it, so Tab still
// leads somewhere.
void vclrules::HandFocusOn(TControl& leaving) {
  TForm* form = leaving.Owner();
  if (form == nullptr || !leaving.Focused()) return;
  const std::vector<TControl*> order = TabOrder(*form);
  const auto at = std::find(order.begin(), order.end(), &leaving);
  TControl* next = nullptr;
  if (at != order.end() && order.size() > 1) {
    next = order[(static_cast<std::size_t>(at - order.begin()) + 1) % order.size()];
  }
  vcldriver::Focus(*form, next);
}

// Keys with Control, Alt or any other modifier are the platform's (menu
// access keys, shortcuts of the fields); Shift only with Tab.
bool vclevents::KeyPressed(TForm& form, Key key, Modifiers modifiers) {
  if (modifiers.control || modifiers.alt || modifiers.other) return false;
  if (key == Key::Tab) return MoveFocus(form, !modifiers.shift);
  if (modifiers.shift) return false;
  TControl* focused = FocusedElement(form);
  // A focused button answers Enter as it answers Space (the control's own).
  if (auto* button = dynamic_cast<TBitBtn*>(focused); button != nullptr && key == Key::Enter) {
    button->Click();
    return true;
  }
  if (auto* edit = dynamic_cast<TEdit*>(focused); edit != nullptr && edit->KeyboardCalendar() != nullptr) {
    return CalendarKey(*edit->KeyboardCalendar(), key);
  }
  return false;
}

void vclevents::CalendarKeyPressed(TMonthCalendar& calendar, Key key) { Step(calendar, key); }

// The selected date is always in the month the user sees: the same day
// there (the last day of a shorter month), never before the limit (SetDate
// holds it there).
void vclevents::ShownMonthChanged(TMonthCalendar& calendar, int year, int month) {
  const TDate selected = calendar.Date();
  if (selected.year == year && selected.month == month) return;
  calendar.SetDate({year, month, std::min(selected.day, DaysInMonth(year, month))});
}

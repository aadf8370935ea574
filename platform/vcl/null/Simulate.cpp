// Test input over the in-memory backend: each call does at once what the
// platforms' input does, through the same shared entry points the native
// event paths reach (Events.h): a move goes to the topmost visible element
// under the pointer or to the bare form, keys go to the shared part first,
// then to the focused element's own keys.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "Driver.h"
#include "Events.h"
#include "NullBackend.h"

using selvora::Text;
using selvora::TextView;

namespace vcltest {
namespace {

bool Contains(TBounds b, int x, int y) {
  return x >= b.left && x < b.left + b.width && y >= b.top && y < b.top + b.height;
}

TControl* TopmostAt(const TForm& form, int x, int y) {
  const std::vector<TControl*>& stacking = form.Impl().stacking;
  for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) {
    const TControlImpl& impl = (*it)->Impl();
    if (impl.visible && Contains(impl.place, x, y)) return *it;
  }
  return nullptr;
}

bool Takes(const TControl& control) {
  const TControlImpl& impl = control.Impl();
  return impl.visible && impl.enabled && impl.form->visible;
}

// A field's text typed at its caret, over its selection.
void Insert(TEdit& edit, TextView text) {
  TControlImpl& impl = edit.Impl();
  if (impl.readOnly) return;
  const auto from = static_cast<std::size_t>(std::min(impl.caret, impl.anchor));
  const auto to = static_cast<std::size_t>(std::max(impl.caret, impl.anchor));
  impl.text.replace(from, to - from, text);
  impl.caret = impl.anchor = static_cast<int>(from + text.size());
  vclevents::FieldTextChanged(edit);
}

// The keys a field answers itself: the caret's (a selection collapses to its
// end in the direction), Space as a character.
void FieldKey(TEdit& edit, vclevents::Key key) {
  TControlImpl& impl = edit.Impl();
  const int length = static_cast<int>(impl.text.size());
  const int low = std::min(impl.caret, impl.anchor), high = std::max(impl.caret, impl.anchor);
  switch (key) {
    case vclevents::Key::Left: impl.caret = low != high ? low : std::max(0, impl.caret - 1); break;
    case vclevents::Key::Right: impl.caret = low != high ? high : std::min(length, impl.caret + 1); break;
    case vclevents::Key::Home: impl.caret = 0; break;
    case vclevents::Key::End: impl.caret = length; break;
    case vclevents::Key::Space: return Insert(edit, u" ");
    default: return;
  }
  impl.anchor = impl.caret;
}

void PressKey(TForm& form, vclevents::Key key, bool shift) {
  vclevents::Modifiers modifiers;
  modifiers.shift = shift;
  if (vclevents::KeyPressed(form, key, modifiers)) return;
  TControl* focus = form.Impl().focus;
  if (focus == nullptr || shift) return;
  if (auto* edit = dynamic_cast<TEdit*>(focus)) return FieldKey(*edit, key);
  if (auto* button = dynamic_cast<TBitBtn*>(focus); button != nullptr && key == vclevents::Key::Space) {
    return button->Click();
  }
  // A calendar's own keys, by the platforms' rule (the shared part's).
  if (auto* calendar = dynamic_cast<TMonthCalendar*>(focus)) vclevents::CalendarKeyPressed(*calendar, key);
}

}  // namespace

void StartFresh() { vclnull::StartFresh(); }

bool ShowAndWait(TForm& form) {
  form.Show();
  return form.Visible();
}

void MouseMove(TForm& form, int x, int y) {
  TControl* under = TopmostAt(form, x, y);
  if (under == nullptr) return vclevents::MouseMovedOverForm(form, x, y);
  const TBounds at = under->Impl().place;
  if (under->Impl().enabled) vclevents::MouseMoved(*under, x - at.left, y - at.top);
}

void Click(TControl& control) {
  const TBounds at = control.Impl().place;
  ClickAt(control, at.width / 2, at.height / 2);
}

// A click focuses a field, button or calendar (a field's caret goes to its
// end, nothing selected) and does what the element does with it.
void ClickAt(TControl& control, int, int) {
  if (!Takes(control)) return;
  TForm& form = *control.Owner();
  if (auto* edit = dynamic_cast<TEdit*>(&control)) {
    vcldriver::Focus(form, edit);
    TControlImpl& impl = edit->Impl();
    impl.caret = impl.anchor = static_cast<int>(impl.text.size());
  } else if (auto* button = dynamic_cast<TBitBtn*>(&control)) {
    vcldriver::Focus(form, button);
    button->Click();
  } else if (auto* calendar = dynamic_cast<TMonthCalendar*>(&control)) {
    vcldriver::Focus(form, calendar);
    calendar->Click();
  }
}

// A day before the limit cannot be picked: the click selects nothing, and is
// still a click.
void ClickDay(TMonthCalendar& calendar, int day) {
  TControlImpl& impl = calendar.Impl();
  if (day < 1 || day > DaysInMonth(impl.shownYear, impl.shownMonth)) {
    throw std::invalid_argument("day " + std::to_string(day) + " is not in the shown month");
  }
  if (!Takes(calendar)) return;
  vcldriver::Focus(*calendar.Owner(), &calendar);
  const TDate date{impl.shownYear, impl.shownMonth, day};
  if (!(date < impl.limit)) vcldriver::SelectCalendarDate(calendar, date);
  calendar.Click();
}

// The calendar never shows a month before its limit's.
void ClickArrow(TMonthCalendar& calendar, Arrow arrow) {
  TControlImpl& impl = calendar.Impl();
  if (!Takes(calendar)) return;
  vcldriver::Focus(*calendar.Owner(), &calendar);
  const TDate shown = IncMonth({impl.shownYear, impl.shownMonth, 1}, arrow == Arrow::Previous ? -1 : 1);
  const TDate lastShown{shown.year, shown.month, DaysInMonth(shown.year, shown.month)};
  if (!(lastShown < impl.limit)) {
    impl.shownYear = shown.year;
    impl.shownMonth = shown.month;
    vclevents::ShownMonthChanged(calendar, shown.year, shown.month);
  }
  calendar.Click();
}

TDate MarkedToday(TMonthCalendar& calendar) { return calendar.Impl().today; }

void Focus(TControl& control) {
  if (Takes(control)) vcldriver::Focus(*control.Owner(), &control);
}

// A space is the Space key, which the shared part may take; every other
// character goes into the focused field.
void Type(TForm& form, TextView text) {
  for (char16_t c : text) {
    if (c == u' ') {
      PressKey(form, vclevents::Key::Space, false);
    } else if (auto* edit = dynamic_cast<TEdit*>(form.Impl().focus)) {
      Insert(*edit, TextView(&c, 1));
    }
  }
}

// The clipboard's text goes in whole, at the caret.
void Paste(TForm& form, TextView text) {
  if (auto* edit = dynamic_cast<TEdit*>(form.Impl().focus)) Insert(*edit, text);
}

void Press(TForm& form, Key key) {
  using vclevents::Key;
  switch (key) {
    case vcltest::Key::Tab: return PressKey(form, Key::Tab, false);
    case vcltest::Key::BackTab: return PressKey(form, Key::Tab, true);
    case vcltest::Key::Enter: return PressKey(form, Key::Enter, false);
    case vcltest::Key::Escape: return PressKey(form, Key::Escape, false);
    case vcltest::Key::Space: return PressKey(form, Key::Space, false);
    case vcltest::Key::Left: return PressKey(form, Key::Left, false);
    case vcltest::Key::Right: return PressKey(form, Key::Right, false);
    case vcltest::Key::Up: return PressKey(form, Key::Up, false);
    case vcltest::Key::Down: return PressKey(form, Key::Down, false);
    case vcltest::Key::PageUp: return PressKey(form, Key::PageUp, false);
    case vcltest::Key::PageDown: return PressKey(form, Key::PageDown, false);
    case vcltest::Key::Home: return PressKey(form, Key::Home, false);
    case vcltest::Key::End: return PressKey(form, Key::End, false);
  }
}

void Choose(TForm& form, TMenuItem& item) {
  TMainMenu* menu = form.Menu();
  const bool inMenu = menu != nullptr && std::find(menu->Impl().items.begin(), menu->Impl().items.end(), &item) !=
                                             menu->Impl().items.end();
  if (!inMenu) throw std::invalid_argument("item " + item.Name() + " is not in the form's menu");
  item.Click();
}

// Nothing is drawn, nothing is on a screen.
std::optional<bool> DrawsLiterally(const TLabel&) { return std::nullopt; }
std::optional<TBounds> DeviceBounds(const TControl&) { return std::nullopt; }
std::optional<double> Scale(const TForm&) { return std::nullopt; }

TBounds Frame(const TForm& form) { return form.Impl().frame; }

TBounds ScreenArea(const TForm& form) {
  TBounds frame, area;
  vcldriver::FrameAndScreen(form, frame, area);
  return area;
}

}  // namespace vcltest

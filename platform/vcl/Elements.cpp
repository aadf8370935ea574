// The form, its elements, the timer and the menu bar, the same on every
// backend: what each one is (place, caption, boldness, flags) lives here and
// the backend's widget only shows it (Driver.h). The rules of their own: a
// label's row height and fit to its caption, its screen-reader text and a
// button's, the artwork's names and the bitmap for a scale, a calendar's
// date, earliest day, minimum size and today's mark, a timer's rhythm, the
// menus' access keys, the first show's place.
#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

#include "Controls.h"
#include "Driver.h"
#include "Events.h"
#include "Forms.h"
#include "Menus.h"
#include "Rules.h"

using selvora::Text;
using selvora::TextView;

// --- The backend's records end with their objects ----------------------------

void TImplEnd::operator()(TApplicationImpl* impl) const noexcept { vcldriver::EndToolkit(impl); }
void TImplEnd::operator()(TFormImpl* impl) const noexcept { vcldriver::DestroyForm(impl); }
void TImplEnd::operator()(TControlImpl* impl) const noexcept { vcldriver::DestroyControl(impl); }
void TImplEnd::operator()(TTimerImpl* impl) const noexcept { vcldriver::DestroyTimer(impl); }
void TImplEnd::operator()(TMainMenuImpl* impl) const noexcept { vcldriver::DestroyMenuBar(impl); }

// --- Form ----------------------------------------------------------------------

TForm::TForm() : impl_(vcldriver::NewForm(*this)) { SetFont(kDefaultFontFamily, kDefaultFontHeight); }

TForm::~TForm() {
  DestroyComponents();  // while the window and its client area still exist
}

void TForm::SetCaption(TextView caption) {
  caption_ = Text(caption);
  vcldriver::SetFormCaption(*this, caption);
}

void TForm::SetClientSize(int width, int height) { vcldriver::SetFormClientSize(*this, width, height); }
int TForm::ClientWidth() const { return vcldriver::FormClientArea(*this).width; }
int TForm::ClientHeight() const { return vcldriver::FormClientArea(*this).height; }

void TForm::SetFont(TextView family, int pixelHeight) { vcldriver::SetFormFont(*this, family, pixelHeight); }

void TForm::SetMenu(TMainMenu* menu) {
  menu_ = menu;
  vcldriver::SetFormMenu(*this, menu);
}

TBounds TForm::FirstPlace(TBounds frame, TBounds area) {
  const auto start = [](int areaStart, int areaSize, int size) {
    return areaStart + std::max(0, (areaSize - size) / 2);
  };
  return {start(area.left, area.width, frame.width), start(area.top, area.height, frame.height), frame.width,
          frame.height};
}

namespace {

void PlaceFirst(TForm& form) {
  TBounds frame, area;
  if (!vcldriver::FrameAndScreen(form, frame, area)) return;
  const TBounds place = TForm::FirstPlace(frame, area);
  vcldriver::MoveForm(form, place.left, place.top);
}

}  // namespace

void TForm::Show() {
  if (!shownBefore_) {
    shownBefore_ = true;
    awaitingFrame_ = true;
    PlaceFirst(*this);
  }
  vcldriver::ShowForm(*this);
}

void vclevents::ScaleChanged(TForm& form) {
  for (TComponent* component : form.Components()) {
    if (auto* control = dynamic_cast<TControl*>(component)) control->Refit();
  }
}

void vclevents::FrameKnown(TForm& form) {
  if (!form.awaitingFrame_) return;
  form.awaitingFrame_ = false;
  PlaceFirst(form);
}

bool TForm::Visible() const { return vcldriver::FormVisible(*this); }
void TForm::Close() { vcldriver::CloseForm(*this); }

// --- Every element -------------------------------------------------------------

TControl::TControl(TForm* owner, std::string name, TBounds bounds, bool visible)
    : TComponent(owner, std::move(name)), bounds_(bounds), visible_(visible) {}

TControl::~TControl() = default;

void TControl::Attach(TControlImpl* impl) { impl_.reset(impl); }

void TControl::Show() {
  BeforeShow();
  visible_ = true;
  vcldriver::SetControlVisible(*this, true);
}

void TControl::Hide() {
  vclrules::HandFocusOn(*this);
  visible_ = false;
  vcldriver::SetControlVisible(*this, false);
}

void TControl::SetEnabled(bool enabled) {
  if (!enabled) vclrules::HandFocusOn(*this);
  enabled_ = enabled;
  vcldriver::SetControlEnabled(*this, enabled);
}

void TControl::BringToFront() { vcldriver::BringToFront(*this); }
bool TControl::Focused() const { return impl_ != nullptr && vcldriver::HasFocus(*this); }
void TControl::SetAccessibleName(TextView name) { vcldriver::SetAccessibleName(*this, name); }

// --- Label -----------------------------------------------------------------------

TLabel::TLabel(TForm* owner, std::string name, int left, int top, TextView caption, bool bold)
    : TControl(owner, std::move(name), {left, top, 1, kHeight}), caption_(caption), bold_(bold) {
  Attach(vcldriver::NewLabel(*this));
  Fit();
}

void TLabel::SetCaption(TextView caption) {
  caption_ = Text(caption);
  vcldriver::SetLabelCaption(*this);
  Fit();
}

// Sized to the caption, one row high; a screen reader reads the row's prefix
// with it, the placeholder as the text for "no value yet".
void TLabel::Fit() {
  TBounds b = BoundsRect();
  b.width = std::max(1, vcldriver::LabelWidth(*this));
  b.height = kHeight;
  SetBounds(b);
  if (!accessiblePrefix_.empty()) {
    SetAccessibleName(accessiblePrefix_ + (caption_ == placeholder_ ? unsetText_ : caption_));
  }
}

void TLabel::SetAccessibleLabel(TextView prefix, TextView placeholder, TextView unsetText) {
  accessiblePrefix_ = Text(prefix);
  placeholder_ = Text(placeholder);
  unsetText_ = Text(unsetText);
  Fit();
}

// --- Picture ---------------------------------------------------------------------

namespace {

// The picture's name when it is one of the program's artwork; refused before
// anything is made otherwise.
std::string KnownPicture(std::string_view picture) {
  static constexpr std::string_view kArtwork[] = {"group1", "group2", "group3", "group4",
                                                  "group5", "group6", "clock",  "clock_arrow"};
  if (std::find(std::begin(kArtwork), std::end(kArtwork), picture) == std::end(kArtwork)) {
    throw std::invalid_argument("no such picture in the artwork: " + std::string(picture));
  }
  return std::string(picture);
}

}  // namespace

TImage::TImage(TForm* owner, std::string name, TBounds bounds, std::string_view picture)
    : TControl(owner, std::move(name), bounds), picture_(KnownPicture(picture)) {
  Attach(vcldriver::NewImage(*this));
}

int TImage::BitmapPercent(double scale) { return scale <= 1.0 ? 100 : scale <= 1.5 ? 150 : 200; }

// --- Field -----------------------------------------------------------------------

namespace {

// A one-line field's line: the text up to its first line break or NUL.
TextView FirstLine(TextView text) { return text.substr(0, text.find_first_of(TextView(u"\r\n\0", 3))); }

}  // namespace

TEdit::TEdit(TForm* owner, std::string name, TBounds bounds) : TControl(owner, std::move(name), bounds) {
  Attach(vcldriver::NewEdit(*this));
}

Text TEdit::Text() const { return vcldriver::EditText(*this); }
void TEdit::SetText(TextView text) { vcldriver::SetEditText(*this, FirstLine(text)); }

void vclevents::FieldTextChanged(TEdit& edit) {
  const Text text = vcldriver::EditText(edit);
  const TextView line = FirstLine(text);
  if (line.size() != text.size()) vcldriver::SetEditText(edit, line);
}

void TEdit::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  vcldriver::SetEditReadOnly(*this, readOnly);
}

int TEdit::SelStart() const { return vcldriver::EditSelection(*this).start; }
int TEdit::SelLength() const { return vcldriver::EditSelection(*this).length; }

void TEdit::SetKeyboardCalendar(TMonthCalendar* calendar) { calendar_ = calendar; }

// --- Button ----------------------------------------------------------------------

namespace {

// A screen reader reads a button's caption as one line: each line break
// ("\r\n") is a space.
Text SpokenCaption(TextView caption) {
  Text spoken;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption.substr(i, 2) == u"\r\n") {
      spoken += u' ';
      ++i;
    } else {
      spoken += caption[i];
    }
  }
  return spoken;
}

}  // namespace

TBitBtn::TBitBtn(TForm* owner, std::string name, TBounds bounds, TextView caption)
    : TControl(owner, std::move(name), bounds), caption_(caption) {
  Attach(vcldriver::NewButton(*this));
  SetAccessibleName(SpokenCaption(caption_));
}

void TBitBtn::SetCaption(TextView caption) {
  caption_ = ::Text(caption);
  vcldriver::SetButtonCaption(*this);
  SetAccessibleName(SpokenCaption(caption_));
}

void TBitBtn::Click() {
  if (OnClick) DispatchEvent(OnClick);
}

// --- Month calendar ----------------------------------------------------------------

// Hidden until shown.
TMonthCalendar::TMonthCalendar(TForm* owner, std::string name, TBounds bounds, TDate designDate)
    : TControl(owner, std::move(name), bounds, /*visible=*/false) {
  Attach(vcldriver::NewCalendar(*this));
  Refit();
  SetDate(designDate);
}

// Where the native control needs more room than it has, it keeps its place
// and grows to its minimum; it never shrinks.
void TMonthCalendar::Refit() {
  TBounds bounds = BoundsRect();
  const TBounds minimum = vcldriver::CalendarMinimumSize(*this);
  if (minimum.width <= bounds.width && minimum.height <= bounds.height) return;
  bounds.width = std::max(bounds.width, minimum.width);
  bounds.height = std::max(bounds.height, minimum.height);
  SetBounds(bounds);
  vcldriver::PlaceControl(*this);
}

TDate TMonthCalendar::Date() const { return vcldriver::CalendarDate(*this); }

void TMonthCalendar::SetDate(TDate date) {
  FollowToday();
  if (!IsValidDate(date)) return;
  vcldriver::SelectCalendarDate(*this, std::max(date, minDate_));
}

TDate TMonthCalendar::MinDate() const { return minDate_; }

void TMonthCalendar::SetMinDate(TDate date) {
  if (!IsValidDate(date)) return;
  minDate_ = date;
  vcldriver::SetCalendarLimit(*this, date);
  if (Date() < date) vcldriver::SelectCalendarDate(*this, date);
}

void TMonthCalendar::Click() {
  FollowToday();
  if (OnClick) DispatchEvent(OnClick);
}

void TMonthCalendar::FollowToday() {
  const TDate today = ::Date();  // the day, not the selection
  if (today == today_) return;
  today_ = today;
  vcldriver::MarkToday(*this, today);
}

// --- Timer -------------------------------------------------------------------------

TTimer::TTimer(TForm* owner, std::string name, int intervalMs)
    : TComponent(owner, std::move(name)), interval_(intervalMs) {
  impl_.reset(vcldriver::NewTimer(*this));
}

TTimer::~TTimer() {
  if (enabled_) vcldriver::StopTimer(*this);
}

bool TTimer::Enabled() const { return enabled_; }
int TTimer::Interval() const { return interval_; }

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;  // a running timer keeps its rhythm
  enabled_ = enabled;
  if (enabled) {
    vcldriver::StartTimer(*this);
  } else {
    vcldriver::StopTimer(*this);
  }
}

void TTimer::Fire() {
  if (enabled_ && OnTimer) DispatchEvent(OnTimer);
}

// --- Menus -------------------------------------------------------------------------

TMenuItem::TMenuItem(TForm* owner, std::string name, TextView caption)
    : TComponent(owner, std::move(name)), caption_(caption), shown_(caption) {}

void TMenuItem::Click() {
  if (OnClick) DispatchEvent(OnClick);
}

TMainMenu::TMainMenu(TForm* owner, std::string name) : TComponent(owner, std::move(name)) {
  impl_.reset(vcldriver::NewMenuBar(*this));
}

TMainMenu::~TMainMenu() = default;

// Access keys: one set for the bar's menus, one per menu for its items.
void TMainMenu::AddMenu(std::string name, TextView caption, const std::vector<TMenuItem*>& items) {
  Menu entry{std::move(name), WithAccessKey(caption, takenOnBar_), items};
  Text takenInMenu;
  for (TMenuItem* item : items) item->shown_ = WithAccessKey(item->Caption(), takenInMenu);
  vcldriver::AddMenu(*this, entry);
  menus_.push_back(std::move(entry));
}

namespace {

bool IsAsciiLetterOrDigit(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Upper case for the access-key bookkeeping: ASCII and the German umlauts,
// which is every letter a caption of this program starts with.
char16_t UpperForKey(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - u'a' + u'A');
  switch (c) {
    case u'ä': return u'Ä';
    case u'ö': return u'Ö';
    case u'ü': return u'Ü';
    default: return c;
  }
}

bool IsKeyLetter(char16_t c) {
  return IsAsciiLetterOrDigit(c) || std::u16string_view(u"äöüÄÖÜß").find(c) != std::u16string_view::npos;
}

}  // namespace

Text TMainMenu::WithAccessKey(TextView caption, Text& taken) {
  for (std::size_t i = 0; i < caption.size(); ++i) {
    const char16_t c = caption[i];
    if (!IsKeyLetter(c) || taken.find(UpperForKey(c)) != Text::npos) continue;
    taken += UpperForKey(c);
    Text shown(caption.substr(0, i));
    shown += u'&';
    shown += caption.substr(i);
    return shown;
  }
  return Text(caption);
}

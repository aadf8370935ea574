// The parts of the toolkit layer that are the same on every backend:
// ownership of components, the application's start, title and teardown,
// the artwork's picture names, access keys, menu items, click handlers, a
// calendar's date and earliest day, timers, the box owner, the shell's test
// hook, and the one place where exceptions stop.
#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

#include "Driver.h"
#include "Controls.h"
#include "Forms.h"
#include "Menus.h"
#include "Shell.h"
#include "user_error.h"

using selvora::Text;
using selvora::TextView;

TApplication* Application = nullptr;

// --- Components ----------------------------------------------------------------

TComponent::TComponent(TForm* owner, std::string name) : owner_(owner), name_(std::move(name)) {
  if (owner_ != nullptr) owner_->AddComponent(this);
}

TComponent::~TComponent() {
  if (owner_ != nullptr) owner_->RemoveComponent(this);
}

void TForm::RemoveComponent(TComponent* component) {
  std::erase(components_, component);
  if (menu_ == component) menu_ = nullptr;
}

void TForm::DestroyComponents() {
  while (!components_.empty()) delete components_.back();  // each one unregisters itself
}

TComponent* TForm::FindComponent(std::string_view name) const {
  const auto found = std::find_if(components_.begin(), components_.end(),
                                   [name](const TComponent* c) { return c->Name() == name; });
  return found == components_.end() ? nullptr : *found;
}

void TEdit::SetKeyboardCalendar(TMonthCalendar* calendar) { calendar_ = calendar; }

// --- Pictures ----------------------------------------------------------------

std::string_view vcldriver::KnownPicture(std::string_view picture) {
  static constexpr std::string_view kArtwork[] = {"group1", "group2", "group3", "group4",
                                                  "group5", "group6", "clock",  "clock_arrow"};
  if (std::find(std::begin(kArtwork), std::end(kArtwork), picture) == std::end(kArtwork)) {
    throw std::invalid_argument("no such picture in the artwork: " + std::string(picture));
  }
  return picture;
}

void TBitBtn::Click() {
  if (OnClick) DispatchEvent(OnClick);
}

void TMonthCalendar::Click() {
  if (OnClick) DispatchEvent(OnClick);
}

// --- Month calendar's date -------------------------------------------------------

TDate TMonthCalendar::Date() const { return vcldriver::CalendarDate(*this); }

void TMonthCalendar::SetDate(TDate date) {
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

// --- Timer -------------------------------------------------------------------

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

// --- Menu items ----------------------------------------------------------------

TMenuItem::TMenuItem(TForm* owner, std::string name, TextView caption)
    : TComponent(owner, std::move(name)), caption_(caption), shown_(caption) {}

void TMenuItem::Click() {
  if (OnClick) DispatchEvent(OnClick);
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

// --- Shell -------------------------------------------------------------------

namespace {

ShellOpenHook& ShellHook() {
  static ShellOpenHook hook;
  return hook;
}

}  // namespace

void ShellOpen(const TForm* owner, TextView address) {
  if (ShellHook()) return ShellHook()(address);
  vcldriver::OpenAddress(owner, address);
}

ShellOpenHook SetShellOpenHook(ShellOpenHook hook) { return std::exchange(ShellHook(), std::move(hook)); }

// --- Application ---------------------------------------------------------------

TApplication::TApplication(int& argc, char** argv)
    : impl_(vcldriver::StartToolkit(argc, argv)), title_(TitleFromExecutable(vcldriver::ExecutablePath())) {
  Application = this;
}

// A native window cannot outlive its toolkit: the forms go while it runs,
// the newest first, the main form last; impl_ ends the toolkit after them.
TApplication::~TApplication() {
  while (!otherForms_.empty()) otherForms_.pop_back();
  mainForm_.reset();
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {}

int TApplication::Run() {
  if (!mainForm_) return 0;
  if (!mainForm_->Visible()) mainForm_->Show();
  return vcldriver::RunEventLoop(*impl_);
}

void TApplication::ProcessMessages() { vcldriver::ProcessEvents(*impl_); }

// --- Application title ---------------------------------------------------------

Text TApplication::TitleFromExecutable(TextView path) {
  const std::size_t slash = path.find_last_of(u"/\\");
  Text name(slash == TextView::npos ? path : path.substr(slash + 1));
  if (const std::size_t dot = name.find(u'.'); dot != Text::npos) name.resize(dot);
  // Every letter after the first in lower case: ASCII and Latin-1 capitals.
  for (std::size_t i = 1; i < name.size(); ++i) {
    char16_t& c = name[i];
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c = static_cast<char16_t>(c + 0x20);
  }
  return name;
}

// --- Boxes and errors ----------------------------------------------------------

namespace {

TApplication::MessageBoxHook& Hook() {
  static TApplication::MessageBoxHook hook;
  return hook;
}

}  // namespace

TApplication::MessageBoxHook TApplication::SetMessageBoxHook(MessageBoxHook hook) {
  return std::exchange(Hook(), std::move(hook));
}

void TApplication::MessageBox(TextView text, TMsgBoxKind kind) {
  if (Hook()) return Hook()({title_, Text(text), kind});
  // The box belongs to the main window while that is on the screen, so it
  // stays in front of it and blocks it; otherwise it stands alone.
  const TForm* owner = MainForm() != nullptr && MainForm()->Visible() ? MainForm() : nullptr;
  vcldriver::ShowMessageBox(owner, title_, text, kind);
}

void TApplication::ShowException(const std::exception& error) {
  if (const auto* forUser = dynamic_cast<const selvora::UserError*>(&error)) {
    MessageBox(forUser->Message(), TMsgBoxKind::Error);
    return;
  }
  const std::string line = std::string("selvora: ") + error.what();
  vcldriver::ReportToConsole(line.c_str());
  MessageBox(kUnexpectedError, TMsgBoxKind::Error);
}

void TApplication::Dispatch(const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& error) {
    try {
      ShowException(error);
    } catch (...) {
      vcldriver::ReportToConsole("selvora: an error could not be shown");
    }
  } catch (...) {
    try {
      vcldriver::ReportToConsole("selvora: an error of unknown type");
      MessageBox(kUnexpectedError, TMsgBoxKind::Error);
    } catch (...) {
      vcldriver::ReportToConsole("selvora: an error could not be shown");
    }
  }
}

void DispatchEvent(const std::function<void()>& handler) noexcept {
  if (Application != nullptr) return Application->Dispatch(handler);
  try {
    handler();
  } catch (const std::exception& error) {
    vcldriver::ReportToConsole(error.what());
  } catch (...) {
    vcldriver::ReportToConsole("selvora: unknown error");
  }
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form) {
  if (!mainForm_) {
    mainForm_ = std::move(form);
  } else {
    otherForms_.push_back(std::move(form));
  }
}

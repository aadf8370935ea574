// The parts of the toolkit layer that are the same on every backend:
// ownership of components, the application title rule, access keys, menu
// items, and the one place where exceptions stop.
#include <algorithm>
#include <string>
#include <utility>

#include "Backend.h"
#include "Controls.h"
#include "Forms.h"
#include "Menus.h"
#include "user_error.h"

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
  vclbackend::ShowMessageBox(title_, text, kind);
}

void TApplication::ShowException(const std::exception& error) {
  if (const auto* forUser = dynamic_cast<const selvora::UserError*>(&error)) {
    MessageBox(forUser->Message(), TMsgBoxKind::Error);
  } else {
    MessageBox(selvora::FromUtf8(error.what()), TMsgBoxKind::Error);
  }
}

void TApplication::Dispatch(const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& error) {
    try {
      ShowException(error);
    } catch (...) {
      vclbackend::ReportToConsole("selvora: an error could not be shown");
    }
  } catch (...) {
    try {
      MessageBox(u"Unbekannter Fehler", TMsgBoxKind::Error);
    } catch (...) {
      vclbackend::ReportToConsole("selvora: an error could not be shown");
    }
  }
}

void DispatchEvent(const std::function<void()>& handler) noexcept {
  if (Application != nullptr) return Application->Dispatch(handler);
  try {
    handler();
  } catch (const std::exception& error) {
    vclbackend::ReportToConsole(error.what());
  } catch (...) {
    vclbackend::ReportToConsole("selvora: unknown error");
  }
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form) {
  if (!mainForm_) {
    mainForm_ = std::move(form);
  } else {
    otherForms_.push_back(std::move(form));
  }
}

// The application and the components' ownership, the same on every backend:
// the application's start, title and teardown, the box owner, the error box,
// the shell's test hook, the pointer's moves handed to their handlers, and
// the one place where exceptions stop. The form and its elements are in
// Elements.cpp, the keyboard's rules in Keyboard.cpp.
#include <algorithm>
#include <string>
#include <utility>

#include "Controls.h"
#include "Driver.h"
#include "Events.h"
#include "Forms.h"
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

// --- The pointer ---------------------------------------------------------------

void vclevents::MouseMoved(TControl& control, int x, int y) {
  if (auto* edit = dynamic_cast<TEdit*>(&control); edit != nullptr && edit->OnMouseMove) {
    DispatchEvent([edit, x, y] { edit->OnMouseMove(x, y); });
  }
}

void vclevents::MouseMovedOverForm(TForm& form, int x, int y) {
  if (form.OnMouseMove) DispatchEvent([&form, x, y] { form.OnMouseMove(x, y); });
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

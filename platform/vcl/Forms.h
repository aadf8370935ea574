// The application object and the form: our stand-in for the window toolkit
// the program was designed on. One set of headers; the backend (Qt Widgets
// on Linux, plain Win32 on Windows) is picked when building.
//
// TApplication runs the event loop, knows the application title, shows the
// program's modal boxes and is the one place where exceptions stop: every
// event handler runs through Dispatch, which shows an escaping exception in
// the application's error box, so the backend never sees one.
//
// TForm is a top-level window with a menu bar and a client area on which the
// elements sit at fixed places (96-dpi units; the backend scales them to the
// screen). It owns the components created on it. Its OnMouseMove fires only
// for moves over the bare client area: a move over any visible element is
// that element's.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "SysUtils.h"

class TForm;
class TMainMenu;

// Something a form owns and can find by its design name ("Label22").
class TComponent {
 public:
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  virtual ~TComponent();

  const std::string& Name() const { return name_; }
  // The kind as the design names it: "TLabel", "TEdit", ...
  virtual std::string_view ClassName() const = 0;
  TForm* Owner() const { return owner_; }

 protected:
  // Registers with the owner, which deletes it when the owner goes.
  TComponent(TForm* owner, std::string name);

 private:
  TForm* owner_;
  std::string name_;
};

enum class TMsgBoxKind { Information, Error };

// What a modal box showed; handed to the test hook instead of a real box.
struct TMessageBoxCall {
  selvora::Text title;
  selvora::Text text;
  TMsgBoxKind kind;
};

struct TFormImpl;         // the backend's window
struct TApplicationImpl;  // the backend's toolkit and event loop
struct TControlImpl;      // the backend's widget of an element
struct TTimerImpl;        // the backend's clock of a timer
struct TMainMenuImpl;     // the backend's menu bar

// Ends what a backend made for a shared object, when the object goes; the
// shared part defines it (the backend's own end is in Driver.h).
struct TImplEnd {
  void operator()(TApplicationImpl* impl) const noexcept;
  void operator()(TFormImpl* impl) const noexcept;
  void operator()(TControlImpl* impl) const noexcept;
  void operator()(TTimerImpl* impl) const noexcept;
  void operator()(TMainMenuImpl* impl) const noexcept;
};

// The font a form starts with: 8 points at 96 dpi, as the design's toolkit
// gives a new form.
inline constexpr selvora::TextView kDefaultFontFamily = u"Tahoma";
inline constexpr int kDefaultFontHeight = 11;

namespace vclevents {
void FrameKnown(TForm& form);
void ScaleChanged(TForm& form);
}  // namespace vclevents

class TForm {
 public:
  TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;
  virtual ~TForm();

  void SetCaption(selvora::TextView caption);
  const selvora::Text& Caption() const { return caption_; }
  // The size of the area below the menu bar, in 96-dpi units.
  void SetClientSize(int width, int height);
  int ClientWidth() const;
  int ClientHeight() const;
  // The window's font, inherited by every element created afterwards.
  // Height is in pixels at 96 dpi, as the design gives it. A new form has
  // the toolkit's default font (kDefaultFontFamily, kDefaultFontHeight).
  void SetFont(selvora::TextView family, int pixelHeight);
  void SetMenu(TMainMenu* menu);
  TMainMenu* Menu() const { return menu_; }

  // Shows the window. The first time it is placed on the screen's
  // available area (the desktop without its panels): centred where the whole
  // frame, title bar included, fits, its top-left corner on the area where
  // it does not, so the menu bar can always be reached.
  void Show();
  bool Visible() const;
  // Closes the window; closing the main form ends the program.
  void Close();

  // Components in creation order, and lookup by design name (nullptr when
  // there is none).
  const std::vector<TComponent*>& Components() const { return components_; }
  TComponent* FindComponent(std::string_view name) const;

  TMouseMoveEvent OnMouseMove;

  TFormImpl& Impl() const { return *impl_; }

  // Where the first show puts a frame of `frame`'s size on `area` (both in
  // the screen's pixels): centred where it fits, at the area's left or top
  // edge in the direction it does not.
  static TBounds FirstPlace(TBounds frame, TBounds area);

 private:
  friend class TComponent;
  friend void vclevents::FrameKnown(TForm& form);
  void AddComponent(TComponent* component) { components_.push_back(component); }
  void RemoveComponent(TComponent* component);
  // Deletes the owned components, newest first, while the window still
  // exists.
  void DestroyComponents();

  std::unique_ptr<TFormImpl, TImplEnd> impl_;
  std::vector<TComponent*> components_;
  TMainMenu* menu_ = nullptr;
  selvora::Text caption_;
  bool shownBefore_ = false;
  bool awaitingFrame_ = false;  // placed before the platform knew the whole frame
};

class TApplication {
 public:
  // argv is handed to the backend (Qt takes its own options from it); the
  // title never comes from it.
  TApplication(int& argc, char** argv);
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;
  // The forms go first, the other forms before the main form, while the
  // backend's toolkit still runs; the toolkit ends last.
  ~TApplication();

  void Initialize();
  // The taskbar button belongs to the main window. Both backends give the
  // main window its own taskbar entry anyway, so this only records the
  // choice the program makes.
  bool MainFormOnTaskBar = false;

  // Creates a form; the first one created becomes the main form.
  template <class Form, class... Args>
  Form* CreateForm(Args&&... args) {
    auto form = std::make_unique<Form>(std::forward<Args>(args)...);
    Form* raw = form.get();
    AdoptForm(std::move(form));
    return raw;
  }

  // Shows the main form and runs the event loop until it is closed.
  int Run();
  // Handles every event that is waiting, then returns.
  void ProcessMessages();

  TForm* MainForm() const { return mainForm_.get(); }

  // Every box's title: the executable's file name as the platform reports
  // it for the running module (never argv[0]), without its folder, cut at
  // its first dot, first character as it is and every following letter in
  // lower case ("SELVORA.EXE" gives "Selvora").
  const selvora::Text& Title() const { return title_; }
  static selvora::Text TitleFromExecutable(selvora::TextView path);

  // A modal box with one OK button, owned by the main form, titled with the
  // application title. The text is always shown literally.
  void MessageBox(selvora::TextView text, TMsgBoxKind kind = TMsgBoxKind::Information);
  // The default error handling: the error's message for the user in the
  // error box. Any other error is a fault of the program or the system: the
  // box says so in German (kUnexpectedError) and the error's technical text
  // goes to standard error for the developer, never to the user.
  void ShowException(const std::exception& error);

  // Runs an event handler; an exception that leaves it is shown, not thrown.
  void Dispatch(const std::function<void()>& handler) noexcept;

  // Tests answer boxes here instead of seeing them; returns the old hook.
  using MessageBoxHook = std::function<void(const TMessageBoxCall&)>;
  static MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

  TApplicationImpl& Impl() const { return *impl_; }

 private:
  void AdoptForm(std::unique_ptr<TForm> form);

  std::unique_ptr<TApplicationImpl, TImplEnd> impl_;
  std::unique_ptr<TForm> mainForm_;
  std::vector<std::unique_ptr<TForm>> otherForms_;
  selvora::Text title_;
};

// The error box's text for an error that carries no message for the user.
inline constexpr selvora::TextView kUnexpectedError = u"Ein unerwarteter Fehler ist aufgetreten.";

// The one application object, valid while it exists.
extern TApplication* Application;

// Runs a handler through the application's Dispatch, or directly (with the
// same catch-all, reporting to stderr) when there is no application object.
void DispatchEvent(const std::function<void()>& handler) noexcept;

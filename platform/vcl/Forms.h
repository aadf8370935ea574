// The application object and the form: our stand-in for the window toolkit
// the program was designed on, as thin classes over Qt Widgets.
//
// TApplication owns the QApplication, creates the main form, runs the event
// loop, knows the application title and shows the program's modal boxes. It
// is also the one place where exceptions stop: every event handler runs
// through Dispatch, which shows an escaping exception in the application's
// error box, so Qt never sees one.
//
// TForm is a top-level window with a menu bar and a client area in which the
// elements sit at fixed positions (in 96-dpi units; Qt scales them to the
// screen). Its OnMouseMove fires only for moves over the bare client area.
#pragma once

#include <QMainWindow>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

class QApplication;
class TMainMenu;

using TNotifyEvent = std::function<void()>;
using TMouseMoveEvent = std::function<void(int x, int y)>;

enum class TMsgBoxKind { Information, Error };

// What a modal box showed; handed to the test hook instead of a real box.
struct TMessageBoxCall {
  QString title;
  QString text;
  TMsgBoxKind kind;
};

class TForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TForm(QWidget* parent = nullptr);

  // The area below the menu bar; elements are its children.
  QWidget* Client() const { return client_; }
  void SetClientSize(int width, int height);
  void SetMenu(TMainMenu* menu);
  // Centres the window on its screen (call before showing it).
  void CenterOnScreen();
  void Close() { close(); }
  // The window's font, inherited by every element. Height is in pixels at
  // 96 dpi, as the design gives it. A family the system lacks is looked up
  // among the fonts that ship with Wine (the metric-compatible Tahoma of
  // Debian's fonts-wine), and failing that the system's sans is used.
  void SetFont(const QString& family, int pixelHeight);

  TMouseMoveEvent OnMouseMove;

 private:
  QWidget* client_;
};

class TApplication {
 public:
  TApplication(int& argc, char** argv);
  ~TApplication();

  void Initialize();
  // The taskbar button belongs to the main window. Qt windows always own
  // their taskbar entry, so this only records the choice.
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

  QWidget* MainForm() const { return mainForm_.get(); }

  // Every box's title: the executable's file name without its folder, cut at
  // its first dot, first character as it is and every following letter in
  // lower case ("SELVORA.EXE" gives "Selvora").
  QString Title() const { return title_; }
  static QString TitleFromExecutable(const QString& path);

  // A modal box with one OK button, titled with the application title.
  void MessageBox(const QString& text, TMsgBoxKind kind = TMsgBoxKind::Information);
  // The default error handling: the exception's message in the error box.
  void ShowException(const std::exception& error);

  // Runs an event handler; an exception that leaves it is shown, not thrown.
  void Dispatch(const std::function<void()>& handler) noexcept;

  // Tests answer boxes here instead of seeing them; returns the old hook.
  using MessageBoxHook = std::function<void(const TMessageBoxCall&)>;
  static MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

 private:
  void AdoptForm(std::unique_ptr<QWidget> form);

  std::unique_ptr<QApplication> qt_;
  std::unique_ptr<QWidget> mainForm_;
  QString title_;
};

// The one application object, valid while it exists.
extern TApplication* Application;

// Runs a handler through the application's Dispatch, or directly (with the
// same catch-all) when there is no application object, as in widget tests.
void DispatchEvent(const std::function<void()>& handler) noexcept;

// Selvora's entry: the application object, the main window, the event loop.
#include <QApplication>
#include <QIcon>

#include "Forms.h"
#include "Unit1.h"

int main(int argc, char** argv) {
  TApplication application(argc, argv);
  Application->Initialize();
  Application->MainFormOnTaskBar = true;
  Application->CreateForm<TForm1>();
  // The installed desktop entry's id (Wayland app id) and the program icon;
  // the icon comes from the artwork the window has registered.
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.selvora.Selvora"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/selvora.svg")));
  return Application->Run();
}

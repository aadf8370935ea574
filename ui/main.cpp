// Selvora's entry: the application object, the main window, the event loop.
#include "Forms.h"
#include "Unit1.h"

int main(int argc, char** argv) {
  TApplication application(argc, argv);
  Application->Initialize();
  Application->MainFormOnTaskBar = true;
  Application->CreateForm<TForm1>();
  return Application->Run();
}

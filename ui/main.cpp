// Selvora's entry: the application object, the main window with the
// machine's forecast store and a clock-seeded score source, the event loop.
#include "Forms.h"
#include "TRegistry.h"
#include "Unit1.h"

int main(int argc, char** argv) {
  TApplication application(argc, argv);
  Application->Initialize();
  Application->MainFormOnTaskBar = true;
  Application->CreateForm<TForm1>(TForm1::Services{
      [] { return std::make_unique<TRegistry>(); },
      std::make_unique<selvora::ClockSeededScores>(),
  });
  return Application->Run();
}

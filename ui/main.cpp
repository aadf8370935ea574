// Selvora's entry: the application object, the main window with the
// machine's forecast store and a clock-seeded score source, the event loop.
// Two options answer without a window: --version and --help; every other
// argument is the toolkit's (Qt's -platform, for one).
#include <cstdio>
#include <cstring>
#include <string>

#include "Forms.h"
#include "ProductInfo.h"
#include "TRegistry.h"
#include "Unit1.h"

namespace {

constexpr const char* kUsage =
    "Aufruf: selvora [--version | --help]\n"
    "Zeigt eine spielerische Stimmungsvorhersage in einem Fenster; braucht eine grafische Sitzung.\n"
    "  --version  Name und Version ausgeben\n"
    "  --help     diese Hilfe ausgeben\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    const std::string line = selvora::ToUtf8(product::kName) + " " + selvora::ToUtf8(product::kVersion) + "\n";
    std::fputs(line.c_str(), stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  TApplication application(argc, argv);
  Application->Initialize();
  Application->MainFormOnTaskBar = true;
  Application->CreateForm<TForm1>(TForm1::Services{
      [] { return std::make_unique<TRegistry>(); },
      std::make_unique<selvora::ClockSeededScores>(),
  });
  return Application->Run();
}

// Prints the application title the toolkit layer forms for this very
// executable, then ends. title_from_executable.sh starts copies of it under
// other names and with another argv[0].
#include <cstdio>
#include <cstdlib>

#include "Forms.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  TApplication application(argc, argv);
  std::printf("%s\n", selvora::ToUtf8(Application->Title()).c_str());
  return 0;
}

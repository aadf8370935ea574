// Window tests run on Qt's offscreen platform unless told otherwise, with
// the program's real application object, so boxes and error handling are
// the program's own (answered by a hook instead of a person).
#include <gtest/gtest.h>

#include <cstdlib>

#include "Forms.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  TApplication application(argc, argv);
  Application->Initialize();
  return RUN_ALL_TESTS();
}

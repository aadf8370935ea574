// The window tests run with the program's real application object, so boxes,
// titles and error handling are the program's own (answered by a hook instead
// of a person). Nothing here knows the backend: on Linux the test run picks
// Qt's offscreen platform through the environment, on Windows the tests use
// the real desktop (Wine's under test).
#include <gtest/gtest.h>

#include "Forms.h"
#include "Driver.h"

namespace {

// Each test starts in the backend's start world, whichever ran before it.
class FreshStart final : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { vcltest::StartFresh(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStart);
  // Listing the tests (ctest's discovery) needs no window system.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  // The title must come from the running executable, never from argv[0]: the
  // tests hand the toolkit a misleading one and expect the executable's name.
  static char name[] = "NOT-THE-TITLE.exe";
  static char* toolkitArgs[] = {name, nullptr};
  int toolkitArgc = 1;
  TApplication application(toolkitArgc, toolkitArgs);
  Application->Initialize();
  return RUN_ALL_TESTS();
}

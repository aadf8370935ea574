// The one place where errors stop, through a real click on every backend: an
// error meant for the user shows its own message; any other error shows a
// German generic text in the box, its technical text going to standard
// error for the developer.
#include <new>
#include <stdexcept>
#include <string>

#include "user_error.h"
#include "window_fixture.h"

namespace selvora::testing {
namespace {

TEST_F(WindowTest, ErrorBoxSpeaksGermanAndTheTechnicalTextGoesToStandardError) {
  // The generic text, kept here as the test's own copy.
  const Text generic = u"Ein unerwarteter Fehler ist aufgetreten.";
  struct Row {
    const char* name;
    std::function<void()> fail;
    Text box;
    std::string console;  // a part of standard error; empty: nothing written
  };
  const Row rows[] = {
      {"an error for the user", [] { throw UserError(u"Fehler beim Setzen der Daten für 'Anna'"); },
       u"Fehler beim Setzen der Daten für 'Anna'", ""},
      {"memory ran out", [] { throw std::bad_alloc(); }, generic, std::bad_alloc().what()},
      {"a system fault in English", [] { throw std::runtime_error("disk full: ENOSPC"); }, generic,
       "disk full: ENOSPC"},
      {"not an exception class", [] { throw 42; }, generic, "unknown type"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    boxes.clear();
    form->BitBtn1->OnClick = row.fail;
    ::testing::internal::CaptureStderr();
    vcltest::Click(*form->BitBtn1);
    const std::string console = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, row.box);
    EXPECT_EQ(boxes[0].kind, TMsgBoxKind::Error);
    if (row.console.empty()) {
      EXPECT_EQ(console, "");
    } else {
      EXPECT_NE(console.find(row.console), std::string::npos) << console;
    }
    EXPECT_TRUE(form->Visible()) << "the window lives on";
  }
}

}  // namespace
}  // namespace selvora::testing

// Every test starts in the in-memory backend's start world, whatever the
// test before it left: run as one process, in this order (the second would
// see the first's clock, screen and box otherwise).
#include <gtest/gtest.h>

#include "Forms.h"
#include "NullBackend.h"

namespace {

TEST(FreshWorld, FirstTestLeavesItsWorldBehind) {
  vclnull::SetScreen({0, 0, 640, 480});
  vclnull::AdvanceClock(5000);
  Application->MessageBox(u"übrig", TMsgBoxKind::Information);
  EXPECT_EQ(vclnull::ClockMs(), 5000);
  EXPECT_EQ(vclnull::ShownBoxes().size(), 1u);
}

TEST(FreshWorld, NextTestStartsAtTheStart) {
  EXPECT_EQ(vclnull::ClockMs(), 0);
  EXPECT_TRUE(vclnull::ShownBoxes().empty());
  TForm form;
  form.SetClientSize(726, 658);
  form.Show();
  EXPECT_EQ(form.Impl().frame.left, (1280 - 726) / 2) << "placed on the default screen";
}

}  // namespace

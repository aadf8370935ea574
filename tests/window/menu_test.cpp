// The menu bar, chosen the way a user chooses it: "Beenden" closes the
// window at once, "Homepage" hands the address to the shell without a word,
// "Copyright" shows the notice in a box (titled like every other: the
// fixture checks every box's title).
#include <regex>

#include "ProductInfo.h"
#include "window_fixture.h"

namespace selvora::testing {
namespace {

TEST_F(WindowTest, MenuBarHasTheDesignsMenusInOrderWithAccessKeys) {
  const auto& menus = form->MainMenu1->Menus();
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[0].name, "Programm1");
  EXPECT_EQ(menus[0].shownCaption, u"&Programm");
  EXPECT_EQ(menus[0].items, (std::vector<TMenuItem*>{form->Beenden1}));
  EXPECT_EQ(menus[1].name, "ber1");
  EXPECT_EQ(menus[1].shownCaption, u"&Über");
  EXPECT_EQ(menus[1].items, (std::vector<TMenuItem*>{form->Homepage2, form->Copyright1}));
  EXPECT_EQ(form->Beenden1->Caption(), u"Beenden");
  EXPECT_EQ(form->Beenden1->ShownCaption(), u"&Beenden");
  EXPECT_EQ(form->Homepage2->ShownCaption(), u"&Homepage");
  EXPECT_EQ(form->Copyright1->ShownCaption(), u"&Copyright");
}

TEST_F(WindowTest, BeendenClosesAtOnceDuringARevealWithoutSaving) {
  PickBirthDate();
  TypeFirstName(u"Anna");
  PickNextMonth();
  vcltest::Click(*form->BitBtn1);
  for (int tick = 0; tick < 5; ++tick) form->Timer1->Fire();
  ASSERT_TRUE(form->Timer1->Enabled());

  vcltest::Choose(*form, *form->Beenden1);
  EXPECT_FALSE(form->Visible());
  EXPECT_TRUE(boxes.empty()) << "nothing is asked";
  EXPECT_TRUE(hive.values.empty()) << "the forecast being revealed is not saved";
}

TEST_F(WindowTest, HomepageGoesToTheShellWithoutAWord) {
  TypeFirstName(u"Anna");
  vcltest::Choose(*form, *form->Homepage2);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], product::kHomepage);
  EXPECT_EQ(opened[0].rfind(u"http", 0), 0u) << "an http address";
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->Edit2->Text(), u"Anna") << "state unchanged";
}

TEST_F(WindowTest, CopyrightIsOneLineWithYearAndAuthor) {
  vcltest::Choose(*form, *form->Copyright1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, product::kCopyright);
  EXPECT_EQ(boxes[0].kind, TMsgBoxKind::Information);
  const std::string text = ToUtf8(boxes[0].text);
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << "a single line";
  EXPECT_TRUE(std::regex_search(text, std::regex("\\b(19|20)[0-9]{2}\\b"))) << "with a year";
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(form->Visible());
}

}  // namespace
}  // namespace selvora::testing

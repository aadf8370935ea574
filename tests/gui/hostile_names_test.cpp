// Hostile first names typed into the window: each is stored and shown back
// exactly, or refused with the registry's save error whose box shows the
// name literally (boxes are plain text; see RealBoxesShowMarkupLiterally).
#include "QtText.h"
#include "gui_fixture.h"

namespace selvora::testing {
namespace {

struct HostileCase {
  const char* name;
  Text firstName;
  bool saved;  // false: the registry refuses the name
};
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileNamesInTheWindow : public WindowTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileNamesInTheWindow, StoredExactlyOrRefusedWithTheNameShownLiterally) {
  const HostileCase& c = GetParam();
  form->Edit1->SetText("1.1.2000");
  form->Edit2->SetText(ToQString(c.firstName));
  form->MonthCalendar2Click();
  const Text record = c.firstName + ToText(form->Edit3->Text());
  form->BitBtn1Click();
  for (int tick = 0; tick < 10; ++tick) form->Timer1->Fire();

  EXPECT_FALSE(form->Timer1->Enabled());
  EXPECT_EQ(Scores(), "012345678876543210");
  if (c.saved) {
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(hive.Store().Load(record), u"012345678876543210");
    form->MonthCalendar2Click();
    EXPECT_EQ(Scores(), "012345678876543210") << "shown again from the store";
    EXPECT_FALSE(form->BitBtn1->isEnabled());
  } else {
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, TMsgBoxKind::Error);
    // Compared as a flag: a failure would print a million characters.
    EXPECT_TRUE(ToText(boxes[0].text) == u"Fehler beim Setzen der Daten für '" + record + u"'");
    EXPECT_EQ(form->Edit2->Text().size(), static_cast<qsizetype>(c.firstName.size())) << "no length limit";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, HostileNamesInTheWindow,
    ::testing::Values(HostileCase{"SqlFragment", u"x'); DROP TABLE hive_value; --", true},
                      HostileCase{"Markup", u"<b>x</b><img src=x>", true},
                      HostileCase{"FormatDirectives", u"%s%n%1%2", true},
                      HostileCase{"Slashes", u"a\\b/c", true},
                      HostileCase{"UmlautTwins", u"ÄÖÜäöü", true},
                      HostileCase{"Emoji", u"Anna 😀", true},
                      HostileCase{"LoneSurrogate", Text(u"a\xDC00z"), true},
                      HostileCase{"ControlCharacters", Text(u"a\x01\x1F\tb"), true},
                      HostileCase{"TooLongForTheRegistry", Text(16'384, u'x'), false},
                      HostileCase{"AMillionCharacters", Text(1'000'000, u'y'), false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace selvora::testing

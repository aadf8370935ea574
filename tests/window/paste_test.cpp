// What a pasted first name becomes: the one-line field keeps the text up to
// its first line break or NUL on every backend, and the forecast is stored
// under what the field shows, the month label included.
#include "forecast.h"
#include "window_fixture.h"

namespace selvora::testing {
namespace {

struct PasteRow {
  const char* name;
  Text pasted;
  Text kept;
};

TEST_F(WindowTest, PastedNameKeepsItsFirstLineAndTheRecordItsMonth) {
  const PasteRow rows[] = {
      {"LineFeed", u"Ann\nBerta", u"Ann"},
      {"CarriageReturnAndLineFeed", u"Ann\r\nBerta", u"Ann"},
      {"Nul", Text(u"A\0B", 3), u"A"},
      {"OneLine", u"Anna Berta", u"Anna Berta"},
  };
  PickBirthDate();
  for (const PasteRow& row : rows) {
    SCOPED_TRACE(row.name);
    hive.values.clear();
    form->Edit2->SetText(u"");
    vcltest::Focus(*form->Edit2);
    vcltest::Paste(*form, row.pasted);
    EXPECT_TRUE(form->Edit2->Text() == row.kept) << "the field keeps its first line";

    PickNextMonth();
    vcltest::Click(*form->BitBtn1);
    ASSERT_TRUE(form->Timer1->Enabled());
    for (int tick = 0; tick < 10; ++tick) form->Timer1->Fire();
    const Text month = form->Edit3->Text();
    ASSERT_FALSE(month.empty());
    ASSERT_EQ(hive.values.size(), 1u);
    EXPECT_TRUE(hive.values.begin()->first == row.kept + month) << "stored under the name shown, with its month";
  }
}

TEST_F(WindowTest, TextSetIntoAFieldKeepsItsFirstLine) {
  form->Edit2->SetText(u"Ann\nBerta");
  EXPECT_EQ(form->Edit2->Text(), u"Ann");
  form->Edit2->SetText(Text(u"A\0B", 3));
  EXPECT_TRUE(form->Edit2->Text() == u"A");
}

}  // namespace
}  // namespace selvora::testing

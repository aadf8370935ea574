// The window as designed: every element's kind, place, text, weight and
// visibility checked in one window against the test's own copy of the
// design; the state the window starts in; the application title.
#include <algorithm>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "ProductInfo.h"
#include "window_fixture.h"

namespace selvora::testing {
namespace {

// One element of the design. Labels are sized to their text, so only their
// left, top and height (13) are fixed; calendars may grow to the platform's
// minimum size but keep their place.
struct DesignRow {
  const char* name;
  const char* kind;
  TBounds place;
  const char16_t* text;  // caption or field text; nullptr for pictures and calendars
  const char* picture;   // artwork of a picture, nullptr otherwise
  bool bold;
  bool visible;
};

constexpr const char16_t* kQ = u"- ? -";

// The design numbers, copied here on purpose: the window's own tables are
// what is under test.
const DesignRow kDesign[] = {
    {"Image1", "TImage", {24, 32, 128, 128}, nullptr, "group1", false, true},
    {"Image2", "TImage", {24, 184, 128, 128}, nullptr, "group2", false, true},
    {"Image3", "TImage", {24, 336, 128, 128}, nullptr, "group3", false, true},
    {"Image4", "TImage", {368, 32, 128, 128}, nullptr, "group4", false, true},
    {"Image5", "TImage", {368, 184, 128, 128}, nullptr, "group5", false, true},
    {"Image6", "TImage", {368, 336, 128, 128}, nullptr, "group6", false, true},
    {"Image7", "TImage", {634, 512, 24, 24}, nullptr, "clock", false, false},
    {"Image8", "TImage", {634, 512, 24, 24}, nullptr, "clock_arrow", false, false},
    {"Label4", "TLabel", {168, 32, 0, 13}, u"Partnerschaft:", nullptr, false, true},
    {"Label5", "TLabel", {168, 51, 0, 13}, u"Liebe:", nullptr, false, true},
    {"Label6", "TLabel", {168, 70, 0, 13}, u"Glück:", nullptr, false, true},
    {"Label7", "TLabel", {168, 184, 0, 13}, u"Familie:", nullptr, false, true},
    {"Label8", "TLabel", {168, 203, 0, 13}, u"Kinder:", nullptr, false, true},
    {"Label20", "TLabel", {168, 222, 0, 13}, u"Partner:", nullptr, false, true},
    {"Label9", "TLabel", {168, 336, 0, 13}, u"Kollegen:", nullptr, false, true},
    {"Label14", "TLabel", {168, 355, 0, 13}, u"Kommunikation:", nullptr, false, true},
    {"Label17", "TLabel", {168, 374, 0, 13}, u"Freundschaft:", nullptr, false, true},
    {"Label13", "TLabel", {512, 32, 0, 13}, u"Vermögen:", nullptr, false, true},
    {"Label18", "TLabel", {512, 51, 0, 13}, u"Auto:", nullptr, false, true},
    {"Label10", "TLabel", {512, 184, 0, 13}, u"Beruf:", nullptr, false, true},
    {"Label11", "TLabel", {512, 203, 0, 13}, u"Karriere:", nullptr, false, true},
    {"Label12", "TLabel", {512, 222, 0, 13}, u"Verdienst:", nullptr, false, true},
    {"Label15", "TLabel", {512, 336, 0, 13}, u"Urlaub:", nullptr, false, true},
    {"Label16", "TLabel", {512, 355, 0, 13}, u"Spass:", nullptr, false, true},
    {"Label19", "TLabel", {512, 374, 0, 13}, u"Unterhaltung:", nullptr, false, true},
    {"Label21", "TLabel", {512, 393, 0, 13}, u"Party:", nullptr, false, true},
    {"Label22", "TLabel", {282, 32, 0, 13}, kQ, nullptr, true, true},
    {"Label23", "TLabel", {282, 51, 0, 13}, kQ, nullptr, true, true},
    {"Label24", "TLabel", {282, 70, 0, 13}, kQ, nullptr, true, true},
    {"Label25", "TLabel", {282, 184, 0, 13}, kQ, nullptr, true, true},
    {"Label26", "TLabel", {282, 203, 0, 13}, kQ, nullptr, true, true},
    {"Label27", "TLabel", {282, 222, 0, 13}, kQ, nullptr, true, true},
    {"Label28", "TLabel", {282, 336, 0, 13}, kQ, nullptr, true, true},
    {"Label29", "TLabel", {282, 355, 0, 13}, kQ, nullptr, true, true},
    {"Label30", "TLabel", {282, 374, 0, 13}, kQ, nullptr, true, true},
    {"Label31", "TLabel", {610, 32, 0, 13}, kQ, nullptr, true, true},
    {"Label32", "TLabel", {610, 51, 0, 13}, kQ, nullptr, true, true},
    {"Label33", "TLabel", {610, 184, 0, 13}, kQ, nullptr, true, true},
    {"Label34", "TLabel", {610, 203, 0, 13}, kQ, nullptr, true, true},
    {"Label35", "TLabel", {610, 222, 0, 13}, kQ, nullptr, true, true},
    {"Label36", "TLabel", {610, 336, 0, 13}, kQ, nullptr, true, true},
    {"Label37", "TLabel", {610, 355, 0, 13}, kQ, nullptr, true, true},
    {"Label38", "TLabel", {610, 374, 0, 13}, kQ, nullptr, true, true},
    {"Label39", "TLabel", {610, 393, 0, 13}, kQ, nullptr, true, true},
    {"Label41", "TLabel", {24, 8, 0, 13}, u"Stimmungsparameter: 1 = schlecht, 10 = bestens", nullptr, false, true},
    {"Label42", "TLabel", {677, 8, 0, 13}, u"v1.0", nullptr, false, true},
    {"Label1", "TLabel", {32, 576, 0, 13}, u"Ihr Geburtsdatum:", nullptr, false, true},
    {"Label2", "TLabel", {256, 576, 0, 13}, u"Ihr Vorname:", nullptr, false, true},
    {"Label3", "TLabel", {408, 576, 0, 13}, u"Vorhersage für Monat:", nullptr, false, true},
    {"Label40", "TLabel", {634, 493, 0, 13}, u"5", nullptr, false, false},
    {"BitBtn1", "TBitBtn", {597, 558, 102, 58}, u"Ihre Selvora\r\nberechnen", nullptr, false, true},
    {"MonthCalendar1", "TMonthCalendar", {24, 446, 191, 154}, nullptr, nullptr, false, false},
    {"Edit1", "TEdit", {32, 595, 153, 21}, u"", nullptr, false, true},
    {"Edit2", "TEdit", {256, 595, 121, 21}, u"", nullptr, false, true},
    {"MonthCalendar2", "TMonthCalendar", {400, 446, 191, 154}, nullptr, nullptr, false, false},
    {"Edit3", "TEdit", {408, 595, 161, 21}, u"", nullptr, false, true},
};

bool Overlap(const TBounds& a, const TBounds& b) {
  return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height && b.top < a.top + a.height;
}

void CheckElement(const TForm& form, const DesignRow& row) {
  SCOPED_TRACE(row.name);
  const auto* element = dynamic_cast<const TControl*>(form.FindComponent(row.name));
  ASSERT_NE(element, nullptr) << "no element of that name with a place on the window";
  EXPECT_EQ(element->ClassName(), row.kind);
  EXPECT_EQ(element->Owner(), &form);
  EXPECT_EQ(element->Visible(), row.visible);

  const TBounds at = element->BoundsRect();
  EXPECT_EQ(at.left, row.place.left);
  EXPECT_EQ(at.top, row.place.top);
  if (row.place.width == 0) {  // a label: sized to its text, one line high
    EXPECT_GT(at.width, 0);
    EXPECT_EQ(at.height, row.place.height);
  } else if (element->ClassName() == "TMonthCalendar") {  // never smaller than designed, never cut
    EXPECT_GE(at.width, row.place.width);
    EXPECT_GE(at.height, row.place.height);
  } else {
    EXPECT_EQ(at, row.place);
  }

  if (const auto* label = dynamic_cast<const TLabel*>(element)) {
    EXPECT_EQ(label->Caption(), row.text);
    EXPECT_EQ(label->Bold(), row.bold);
  } else if (const auto* edit = dynamic_cast<const TEdit*>(element)) {
    EXPECT_EQ(edit->Text(), row.text);
  } else if (const auto* button = dynamic_cast<const TBitBtn*>(element)) {
    EXPECT_EQ(button->Caption(), row.text);
  } else if (const auto* image = dynamic_cast<const TImage*>(element)) {
    EXPECT_EQ(image->Picture(), row.picture);
  }
}

TEST_F(WindowTest, EveryElementMatchesTheDesign) {
  for (const DesignRow& row : kDesign) CheckElement(*form, row);

  // Nothing on the window beyond the design.
  std::set<std::string> designed;
  for (const DesignRow& row : kDesign) designed.insert(row.name);
  for (const TComponent* component : form->Components()) {
    if (dynamic_cast<const TControl*>(component) != nullptr) {
      EXPECT_TRUE(designed.contains(component->Name())) << component->Name() << " is not in the design";
    }
  }
}

// Where the screen really shows each element: its place scaled by the
// form's scale (1 at 96 dpi), within a pixel of rounding; a label's caption
// drawn character for character.
TEST_F(WindowTest, EveryElementIsShownAtItsPlaceScaled) {
  const std::optional<double> scale = vcltest::Scale(*form);
  if (!scale) GTEST_SKIP() << "this backend has no screen: nothing is shown anywhere";
  ASSERT_GT(*scale, 0.0);
  for (const DesignRow& row : kDesign) {
    SCOPED_TRACE(row.name);
    const auto* element = dynamic_cast<const TControl*>(form->FindComponent(row.name));
    ASSERT_NE(element, nullptr);
    const TBounds at = element->BoundsRect();
    const std::optional<TBounds> shown = vcltest::DeviceBounds(*element);
    ASSERT_TRUE(shown.has_value());
    EXPECT_NEAR(shown->left, at.left * *scale, 1.0);
    EXPECT_NEAR(shown->top, at.top * *scale, 1.0);
    EXPECT_NEAR(shown->width, at.width * *scale, 1.0);
    EXPECT_NEAR(shown->height, at.height * *scale, 1.0);
    if (const auto* label = dynamic_cast<const TLabel*>(element)) {
      EXPECT_EQ(vcltest::DrawsLiterally(*label), std::optional<bool>(true));
    }
  }
}

TEST_F(WindowTest, UnknownPictureIsRefusedAndNothingHalfMadeStays) {
  const std::size_t before = form->Components().size();
  try {
    new TImage(form.get(), "Image99", {0, 0, 24, 24}, "group7");
    ADD_FAILURE() << "an unknown picture was accepted";
  } catch (const std::invalid_argument& error) {
    EXPECT_NE(std::string(error.what()).find("group7"), std::string::npos) << error.what();
  }
  EXPECT_EQ(form->Components().size(), before);
  EXPECT_EQ(form->FindComponent("Image99"), nullptr);
}

// The artwork has bitmaps for 100, 150 and 200 %: a screen gets the nearest
// at or above its scale, so a picture is only ever scaled down.
TEST(PictureBitmap, IsTheNearestScaleAtOrAboveTheScreens) {
  const struct {
    const char* name;
    double scale;
    int percent;
  } rows[] = {
      {"below 96 dpi", 0.75, 100}, {"96 dpi", 1.0, 100},  {"120 dpi", 1.25, 150}, {"144 dpi", 1.5, 150},
      {"168 dpi", 1.75, 200},      {"192 dpi", 2.0, 200}, {"288 dpi", 3.0, 200},
  };
  for (const auto& row : rows) EXPECT_EQ(TImage::BitmapPercent(row.scale), row.percent) << row.name;
}

TEST_F(WindowTest, ComponentsWithoutAPlaceMatchTheDesign) {
  const auto* timer = dynamic_cast<const TTimer*>(form->FindComponent("Timer1"));
  ASSERT_NE(timer, nullptr);
  EXPECT_FALSE(timer->Enabled());
  EXPECT_EQ(timer->Interval(), 1000);
  const auto* menu = dynamic_cast<const TMainMenu*>(form->FindComponent("MainMenu1"));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(form->Menu(), menu);
  for (const char* item : {"Beenden1", "Homepage2", "Copyright1"}) {
    const TComponent* found = form->FindComponent(item);
    ASSERT_NE(found, nullptr) << item;
    EXPECT_EQ(found->ClassName(), "TMenuItem") << item;
  }
}

TEST_F(WindowTest, ClientAreaAndEmptyCaption) {
  EXPECT_EQ(form->ClientWidth(), 726);
  EXPECT_EQ(form->ClientHeight(), 658);
  EXPECT_EQ(form->Caption(), u"") << "the title bar shows no text";
  EXPECT_TRUE(form->Visible());
}

// The caption "v1.0" is the design's own literal, while the version resource,
// the installer and the copyright notice take the version the product is
// built as: a new version that forgets the caption fails here.
TEST_F(WindowTest, VersionCaptionNamesTheBuiltVersion) {
  Text caption = u"v";
  caption += product::kVersion;
  EXPECT_EQ(form->Label[42]->Caption(), caption);
  Text copyright = u"Selvora ";
  copyright += caption;
  copyright += u" \u2013 Copyright \u00A9 2026 Das Selvora-Team";
  EXPECT_EQ(product::kCopyright, copyright);
}

// An open calendar lies over its field's caption, the top edge of its field
// and the bottom edge of the picture above; it never reaches the first-name
// field, its caption, the button or the reveal clock. A calendar grown to the
// platform's minimum must keep to that too.
TEST_F(WindowTest, CalendarsCoverOnlyWhatTheDesignLetsThemCover) {
  struct Cover {
    TMonthCalendar* calendar;
    TControl *caption, *field, *picture;
  };
  const Cover covers[] = {
      {form->MonthCalendar1, form->Label[1], form->Edit1, form->Image3},
      {form->MonthCalendar2, form->Label[3], form->Edit3, form->Image6},
  };
  for (const Cover& c : covers) {
    SCOPED_TRACE(c.calendar->Name());
    const TBounds cal = c.calendar->BoundsRect();
    EXPECT_TRUE(Overlap(cal, c.caption->BoundsRect()));
    EXPECT_TRUE(Overlap(cal, c.picture->BoundsRect()));
    const TBounds field = c.field->BoundsRect();
    EXPECT_EQ(cal.top, c.picture->BoundsRect().top + 128 - 18) << "covers the picture's bottom 18 pixels";
    // The design covers the field's top 5 pixels; a calendar grown to the
    // platform's minimum may cover more, but must leave most of the field
    // to hover over.
    EXPECT_GE(cal.top + cal.height, field.top + 5);
    EXPECT_LE(cal.top + cal.height, field.top + field.height / 2);
    for (const TControl* free : {static_cast<TControl*>(form->Edit2), static_cast<TControl*>(form->Label[2]),
                                 static_cast<TControl*>(form->BitBtn1), static_cast<TControl*>(form->Image7)}) {
      EXPECT_FALSE(Overlap(cal, free->BoundsRect())) << "reaches " << free->Name();
    }
  }
}

// --- Start-up state --------------------------------------------------------------

TEST_F(WindowTest, StartsWithReadOnlyDateFieldsAndATypableName) {
  EXPECT_TRUE(form->Edit1->ReadOnly());
  EXPECT_TRUE(form->Edit3->ReadOnly());
  EXPECT_FALSE(form->Edit2->ReadOnly());

  // No blanks in the typed text: Space takes a calendar's date on the
  // keyboard path of the two date fields.
  vcltest::Focus(*form->Edit1);
  vcltest::Type(*form, u"1990");
  vcltest::Focus(*form->Edit3);
  vcltest::Type(*form, u"Mai");
  vcltest::Focus(*form->Edit2);
  vcltest::Type(*form, u"Anna");
  EXPECT_EQ(form->Edit1->Text(), u"");
  EXPECT_EQ(form->Edit3->Text(), u"");
  EXPECT_EQ(form->Edit2->Text(), u"Anna");
}

TEST_F(WindowTest, StartsReadyToCalculateWithTheForecastCalendarOnToday) {
  EXPECT_EQ(form->BitBtn1->Caption(), u"Ihre Selvora\r\nberechnen");
  EXPECT_TRUE(form->BitBtn1->Enabled());

  const TDate today = Date();
  EXPECT_EQ(form->MonthCalendar2->Date(), today);
  EXPECT_EQ(form->MonthCalendar2->MinDate(), today);
  EXPECT_EQ(form->MonthCalendar1->Date(), (TDate{2012, 1, 10})) << "the design's date";
  EXPECT_LT(form->MonthCalendar1->MinDate(), (TDate{1900, 1, 1})) << "any birth date can be picked";

  EXPECT_FALSE(form->Label[40]->Visible());
  EXPECT_EQ(form->Label[40]->Caption(), u"5");
  EXPECT_FALSE(form->Timer1->Enabled());
  EXPECT_TRUE(boxes.empty());
}

// --- Application title -------------------------------------------------------------

// The suite's executable, whose name the title is made from.
#ifndef SELVORA_SUITE_TITLE
#define SELVORA_SUITE_TITLE u"window_tests"
#endif

TEST_F(WindowTest, TitleComesFromTheRunningExecutableNotFromArgv) {
  EXPECT_EQ(Application->Title(), SELVORA_SUITE_TITLE) << "main hands the toolkit NOT-THE-TITLE.exe as argv[0]";
}

struct TitleRow {
  const char* name;
  const char16_t* path;
  const char16_t* title;
};

TEST(ApplicationTitle, ComesFromTheExecutableNameByTheRule) {
  const TitleRow rows[] = {
      {"PlainName", u"/usr/bin/selvora", u"selvora"},
      {"CapitalsThroughout", u"C:\\Programme\\SELVORA.EXE", u"Selvora"},
      {"CutAtTheFirstDot", u"/opt/My.App.v2.exe", u"My"},
      {"MixedCase", u"./SelVora", u"Selvora"},
      {"UmlautsLowered", u"/x/ÜBERSICHT", u"Übersicht"},
      {"FirstCharacterKept", u"/x/sELVORA", u"selvora"},
      {"ForwardAndBackSlashes", u"C:/Programme\\Sub/SELVORA.EXE", u"Selvora"},
      {"DotFirst", u"/x/.hidden", u""},
  };
  for (const TitleRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(TApplication::TitleFromExecutable(row.path), row.title);
  }
}

}  // namespace
}  // namespace selvora::testing

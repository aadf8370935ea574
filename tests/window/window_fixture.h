// The fixture of the window tests: the program's real window (TForm1) on an
// in-memory registry with scripted scores, shown and ready for synthetic
// input, its boxes and shell calls captured instead of shown or started.
//
// It speaks only the toolkit layer's public headers and vcltest, so the same
// tests run over every backend. It does not check anything about the window
// itself except that every box it captured carried the application title.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Controls.h"
#include "Forms.h"
#include "Shell.h"
#include "Driver.h"
#include "Unit1.h"
#include "support/fake_view.h"
#include "support/memory_registry.h"

namespace selvora::testing {

// A point of the client area, in 96-dpi units.
struct Point {
  int x, y;
};

// The scores the scripted source draws, in category order.
inline constexpr TextView kScriptedForecast = u"012345678876543210";

class WindowTest : public ::testing::Test {
 protected:
  MemoryHive hive;
  ScriptedScores* scores = nullptr;  // owned by the form
  std::unique_ptr<TForm1> form;
  std::vector<TMessageBoxCall> boxes;  // every box the program showed
  std::vector<Text> opened;            // every address handed to the shell
  int formMoves = 0;                   // moves that reached FormMouseMove

  void SetUp() override;
  void TearDown() override;

  // Moves the pointer there; the move goes to whatever lies topmost.
  void MoveTo(Point p);
  // Moves the pointer to the middle of an element.
  void MoveOnto(const TControl& element);
  // The eighteen score captions joined, in category order.
  Text Scores() const;
  bool AllPlaceholders() const;
  // The element whose design place holds the point, visible or not.
  std::vector<const TControl*> ElementsAt(Point p) const;

  // The inputs the way a user gives them, each leaving the pointer on bare
  // background (both calendars closed again): the 12th of the birth-date
  // calendar's month; the first name typed into Edit2; the month after
  // today's from the forecast calendar's arrow.
  void PickBirthDate();
  void TypeFirstName(TextView firstName);
  void PickNextMonth();
  // The record name the current fields would be saved under.
  Text RecordNow() const { return form->Edit2->Text() + form->Edit3->Text(); }

 private:
  TApplication::MessageBoxHook previousBoxHook_;
  ShellOpenHook previousShellHook_;
};

// Bare background: no element's place holds these (checked by the fixture).
inline constexpr Point kBareCorner{715, 645};       // right of and below the button
inline constexpr Point kBareMiddle{300, 500};       // between the two calendars
inline constexpr Point kBareBesideEdit1{222, 608};  // sideways off Edit1, below its calendar

// Today's date, moved by whole months: the same day, or the last day of a
// shorter month.
TDate AddMonths(TDate date, int months);

// A form of the window's size with nothing but one month calendar, on the
// design's date, not shown: for tests of a calendar alone.
class CalendarForm final : public TForm {
 public:
  static constexpr TDate kDesignDate{2012, 1, 10};
  CalendarForm(std::string name, TBounds bounds);
  TMonthCalendar* calendar;
};

}  // namespace selvora::testing

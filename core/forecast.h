// The forecast vocabulary: the eighteen categories in their one fixed order,
// the six picture groups, scores, the forecast string, the month label and
// the record name a forecast is stored under.
//
// Plain data and pure functions. Nothing here touches a window or the
// registry. Month names are fixed ("Jänner", "July", ...) and never taken
// from the system locale, because they are part of every stored record name.
#pragma once

#include <array>
#include <span>

#include "text.h"

namespace selvora {

inline constexpr int kCategoryCount = 18;
inline constexpr int kGroupCount = 6;
inline constexpr int kMaxScore = 8;  // scores are 0..8, always one digit

// A category without a score shows this in its score label.
inline constexpr TextView kPlaceholder = u"- ? -";

struct Category {
  int position;      // 1..18, the order of the score labels
  TextView caption;  // German caption, exact
  int captionLabel;  // number of the caption label, e.g. 4 for Label4
  int scoreLabel;    // number of the score label, 22..39
  int group;         // 1..6
};

// In category order: position 1 first. Score labels 22..39 carry the order;
// the caption label numbers do not follow it.
extern const std::array<Category, kCategoryCount> kCategories;

// Category at position 1..18; throws std::out_of_range otherwise.
const Category& CategoryAt(int position);

// Picture number (Image1..Image6) of a group is the group number itself.
inline constexpr int FirstScoreLabel = 22;
inline constexpr int LastScoreLabel = 39;
inline constexpr int CounterLabel = 40;  // hidden label holding the reveal counter
// The two frames of the reveal clock, shown in turn at one place.
inline constexpr int ClockImage = 7;       // the plain clock face
inline constexpr int ClockArrowImage = 8;  // the clock with a blue circular arrow

struct CalendarDate {
  int year;
  int month;  // 1..12
  int day;    // 1..31
};

// German month name of month 1..12, exactly as the record names use it.
TextView MonthName(int month);

// "März - 2012": month name, " - ", the year as plain decimal. The day is
// ignored. Throws std::invalid_argument for a month outside 1..12.
Text MonthLabel(const CalendarDate& date);

// The first name exactly as typed (blanks and case kept) followed directly by
// the month label.
Text RecordName(TextView firstName, TextView monthLabel);

// The score texts joined without separators in category order.
Text ForecastString(std::span<const Text> scoreTexts);

// Character k (1..18) of a forecast string as a one-character text, or the
// placeholder when the string ends before k (the program writes only
// 18-character strings, but the store may hold anything).
Text ScoreText(TextView forecast, int k);

// The digit text of a score 0..8.
Text ScoreDigit(int score);

}  // namespace selvora

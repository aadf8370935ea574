#include "forecast.h"

#include <stdexcept>
#include <string>

namespace selvora {

// Row order matters: CategoryAt looks up by index, not by the number in the row, so number k must
// stay at index k - 1.
const std::array<Category, kCategoryCount> kCategories = {{
    {1, u"Partnerschaft:", 4, 22, 1},
    {2, u"Liebe:", 5, 23, 1},
    {3, u"Glück:", 6, 24, 1},
    {4, u"Familie:", 7, 25, 2},
    {5, u"Kinder:", 8, 26, 2},
    {6, u"Partner:", 20, 27, 2},
    {7, u"Kollegen:", 9, 28, 3},
    {8, u"Kommunikation:", 14, 29, 3},
    {9, u"Freundschaft:", 17, 30, 3},
    {10, u"Vermögen:", 13, 31, 4},
    {11, u"Auto:", 18, 32, 4},
    {12, u"Beruf:", 10, 33, 5},
    {13, u"Karriere:", 11, 34, 5},
    {14, u"Verdienst:", 12, 35, 5},
    {15, u"Urlaub:", 15, 36, 6},
    {16, u"Spass:", 16, 37, 6},
    {17, u"Unterhaltung:", 19, 38, 6},
    {18, u"Party:", 21, 39, 6},
}};

const Category& CategoryAt(int position) {
  if (position < 1 || position > kCategoryCount) {
    throw std::out_of_range("category position " + std::to_string(position) + " is not 1..18");
  }
  return kCategories[static_cast<std::size_t>(position - 1)];
}

TextView MonthName(int month) {
  // "Jänner" and "July" are the names every stored record carries.
  static constexpr TextView kNames[12] = {u"Jänner", u"Februar", u"März",      u"April",   u"Mai",      u"Juni",
                                          u"July",   u"August",  u"September", u"Oktober", u"November", u"Dezember"};
  if (month < 1 || month > 12) {
    throw std::invalid_argument("month " + std::to_string(month) + " is not 1..12");
  }
  return kNames[month - 1];
}

// Only month and year count: July 2024 gives "July - 2024". A month outside 1..12 throws from
// MonthName.
Text MonthLabel(const CalendarDate& date) {
  Text label(MonthName(date.month));
  label += u" - ";
  label += DecimalText(date.year);
  return label;
}

// Nothing separates the parts: "Anna" and "Mai - 2024" become "AnnaMai - 2024".
Text RecordName(TextView firstName, TextView monthLabel) {
  // One allocation, one copy: a pasted name may be a million characters.
  Text name;
  name.reserve(firstName.size() + monthLabel.size());
  name += firstName;
  name += monthLabel;
  return name;
}

Text ForecastString(std::span<const Text> scoreTexts) {
  Text joined;
  joined.reserve(scoreTexts.size());
  for (const Text& score : scoreTexts) joined += score;
  return joined;
}

Text ScoreText(TextView forecast, int k) {
  if (k < 1 || k > kCategoryCount) {
    throw std::out_of_range("score position " + std::to_string(k) + " is not 1..18");
  }
  const auto index = static_cast<std::size_t>(k - 1);
  // A short or empty forecast is no error: with five characters, k = 6 has index 5 and gets the
  // placeholder.
  if (index >= forecast.size()) return Text(kPlaceholder);
  return Text(1, forecast[index]);
}

// The upper limit keeps the result to one digit, which the positions in a joined forecast depend
// on.
Text ScoreDigit(int score) {
  if (score < 0 || score > kMaxScore) {
    throw std::out_of_range("score " + std::to_string(score) + " is not 0..8");
  }
  return Text(1, static_cast<char16_t>(u'0' + score));
}

}  // namespace selvora

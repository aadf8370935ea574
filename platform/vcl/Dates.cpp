// Month and day arithmetic: plain calendar rules, no platform involved.
#include <algorithm>

#include "SysUtils.h"

namespace {

// Days since 1970-01-01 and back (the proleptic Gregorian calendar).
long long DaysFromCivil(TDate d) {
  // Years start in March here, which puts the leap day last: January and February count to the
  // year before.
  const int y = d.year - (d.month <= 2 ? 1 : 0);
  // Rounds down for negative years too: y = -1 gives era -1 and yoe 399.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const auto mp = static_cast<unsigned>((d.month + 9) % 12);
  // Days before month mp, March being 0: April (mp 1) gives 155 / 5 = 31.
  const unsigned doy = (153 * mp + 2) / 5 + static_cast<unsigned>(d.day) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

TDate CivilFromDays(long long z) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // The corrections remove leap days; for the era's last day, 146096, they leave 145999 / 365 =
  // 399, not 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

}  // namespace

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The month must be 1 to 12, as it indexes the table unchecked.
  return month == 2 && leap ? 29 : kDays[month - 1];
}

TDate IncMonth(TDate date, int months) {
  const int index = date.year * 12 + (date.month - 1) + months;
  // Rounds down below zero: index -1 is December of year -1.
  const int year = index >= 0 ? index / 12 : (index - 11) / 12;
  const int month = index - year * 12 + 1;
  // 31 January plus one month becomes 28 or 29 February.
  return {year, month, std::min(date.day, DaysInMonth(year, month))};
}

TDate IncDay(TDate date, int days) { return CivilFromDays(DaysFromCivil(date) + days); }

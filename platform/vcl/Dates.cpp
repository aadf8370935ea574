// Today's date (the platform's local clock unless a test set the day), the
// short date form (the platform's), and month and day arithmetic on the C++ library's calendar (<chrono>): plain
// Gregorian rules, no platform involved.
#include <algorithm>
#include <chrono>
#include <utility>

#include "Driver.h"
#include "SysUtils.h"

namespace {

namespace chr = std::chrono;

// The calendar's own types keep a day and a month in one byte and a year in
// two, so a number out of their range would wrap into a real-looking date:
// only numbers in range are handed over.
bool InRange(TDate d) {
  return d.year >= static_cast<int>(chr::year::min()) && d.year <= static_cast<int>(chr::year::max()) && d.month >= 1 &&
         d.month <= 12 && d.day >= 1 && d.day <= 31;
}

chr::year_month_day Civil(TDate d) {
  return chr::year{d.year} / chr::month{static_cast<unsigned>(d.month)} / chr::day{static_cast<unsigned>(d.day)};
}

TDate FromCivil(chr::year_month_day d) {
  return {static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
          static_cast<int>(static_cast<unsigned>(d.day()))};
}

DateHook& TodayHook() {
  static DateHook hook;
  return hook;
}

}  // namespace

TDate Date() { return TodayHook() ? TodayHook()() : vcldriver::Today(); }
selvora::Text DateToStr(TDate date) { return vcldriver::ShortDate(date); }
DateHook SetDateHook(DateHook hook) { return std::exchange(TodayHook(), std::move(hook)); }

bool IsValidDate(TDate date) { return InRange(date) && Civil(date).ok(); }

int DaysInMonth(int year, int month) {
  const chr::day last = (chr::year{year} / chr::month{static_cast<unsigned>(month)} / chr::last).day();
  return static_cast<int>(static_cast<unsigned>(last));
}

TDate IncMonth(TDate date, int months) {
  const chr::year_month to = chr::year{date.year} / chr::month{static_cast<unsigned>(date.month)} + chr::months{months};
  const chr::day last = (to / chr::last).day();
  return FromCivil(to / std::min(chr::day{static_cast<unsigned>(date.day)}, last));
}

TDate IncDay(TDate date, int days) { return FromCivil(chr::sys_days{Civil(date)} + chr::days{days}); }

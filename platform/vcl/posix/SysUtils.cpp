// Today's date and the user's short date form, from the C library: the
// Driver.h functions the Qt backend and the in-memory one share.
//
// The user's locale settings on Linux are the C library's: the short date
// form is LC_TIME's d_fmt (de_DE: %d.%m.%Y, en_US: %m/%d/%Y), and a user who
// sets LC_TIME apart from the rest of the locale gets that. Qt's own locale
// data is not used: its short forms carry two-digit years.
#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <ctime>
#include <cwchar>
#include <string>

#include "Driver.h"

using selvora::Text;
using selvora::TextView;

TDate vcldriver::Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

namespace {

// The locale the user's environment names (LC_ALL, then LC_TIME or LC_CTYPE,
// then LANG), read afresh; the process's own locale when the environment
// names one that is not installed.
class UserLocale {
 public:
  UserLocale() : locale_(newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "", nullptr)) {
    if (locale_ == nullptr) locale_ = duplocale(LC_GLOBAL_LOCALE);
  }
  ~UserLocale() {
    if (locale_ != nullptr) freelocale(locale_);
  }
  UserLocale(const UserLocale&) = delete;
  UserLocale& operator=(const UserLocale&) = delete;
  locale_t Get() const { return locale_; }

 private:
  locale_t locale_;
};

// A year is always written in full: a birth date in 1930 and one in 2030 must
// not look the same (the C locale and en_GB, for example, say %y).
std::string WithFullYear(std::string format) {
  for (std::size_t i = 0; i + 1 < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (format[i + 1] == 'y') format[i + 1] = 'Y';
    ++i;  // skip the directive's letter, so "%%y" stays literal
  }
  return format;
}

// The locale's multibyte text to UTF-16.
Text Decode(const std::string& bytes, locale_t locale) {
  const locale_t previous = uselocale(locale);
  Text out;
  std::mbstate_t state{};
  const char* at = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    wchar_t wide = 0;
    std::size_t used = std::mbrtowc(&wide, at, left, &state);
    if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
      wide = static_cast<unsigned char>(*at);  // not in the locale's encoding: as Latin-1
      used = 1;
      state = {};
    } else if (used == 0) {
      used = 1;
    }
    const auto code = static_cast<char32_t>(wide);
    if (code >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    at += used;
    left -= used;
  }
  uselocale(previous);
  return out;
}

}  // namespace

Text vcldriver::ShortDate(TDate date) {
  const UserLocale locale;
  const std::string format = WithFullYear(nl_langinfo_l(D_FMT, locale.Get()));
  std::tm tm{};
  tm.tm_year = date.year - 1900;
  tm.tm_mon = date.month - 1;
  tm.tm_mday = date.day;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  // The weekday and the day of the year, for forms that name them.
  std::tm normalised = tm;
  if (timegm(&normalised) != static_cast<std::time_t>(-1)) {
    tm.tm_wday = normalised.tm_wday;
    tm.tm_yday = normalised.tm_yday;
  }
  char buffer[256];
  const std::size_t length = strftime_l(buffer, sizeof buffer, format.c_str(), &tm, locale.Get());
  return Decode(std::string(buffer, length), locale.Get());
}

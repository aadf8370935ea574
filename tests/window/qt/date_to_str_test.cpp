// The birth date in the user's short date form: the C library's LC_TIME
// (d_fmt), with a user's own LC_TIME honoured and the year always in full.
#include <gtest/gtest.h>
#include <locale.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "SysUtils.h"

namespace {

struct LocaleCase {
  const char* name;
  const char* lcAll;   // nullptr: unset
  const char* lcTime;  // nullptr: unset
  const char* lang;    // nullptr: unset
  TDate date;
  const char* shown;  // UTF-8
};
// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter, so a
// failing case shows its name instead of the struct's raw bytes.
void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

// Asks the C library to load the locale and frees it again; a null result means it cannot be
// loaded. A null name stands for an unset variable, which needs no locale, so it counts as
// installed.
bool Installed(const char* locale) {
  if (locale == nullptr) return true;
  const locale_t l = newlocale(LC_ALL_MASK, locale, nullptr);
  if (l == nullptr) return false;
  freelocale(l);
  return true;
}

// Sets one environment variable for the test's lifetime.
class EnvVar {
 public:
  // The name is kept as a pointer, so it must outlive the object; the tests pass literals. The old
  // value is copied into a string because setenv or unsetenv may invalidate what getenv returned.
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // An empty old_ means the variable was not set before, so it is removed again rather than left
  // set to an empty text.
  ~EnvVar() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class ShortDate : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(ShortDate, IsTheUsersShortFormWithTheFullYear) {
  const LocaleCase& c = GetParam();
  // Checked before any variable is changed. A missing locale skips the case, since DateToStr could
  // not show that locale's form.
  for (const char* l : {c.lcAll, c.lcTime, c.lang}) {
    if (!Installed(l)) GTEST_SKIP() << l << " is not installed (scripts/setup.sh test adds it)";
  }
  // Each case sets or clears all four variables, so the settings of the machine running the test
  // cannot leak in. LC_ALL wins over LC_TIME, which wins over LANG. The objects live to the end of
  // the test and then restore the old values, also after a failed expectation.
  const EnvVar all("LC_ALL", c.lcAll), time("LC_TIME", c.lcTime), ctype("LC_CTYPE", nullptr), lang("LANG", c.lang);
  EXPECT_EQ(selvora::ToUtf8(DateToStr(c.date)), c.shown);
}

// The rows for 1930 and 2030 differ only in the century: with a two-digit year both would read
// 17.01.30. Days above 12, such as 16 and 17, make a swap of day and month visible.
INSTANTIATE_TEST_SUITE_P(
    Locales, ShortDate,
    ::testing::Values(
        LocaleCase{"German", "de_DE.UTF-8", nullptr, nullptr, {2012, 1, 17}, "17.01.2012"},
        LocaleCase{"American", "en_US.UTF-8", nullptr, nullptr, {2012, 1, 16}, "01/16/2012"},
        LocaleCase{"GermanBirthIn1930", "de_DE.UTF-8", nullptr, nullptr, {1930, 1, 17}, "17.01.1930"},
        LocaleCase{"GermanBirthIn2030", "de_DE.UTF-8", nullptr, nullptr, {2030, 1, 17}, "17.01.2030"},
        LocaleCase{"BritishTwoDigitYearWritten", "en_GB.UTF-8", nullptr, nullptr, {1930, 1, 17}, "17/01/1930"},
        LocaleCase{"UsersOwnTimeFormatOverLang", nullptr, "de_DE.UTF-8", "en_US.UTF-8", {2012, 1, 16}, "16.01.2012"},
        LocaleCase{"LcAllOverUsersTimeFormat", "en_US.UTF-8", "de_DE.UTF-8", nullptr, {2012, 1, 16}, "01/16/2012"},
        LocaleCase{"LangAlone", nullptr, nullptr, "de_DE.UTF-8", {2012, 1, 16}, "16.01.2012"},
        LocaleCase{"NoLocaleSettings", nullptr, nullptr, nullptr, {2012, 1, 16}, "01/16/2012"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShortDateOfAnUninstalledLocale, IsTheProcesssOwnForm) {
  // The name must really be unknown to the system, or the test would check an installed locale
  // instead of the fallback.
  ASSERT_FALSE(Installed("xx_XX.UTF-8"));
  const EnvVar all("LC_ALL", "xx_XX.UTF-8");
  // This test program never sets its locale, so it runs in "C".
  EXPECT_EQ(selvora::ToUtf8(DateToStr({2012, 1, 16})), "01/16/2012");
}

TEST(Today, IsTheLocalCalendarDate) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const TDate today = Date();
  // tm_year counts from 1900 and tm_mon from 0: 16 January 2012 is held as 112, 0 and 16.
  EXPECT_EQ(today, (TDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}));
}

}  // namespace

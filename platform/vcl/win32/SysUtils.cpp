// Today's date from the local clock and the user's short date form, both as
// Windows gives them.
#include "Driver.h"
#include "Win32Backend.h"

using selvora::Text;
using selvora::TextView;

TDate vcldriver::Today() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay};
}

Text vcldriver::ShortDate(TDate date) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(date.year);
  st.wMonth = static_cast<WORD>(date.month);
  st.wDay = static_cast<WORD>(date.day);
  wchar_t buffer[128];
  const int length = GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buffer,
                                     static_cast<int>(std::size(buffer)), nullptr);
  if (length <= 1) return Text();
  return vclwin32::FromWide(buffer, static_cast<std::size_t>(length - 1));
}

// The window elements over plain Win32: STATIC labels, a picture class of our
// own drawing the artwork from the executable's resources (Pictures.h), EDIT
// fields, a multi-line BUTTON, the common controls' month calendar and a
// timer on the form's WM_TIMER.
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Pictures.h"
#include "Win32Backend.h"

using namespace win32;

namespace {

constexpr UINT_PTR kSubclassId = 1;

SYSTEMTIME ToSystemTime(TDate d) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(d.year);
  st.wMonth = static_cast<WORD>(d.month);
  st.wDay = static_cast<WORD>(d.day);
  return st;
}

TDate FromSystemTime(const SYSTEMTIME& st) { return {st.wYear, st.wMonth, st.wDay}; }

// Days since 1970-01-01 and back, for the keyboard's day and week steps.
long long DaysFromCivil(TDate d) {
  const int y = d.year - (d.month <= 2 ? 1 : 0);
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned mp = static_cast<unsigned>((d.month + 9) % 12);
  const unsigned doy = (153 * mp + 2) / 5 + static_cast<unsigned>(d.day) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

TDate CivilFromDays(long long z) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// The same day in the month `months` away, the last day where that month is
// shorter.
TDate AddMonths(TDate d, int months) {
  int index = d.year * 12 + (d.month - 1) + months;
  TDate r{index / 12, index % 12 + 1, 0};
  r.day = std::min(d.day, DaysInMonth(r.year, r.month));
  return r;
}

void SetFontOf(const TControlImpl& impl) {
  HFONT font = impl.bold ? impl.form->boldFont : impl.form->font;
  if (font != nullptr) SendMessageW(impl.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

}  // namespace

// --- Common to every element ----------------------------------------------------

RECT TControlImpl::DeviceRect() const {
  const int left = form->Scale(design.left), top = form->Scale(design.top);
  return {left, top, left + form->Scale(design.width), top + form->Scale(design.height)};
}

void TControlImpl::CreateWindowFor(const wchar_t* windowClass, TextView text, DWORD style, DWORD exStyle) {
  const RECT r = DeviceRect();
  const std::wstring shown = Wide(text);
  hwnd = CreateWindowExW(exStyle, windowClass, shown.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, r.left,
                         r.top, r.right - r.left, r.bottom - r.top, form->hwnd,
                         reinterpret_cast<HMENU>(static_cast<UINT_PTR>(form->nextControlId++)),
                         GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetFontOf(*this);
}

TControlImpl::~TControlImpl() {
  if (hwnd != nullptr && IsWindow(hwnd)) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
}

namespace {

std::unique_ptr<TControlImpl> NewImpl(TForm* owner, ControlKind kind, TBounds design) {
  auto impl = std::make_unique<TControlImpl>(kind);
  impl->form = &owner->Impl();
  impl->design = design;
  return impl;
}

}  // namespace

TControl::TControl(TForm* owner, std::string name, std::unique_ptr<TControlImpl> impl)
    : TComponent(owner, std::move(name)), impl_(std::move(impl)) {
  impl_->control = this;
}

TControl::~TControl() = default;

TBounds TControl::BoundsRect() const { return impl_->design; }

bool TControl::Visible() const { return (GetWindowLongPtrW(impl_->hwnd, GWL_STYLE) & WS_VISIBLE) != 0; }

void TControl::Show() { ShowWindow(impl_->hwnd, SW_SHOWNA); }

void TControl::Hide() { ShowWindow(impl_->hwnd, SW_HIDE); }

void TControl::BringToFront() {
  SetWindowPos(impl_->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool TControl::Enabled() const { return IsWindowEnabled(impl_->hwnd) != FALSE; }

void TControl::SetEnabled(bool enabled) {
  if (!enabled && GetFocus() == impl_->hwnd) {
    // The focus goes to the form itself. Windows would leave no window with
    // the focus, and then the keys reach the form as system keys that the
    // dialog manager ignores: Tab would no longer lead anywhere.
    impl_->form->holdFocus = true;
    SetFocus(impl_->form->hwnd);
    impl_->form->holdFocus = false;
  }
  EnableWindow(impl_->hwnd, enabled ? TRUE : FALSE);
}

void TControl::SetAccessibleName(TextView name) {
  impl_->accessibleName = Text(name);
  // A picture has no text of its own: its window text is what a screen
  // reader reads for it.
  if (impl_->kind == ControlKind::Image) SetWindowTextW(impl_->hwnd, Wide(name).c_str());
}

// --- TLabel ---------------------------------------------------------------------

namespace {

// How far the caption's ink reaches when drawn at x = 0: some fonts draw a
// glyph past the advance they report (Wine's Tahoma at 8 points draws
// "v1.0" one pixel wider than its measured 20), so the measurement alone
// could cut the last stroke.
int InkRight(HDC reference, HFONT font, const std::wstring& text, int width, int height) {
  if (text.empty() || width <= 0 || height <= 0) return 0;
  const int canvas = width + height * 2;  // room for any overhang
  HDC dc = CreateCompatibleDC(reference);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), canvas, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) {
    DeleteDC(dc);
    return 0;
  }
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HGDIOBJ oldFont = SelectObject(dc, font);
  RECT all{0, 0, canvas, height};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &all, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  GdiFlush();
  int right = 0;
  const auto* pixels = static_cast<const DWORD*>(bits);
  for (int y = 0; y < height; ++y) {
    for (int x = canvas - 1; x >= right; --x) {
      if ((pixels[y * canvas + x] & 0xFFFFFF) != 0xFFFFFF) {
        right = x + 1;
        break;
      }
    }
  }
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return right;
}

// Sizes the label to its caption in its own font, 13 high at 96 dpi.
void FitLabel(TControlImpl& impl) {
  HFONT font = impl.bold ? impl.form->boldFont : impl.form->font;
  HDC dc = GetDC(impl.hwnd);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE extent{};
  const std::wstring text = Wide(impl.caption);
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  const int height = std::max(impl.form->Scale(13), static_cast<int>(metrics.tmHeight));
  const int ink = InkRight(dc, font, text, static_cast<int>(extent.cx), height);
  ReleaseDC(impl.hwnd, dc);
  const int width = std::max({1, static_cast<int>(extent.cx), ink});
  impl.design.width = std::max(1, impl.form->Unscale(width));
  impl.design.height = 13;
  SetWindowPos(impl.hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

TLabel::TLabel(TForm* owner, std::string name, int left, int top, TextView caption, bool bold)
    : TControl(owner, std::move(name), NewImpl(owner, ControlKind::Label, {left, top, 1, 13})) {
  TControlImpl& impl = Impl();
  impl.bold = bold;
  impl.caption = Text(caption);
  // SS_NOPREFIX: an ampersand is shown as it is, never as an access key.
  impl.CreateWindowFor(L"STATIC", caption, SS_LEFTNOWORDWRAP | SS_NOPREFIX);
  FitLabel(impl);
}

Text TLabel::Caption() const { return Impl().caption; }

void TLabel::SetCaption(TextView caption) {
  TControlImpl& impl = Impl();
  impl.caption = Text(caption);
  SetWindowTextW(impl.hwnd, Wide(caption).c_str());
  FitLabel(impl);
}

bool TLabel::Bold() const { return Impl().bold; }

void TLabel::SetAccessibleLabel(TextView prefix, TextView placeholder, TextView unsetText) {
  TControlImpl& impl = Impl();
  impl.accessiblePrefix = Text(prefix);
  impl.accessiblePlaceholder = Text(placeholder);
  impl.accessibleUnset = Text(unsetText);
}

// --- TImage ---------------------------------------------------------------------

namespace {

void PaintPicture(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client{};
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  TControlImpl* impl = TControlImpl::Of(hwnd);
  if (impl != nullptr) EnsurePicture(*impl);
  if (impl != nullptr && impl->bitmap != nullptr) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, impl->bitmap);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    GdiAlphaBlend(dc, 0, 0, client.right, client.bottom, memory, 0, 0, impl->bitmapWidth, impl->bitmapHeight, blend);
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK PictureProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT:
      PaintPicture(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // painted whole in WM_PAINT
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

const wchar_t* win32::PictureClassName() {
  static const ATOM atom = RegisterWindowClass(L"SelvoraPicture", PictureProc, CS_HREDRAW | CS_VREDRAW);
  (void)atom;
  return L"SelvoraPicture";
}

TImage::TImage(TForm* owner, std::string name, TBounds bounds, std::string_view picture)
    : TControl(owner, std::move(name), NewImpl(owner, ControlKind::Image, bounds)), picture_(picture) {
  TControlImpl& impl = Impl();
  // A window of our own class: it keeps the mouse moves over it.
  impl.CreateWindowFor(PictureClassName(), u"", 0);
  const RECT r = impl.DeviceRect();
  impl.bitmapWidth = r.right - r.left;
  impl.bitmapHeight = r.bottom - r.top;
  impl.picture = PictureResourceName(picture, impl.form->dpi);  // decoded when first drawn
  InvalidateRect(impl.hwnd, nullptr, TRUE);
}

// --- TEdit ----------------------------------------------------------------------

namespace {

bool IsCalendarKey(WPARAM key) {
  switch (key) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
    case VK_PRIOR: case VK_NEXT: case VK_HOME: case VK_END:
      return true;
    default:
      return false;
  }
}

void ShowCalendar(TMonthCalendar& calendar) {
  calendar.Show();
  calendar.BringToFront();
}

// Moves the calendar's date as its own keys do: a day, a week, a month, the
// first or last day of the month.
void StepCalendar(TMonthCalendar& calendar, WPARAM key) {
  const TDate d = calendar.Date();
  TDate next = d;
  switch (key) {
    case VK_LEFT: next = CivilFromDays(DaysFromCivil(d) - 1); break;
    case VK_RIGHT: next = CivilFromDays(DaysFromCivil(d) + 1); break;
    case VK_UP: next = CivilFromDays(DaysFromCivil(d) - 7); break;
    case VK_DOWN: next = CivilFromDays(DaysFromCivil(d) + 7); break;
    case VK_PRIOR: next = AddMonths(d, -1); break;
    case VK_NEXT: next = AddMonths(d, 1); break;
    case VK_HOME: next.day = 1; break;
    case VK_END: next.day = DaysInMonth(d.year, d.month); break;
    default: break;
  }
  calendar.SetDate(next);
}

bool NoModifiers() {
  return (GetKeyState(VK_SHIFT) & 0x8000) == 0 && (GetKeyState(VK_CONTROL) & 0x8000) == 0 &&
         (GetKeyState(VK_MENU) & 0x8000) == 0;
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* impl = reinterpret_cast<TControlImpl*>(data);
  auto* edit = static_cast<TEdit*>(impl->control);
  TMonthCalendar* calendar = edit->KeyboardCalendar();
  switch (msg) {
    case WM_MOUSEMOVE:
      if (edit->OnMouseMove) {
        const int x = impl->form->Unscale(GET_X_LPARAM(lParam)), y = impl->form->Unscale(GET_Y_LPARAM(lParam));
        DispatchEvent([edit, x, y] { edit->OnMouseMove(x, y); });
      }
      break;
    case WM_GETDLGCODE:
      // Enter, Escape and Space belong to the field's calendar, not to the
      // dialog manager.
      if (calendar != nullptr && lParam != 0) {
        const MSG* m = reinterpret_cast<const MSG*>(lParam);
        if (m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE) &&
            (calendar->Visible() || m->wParam == VK_RETURN)) {
          return DefSubclassProc(hwnd, msg, wParam, lParam) | DLGC_WANTMESSAGE;
        }
      }
      break;
    case WM_KEYDOWN:
      if (calendar != nullptr && NoModifiers()) {
        if (IsCalendarKey(wParam)) {
          if (!calendar->Visible()) {
            ShowCalendar(*calendar);
          } else {
            StepCalendar(*calendar, wParam);
          }
          return 0;
        }
        if (wParam == VK_RETURN || wParam == VK_SPACE) {
          if (calendar->Visible()) calendar->Click();
          return 0;
        }
        if (wParam == VK_ESCAPE && calendar->Visible()) {
          calendar->Hide();
          return 0;
        }
      }
      break;
    case WM_CHAR:
      if (calendar != nullptr && (wParam == L'\r' || wParam == L' ' || wParam == 0x1B)) return 0;
      break;
    case WM_SETFOCUS:
      if (calendar != nullptr && TabKeyActive()) ShowCalendar(*calendar);
      break;
    case WM_KILLFOCUS:
      if (calendar != nullptr && TabKeyActive()) calendar->Hide();
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(hwnd, EditProc, kSubclassId);
      break;
    default:
      break;
  }
  return DefSubclassProc(hwnd, msg, wParam, lParam);
}

}  // namespace

TEdit::TEdit(TForm* owner, std::string name, TBounds bounds)
    : TControl(owner, std::move(name), NewImpl(owner, ControlKind::Edit, bounds)) {
  TControlImpl& impl = Impl();
  impl.CreateWindowFor(L"EDIT", u"", WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
  // No length limit (0 lifts the default of 32,767 characters).
  SendMessageW(impl.hwnd, EM_SETLIMITTEXT, 0, 0);
  SetWindowSubclass(impl.hwnd, EditProc, kSubclassId, reinterpret_cast<DWORD_PTR>(&impl));
}

Text TEdit::Text() const { return WindowText(Impl().hwnd); }

void TEdit::SetText(TextView text) { SetWindowTextW(Impl().hwnd, Wide(text).c_str()); }

bool TEdit::ReadOnly() const { return (GetWindowLongPtrW(Impl().hwnd, GWL_STYLE) & ES_READONLY) != 0; }

void TEdit::SetReadOnly(bool readOnly) { SendMessageW(Impl().hwnd, EM_SETREADONLY, readOnly ? TRUE : FALSE, 0); }

int TEdit::SelStart() const {
  DWORD start = 0, end = 0;
  SendMessageW(Impl().hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(start);
}

int TEdit::SelLength() const {
  DWORD start = 0, end = 0;
  SendMessageW(Impl().hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(end - start);
}

bool TEdit::Focused() const { return GetFocus() == Impl().hwnd; }

// --- TBitBtn --------------------------------------------------------------------

TBitBtn::TBitBtn(TForm* owner, std::string name, TBounds bounds, TextView caption)
    : TControl(owner, std::move(name), NewImpl(owner, ControlKind::Button, bounds)) {
  Impl().CreateWindowFor(L"BUTTON", u"", WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE | BS_CENTER | BS_VCENTER);
  SetCaption(caption);
}

// "\r\n" in the caption breaks the line: the button draws several lines.
void TBitBtn::SetCaption(TextView caption) {
  caption_ = ::Text(caption);
  SetWindowTextW(Impl().hwnd, Wide(caption).c_str());
}

// --- TMonthCalendar -------------------------------------------------------------

namespace {

TDate SelectedDate(HWND hwnd) {
  SYSTEMTIME st{};
  SendMessageW(hwnd, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&st));
  return FromSystemTime(st);
}

// The selection follows the month the calendar shows: after the user moved
// to another month, the same day there (clamped to that month and to the
// limit) is selected.
void FollowShownMonth(TControlImpl& impl) {
  SYSTEMTIME range[2]{};
  SendMessageW(impl.hwnd, MCM_GETMONTHRANGE, GMR_VISIBLE, reinterpret_cast<LPARAM>(range));
  const TDate first = FromSystemTime(range[0]);
  if (first.year == 0) return;
  const TDate selected = SelectedDate(impl.hwnd);
  if (selected.year == first.year && selected.month == first.month) return;
  TDate target{first.year, first.month, std::min(selected.day, DaysInMonth(first.year, first.month))};
  if (impl.hasMinDate && target < impl.minDate) target = impl.minDate;
  static_cast<TMonthCalendar*>(impl.control)->SetDate(target);
}

void PostClick(TControlImpl& impl) {
  impl.pressed = false;
  PostMessageW(impl.form->hwnd, kCalendarClicked, 0, reinterpret_cast<LPARAM>(impl.hwnd));
}

// A click in the calendar is reported once the control has handled it, so
// the handler sees the date the click selected: the release is watched here
// and the report posted to the form, behind whatever the control did.
LRESULT CALLBACK CalendarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* impl = reinterpret_cast<TControlImpl*>(data);
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      impl->pressed = true;
      const LRESULT result = DefSubclassProc(hwnd, msg, wParam, lParam);
      // Some parts of the control (its month menu) run their own loop and
      // take the release themselves: the click is over already.
      if (impl->pressed && (GetKeyState(VK_LBUTTON) & 0x8000) == 0) PostClick(*impl);
      return result;
    }
    case WM_LBUTTONUP: {
      const LRESULT result = DefSubclassProc(hwnd, msg, wParam, lParam);
      if (impl->pressed) {
        FollowShownMonth(*impl);
        PostClick(*impl);
      }
      return result;
    }
    case WM_NCDESTROY:
      RemoveWindowSubclass(hwnd, CalendarProc, kSubclassId);
      break;
    default:
      break;
  }
  return DefSubclassProc(hwnd, msg, wParam, lParam);
}

// The calendar's size in device pixels: the design's (191 x 154 at 96 dpi,
// 287 x 231 at 144 dpi) wherever the control fits into it, larger only in
// the direction it does not. The control itself says what it needs: its
// minimum size for one month in its font (MCM_GETMINREQRECT) and the width
// of its "today" line (MCM_GETMAXTODAYWIDTH). Windows' calendar fits the
// design; Wine's needs 196 x 142 at 96 dpi and 280 x 237 at 144 dpi. It keeps
// its place either way.
SIZE CalendarSize(HWND calendar, SIZE design) {
  SIZE size = design;
  RECT minimum{};
  if (SendMessageW(calendar, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&minimum))) {
    size.cx = std::max<LONG>(size.cx, minimum.right - minimum.left);
    size.cy = std::max<LONG>(size.cy, minimum.bottom - minimum.top);
  }
  size.cx = std::max<LONG>(size.cx, static_cast<LONG>(SendMessageW(calendar, MCM_GETMAXTODAYWIDTH, 0, 0)));
  return size;
}

}  // namespace

TMonthCalendar::TMonthCalendar(TForm* owner, std::string name, TBounds bounds, TDate designDate)
    : TControl(owner, std::move(name), NewImpl(owner, ControlKind::Calendar, bounds)) {
  EnsureCommonControls();
  TControlImpl& impl = Impl();
  // No border, as the toolkit's calendar has none: the control's own face
  // sets it off from the window.
  impl.CreateWindowFor(MONTHCAL_CLASSW, u"", 0);
  const RECT r = impl.DeviceRect();
  const SIZE design{r.right - r.left, r.bottom - r.top};
  const SIZE size = CalendarSize(impl.hwnd, design);
  if (size.cx != design.cx || size.cy != design.cy) {
    SetWindowPos(impl.hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    impl.design.width = std::max(impl.design.width, -MulDiv(-size.cx, 96, impl.form->dpi));
    impl.design.height = std::max(impl.design.height, -MulDiv(-size.cy, 96, impl.form->dpi));
  }
  SetWindowSubclass(impl.hwnd, CalendarProc, kSubclassId, reinterpret_cast<DWORD_PTR>(&impl));
  SetDate(designDate);
}

TDate TMonthCalendar::Date() const { return SelectedDate(Impl().hwnd); }

void TMonthCalendar::SetDate(TDate date) {
  const TControlImpl& impl = Impl();
  if (impl.hasMinDate && date < impl.minDate) date = impl.minDate;
  const SYSTEMTIME st = ToSystemTime(date);
  SendMessageW(impl.hwnd, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&st));
}

TDate TMonthCalendar::MinDate() const { return Impl().minDate; }

void TMonthCalendar::SetMinDate(TDate date) {
  TControlImpl& impl = Impl();
  impl.minDate = date;
  impl.hasMinDate = true;
  SYSTEMTIME range[2]{ToSystemTime(date), {}};
  SendMessageW(impl.hwnd, MCM_SETRANGE, GDTR_MIN, reinterpret_cast<LPARAM>(range));
  if (Date() < date) SetDate(date);
}

void TMonthCalendar::Click() {
  if (OnClick) DispatchEvent(OnClick);
}

// --- TTimer ---------------------------------------------------------------------

TTimer::TTimer(TForm* owner, std::string name, int intervalMs)
    : TComponent(owner, std::move(name)), impl_(std::make_unique<TTimerImpl>()) {
  impl_->timer = this;
  impl_->interval = intervalMs;
  if (owner != nullptr) {
    impl_->owner = owner->Impl().hwnd;
    impl_->id = owner->Impl().nextTimerId++;
  }
}

TTimer::~TTimer() {
  if (impl_->enabled && impl_->owner != nullptr) KillTimer(impl_->owner, impl_->id);
}

bool TTimer::Enabled() const { return impl_->enabled; }

void TTimer::SetEnabled(bool enabled) {
  if (enabled == impl_->enabled) return;  // a running timer keeps its rhythm
  impl_->enabled = enabled;
  if (impl_->owner == nullptr) return;
  if (enabled) {
    SetTimer(impl_->owner, impl_->id, static_cast<UINT>(impl_->interval), nullptr);
  } else {
    KillTimer(impl_->owner, impl_->id);
  }
}

int TTimer::Interval() const { return impl_->interval; }

void TTimer::Fire() {
  if (impl_->enabled && OnTimer) DispatchEvent(OnTimer);
}

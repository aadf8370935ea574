// The window elements over plain Win32: STATIC labels, a picture class of our
// own drawing the artwork bitmaps from the executable's resources, EDIT
// fields, a multi-line BUTTON, the common controls' month calendar and a
// timer on the form's WM_TIMER.
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Driver.h"
#include "Win32Backend.h"

using selvora::Text;
using selvora::TextView;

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

// A calendar's focus may lie with a part of it (its year field).
bool TControl::Focused() const {
  HWND focus = GetFocus();
  return focus != nullptr && (focus == impl_->hwnd || IsChild(impl_->hwnd, focus));
}

void vcldriver::FocusByTab(TControl& control) {
  SetFocus(control.Impl().hwnd);
  // As the dialog manager does for a field reached with Tab.
  if (control.Impl().kind == ControlKind::Edit) SendMessageW(control.Impl().hwnd, EM_SETSEL, 0, -1);
}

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

// Win32 without Active Accessibility (oleacc) names a label and the button by
// their text and a field by the label before it. A picture has no text of
// its own: its window text is what a screen reader reads for it. For the
// other elements there is no place for a name of their own.
void TControl::SetAccessibleName(TextView name) {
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

// Without Active Accessibility a label is read by its text alone: the score
// labels are read as "- ? -" or their score, without the prefix.
void TLabel::SetAccessibleLabel(TextView, TextView, TextView) {}

// --- TImage ---------------------------------------------------------------------

namespace {

HBITMAP NewDib(int width, int height, unsigned char*& pixels) {
  BITMAPINFO dib{};
  dib.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  dib.bmiHeader.biWidth = width;
  dib.bmiHeader.biHeight = -height;  // top-down
  dib.bmiHeader.biPlanes = 1;
  dib.bmiHeader.biBitCount = 32;
  dib.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &dib, DIB_RGB_COLORS, &bits, nullptr, 0);
  pixels = static_cast<unsigned char*>(bits);
  return bitmap;
}

// The premultiplied picture scaled to the size the screen needs, each target
// pixel the area-weighted mean of the source pixels it covers: between the
// prepared scales (125 %, 175 %) the artwork stays smooth, where GDI's own
// stretching would drop or double whole rows.
HBITMAP Resample(const unsigned char* source, int width, int height, int targetWidth, int targetHeight) {
  unsigned char* out = nullptr;
  HBITMAP bitmap = NewDib(targetWidth, targetHeight, out);
  if (bitmap == nullptr) return nullptr;
  const double sx = static_cast<double>(width) / targetWidth, sy = static_cast<double>(height) / targetHeight;
  for (int ty = 0; ty < targetHeight; ++ty) {
    const double y0 = ty * sy, y1 = y0 + sy;
    for (int tx = 0; tx < targetWidth; ++tx) {
      const double x0 = tx * sx, x1 = x0 + sx;
      double sum[4] = {0, 0, 0, 0}, area = 0;
      for (int y = static_cast<int>(y0); y < std::min(height, static_cast<int>(y1) + 1); ++y) {
        const double wy = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
        if (wy <= 0) continue;
        for (int x = static_cast<int>(x0); x < std::min(width, static_cast<int>(x1) + 1); ++x) {
          const double w = wy * (std::min<double>(x + 1, x1) - std::max<double>(x, x0));
          if (w <= 0) continue;
          const unsigned char* px = source + (static_cast<std::size_t>(y) * width + x) * 4;
          for (int c = 0; c < 4; ++c) sum[c] += px[c] * w;
          area += w;
        }
      }
      unsigned char* target = out + (static_cast<std::size_t>(ty) * targetWidth + tx) * 4;
      for (int c = 0; c < 4; ++c) target[c] = static_cast<unsigned char>(area > 0 ? sum[c] / area + 0.5 : 0);
    }
  }
  GdiFlush();
  return bitmap;
}

// A picture from the resources: a 32-bit bottom-up (or top-down) BMP with
// straight alpha, turned into a premultiplied top-down DIB for AlphaBlend,
// at the size the screen needs (`width` x `height`).
HBITMAP LoadPicture(const std::wstring& resource, int width, int height) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, resource.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (found == nullptr) return nullptr;
  HGLOBAL loaded = LoadResource(module, found);
  const auto* data = static_cast<const unsigned char*>(LockResource(loaded));
  const DWORD size = SizeofResource(module, found);
  if (data == nullptr || size < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)) return nullptr;
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  std::memcpy(&file, data, sizeof file);
  std::memcpy(&info, data + sizeof file, sizeof info);
  if (file.bfType != 0x4D42 || info.biBitCount != 32 || info.biWidth <= 0 || info.biHeight == 0) return nullptr;
  const int sourceWidth = info.biWidth;
  const int sourceHeight = info.biHeight > 0 ? info.biHeight : -info.biHeight;
  const bool bottomUp = info.biHeight > 0;
  const std::size_t stride = static_cast<std::size_t>(sourceWidth) * 4;
  if (file.bfOffBits + stride * static_cast<std::size_t>(sourceHeight) > size) return nullptr;

  std::vector<unsigned char> premultiplied(stride * static_cast<std::size_t>(sourceHeight));
  for (int y = 0; y < sourceHeight; ++y) {
    const std::size_t from = bottomUp ? sourceHeight - 1 - y : y;
    const unsigned char* row = data + file.bfOffBits + stride * from;
    unsigned char* target = premultiplied.data() + stride * static_cast<std::size_t>(y);
    for (std::size_t x = 0; x < stride; x += 4) {
      const unsigned alpha = row[x + 3];
      for (int c = 0; c < 3; ++c) target[x + c] = static_cast<unsigned char>((row[x + c] * alpha + 127) / 255);
      target[x + 3] = static_cast<unsigned char>(alpha);
    }
  }
  if (width <= 0 || height <= 0) return nullptr;
  if (width != sourceWidth || height != sourceHeight) {
    return Resample(premultiplied.data(), sourceWidth, sourceHeight, width, height);
  }
  unsigned char* out = nullptr;
  HBITMAP bitmap = NewDib(width, height, out);
  if (bitmap == nullptr) return nullptr;
  std::memcpy(out, premultiplied.data(), premultiplied.size());
  GdiFlush();
  return bitmap;
}

// The artwork made for the screen's scale: 100, 150 or 200 %, the smallest
// that is not smaller than what the screen needs (200 % above that).
std::wstring ResourceName(std::string_view picture, int dpi) {
  const int percent = dpi <= 96 ? 100 : dpi <= 144 ? 150 : 200;
  std::wstring name;
  for (char c : picture) name += static_cast<wchar_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return name + L"_" + std::to_wstring(percent);
}

void PaintPicture(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client{};
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  const TControlImpl* impl = TControlImpl::Of(hwnd);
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
  impl.bitmap = LoadPicture(ResourceName(picture, impl.form->dpi), impl.bitmapWidth, impl.bitmapHeight);
  InvalidateRect(impl.hwnd, nullptr, TRUE);
}

// --- TEdit ----------------------------------------------------------------------

namespace {

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* impl = reinterpret_cast<TControlImpl*>(data);
  auto* edit = static_cast<TEdit*>(impl->control);
  switch (msg) {
    case WM_MOUSEMOVE:
      if (edit->OnMouseMove) {
        const int x = impl->form->Unscale(GET_X_LPARAM(lParam)), y = impl->form->Unscale(GET_Y_LPARAM(lParam));
        DispatchEvent([edit, x, y] { edit->OnMouseMove(x, y); });
      }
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

// The control moves its month on a click without moving the selection; the
// shared part decides what the selection does then.
void ReportShownMonth(TControlImpl& impl) {
  SYSTEMTIME range[2]{};
  SendMessageW(impl.hwnd, MCM_GETMONTHRANGE, GMR_VISIBLE, reinterpret_cast<LPARAM>(range));
  const TDate first = FromSystemTime(range[0]);
  if (first.year == 0) return;
  vcldriver::ShownMonthChanged(*static_cast<TMonthCalendar*>(impl.control), first.year, first.month);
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
        ReportShownMonth(*impl);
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

}  // namespace

TMonthCalendar::TMonthCalendar(TForm* owner, std::string name, TBounds bounds, TDate designDate)
    : TControl(owner, std::move(name), NewImpl(owner, ControlKind::Calendar, bounds)) {
  EnsureCommonControls();
  TControlImpl& impl = Impl();
  // No border, as the toolkit's calendar has none: the control's own face
  // sets it off from the window.
  impl.CreateWindowFor(MONTHCAL_CLASSW, u"", 0);
  // Never cut: where the control needs more room than the design gives it
  // (Wine's calendar in Tahoma 8 needs 196 x 142), it keeps its place and
  // grows to its minimum size.
  RECT minimum{};
  if (SendMessageW(impl.hwnd, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&minimum))) {
    const RECT r = impl.DeviceRect();
    const int width = std::max<int>(r.right - r.left, minimum.right - minimum.left);
    const int height = std::max<int>(r.bottom - r.top, minimum.bottom - minimum.top);
    if (width != r.right - r.left || height != r.bottom - r.top) {
      SetWindowPos(impl.hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      impl.design.width = std::max(impl.design.width, -MulDiv(-width, 96, impl.form->dpi));
      impl.design.height = std::max(impl.design.height, -MulDiv(-height, 96, impl.form->dpi));
    }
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

// --- TTimer ---------------------------------------------------------------------

TTimer::TTimer(TForm* owner, std::string name, int intervalMs)
    : TComponent(owner, std::move(name)), impl_(std::make_unique<TTimerImpl>()), interval_(intervalMs) {
  if (owner != nullptr) {
    impl_->owner = owner->Impl().hwnd;
    impl_->id = owner->Impl().nextTimerId++;
  }
}

TTimer::~TTimer() {
  if (enabled_) vcldriver::StopTimer(*this);
}

// The form's WM_TIMER fires it; a timer without a form never runs.
void vcldriver::StartTimer(TTimer& timer) {
  const TTimerImpl& impl = timer.Impl();
  if (impl.owner != nullptr) SetTimer(impl.owner, impl.id, static_cast<UINT>(timer.Interval()), nullptr);
}

void vcldriver::StopTimer(TTimer& timer) {
  const TTimerImpl& impl = timer.Impl();
  if (impl.owner != nullptr) KillTimer(impl.owner, impl.id);
}

// The window elements over plain Win32: STATIC labels, a picture class of our
// own drawing the artwork from the executable's resources (Pictures.h), EDIT
// fields, a multi-line BUTTON, the common controls' month calendar and a
// timer on the form's WM_TIMER.
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Driver.h"
#include "Events.h"
#include "Pictures.h"
#include "Win32Backend.h"

using selvora::Text;
using selvora::TextView;

using namespace vclwin32;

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

// A new window: nothing of it is painted yet, so no redraw is asked for
// (each would be a round trip to the window server).
void SetFontOf(const TControlImpl& impl, bool bold) {
  HFONT font = bold ? impl.form->boldFont : impl.form->font;
  if (font != nullptr) SendMessageW(impl.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

// The element's place on the screen, scaled from its 96-dpi place.
RECT DeviceRect(const TFormImpl& form, TBounds b) {
  const int left = form.Scale(b.left), top = form.Scale(b.top);
  return {left, top, left + form.Scale(b.width), top + form.Scale(b.height)};
}

// The backend's record of a new element on its form.
TControlImpl* NewRecord(TControl& control, ControlKind kind) {
  auto* impl = new TControlImpl{kind};
  impl->control = &control;
  impl->form = &control.Owner()->Impl();
  return impl;
}

// Creates the element's window at its place, scaled, shown per its flag, in
// the form's font (bold where asked), and ties it to its record. `size`, in
// device pixels, replaces the place's where the element sizes itself.
void CreateWindowFor(TControlImpl& impl, const wchar_t* windowClass, TextView text, DWORD style, DWORD exStyle = 0,
                     const SIZE* size = nullptr, bool bold = false) {
  const RECT r = DeviceRect(*impl.form, impl.control->BoundsRect());
  const std::wstring shown = Wide(text);
  const int width = size != nullptr ? size->cx : r.right - r.left,
            height = size != nullptr ? size->cy : r.bottom - r.top;
  const DWORD visible = impl.control->Visible() ? WS_VISIBLE : 0;
  impl.hwnd = CreateWindowExW(exStyle, windowClass, shown.c_str(), WS_CHILD | visible | WS_CLIPSIBLINGS | style, r.left,
                              r.top, width, height, impl.form->hwnd,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(impl.form->nextControlId++)),
                              GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(impl.hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&impl));
  SetFontOf(impl, bold);
}

}  // namespace

// --- Every element ----------------------------------------------------------------

void vcldriver::DestroyControl(TControlImpl* impl) noexcept {
  if (impl->hwnd != nullptr && IsWindow(impl->hwnd)) {
    SetWindowLongPtrW(impl->hwnd, GWLP_USERDATA, 0);
    DestroyWindow(impl->hwnd);
  }
  if (impl->bitmap != nullptr) DeleteObject(impl->bitmap);
  delete impl;
}

void vcldriver::PlaceControl(TControl& control) {
  const RECT r = DeviceRect(*control.Impl().form, control.BoundsRect());
  SetWindowPos(control.Impl().hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void vcldriver::SetControlVisible(TControl& control, bool visible) {
  ShowWindow(control.Impl().hwnd, visible ? SW_SHOWNA : SW_HIDE);
}

void vcldriver::BringToFront(TControl& control) {
  SetWindowPos(control.Impl().hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// A calendar's focus may lie with a part of it (its year field).
bool vcldriver::HasFocus(const TControl& control) {
  HWND focus = GetFocus();
  HWND hwnd = control.Impl().hwnd;
  return focus != nullptr && (focus == hwnd || IsChild(hwnd, focus));
}

void vcldriver::FocusByTab(TControl& control) {
  SetFocus(control.Impl().hwnd);
  // As the dialog manager does for a field reached with Tab.
  if (control.Impl().kind == ControlKind::Edit) SendMessageW(control.Impl().hwnd, EM_SETSEL, 0, -1);
}

void vcldriver::Focus(TForm& form, TControl* element) {
  if (element != nullptr) {
    SetFocus(element->Impl().hwnd);
    return;
  }
  // Without its own hold the form would hand the focus straight back to an
  // element (WM_SETFOCUS).
  form.Impl().holdFocus = true;
  SetFocus(form.Impl().hwnd);
  form.Impl().holdFocus = false;
}

void vcldriver::SetControlEnabled(TControl& control, bool enabled) {
  EnableWindow(control.Impl().hwnd, enabled ? TRUE : FALSE);
}

// --- Labels ---------------------------------------------------------------------

namespace {

// Where a caption's ink ends. Some fonts draw a glyph past the advance they
// report (Wine's Tahoma at 8 points draws "v1.0" one pixel wider than its
// measured 20, and at 120 dpi a long caption twelve pixels wider), so the
// measurement alone could cut the last strokes: the caption is drawn on a
// white canvas and the last column with ink is looked for. The canvas is
// made once and kept for the process's life, grown when a caption needs
// more: a device context and a bitmap for each of the window's forty labels
// cost more than drawing them.
class InkCanvas {
 public:
  // The caption's width in `font` as measured (`extent`), its line height
  // (`height`), and how far its ink reaches when drawn at x = 0 (`ink`).
  void Measure(HFONT font, const std::wstring& text, int& extent, int& height, int& ink) {
    extent = height = ink = 0;
    if (dc_ == nullptr) dc_ = CreateCompatibleDC(nullptr);
    if (dc_ == nullptr) return;
    HGDIOBJ oldFont = SelectObject(dc_, font);
    SIZE size{};
    GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc_, &metrics);
    extent = static_cast<int>(size.cx);
    height = static_cast<int>(metrics.tmHeight);
    if (!text.empty() && extent > 0 && height > 0 && Fit(extent + height * 2, height)) {  // room for any overhang
      RECT all{0, 0, width_, height};
      FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      SetTextColor(dc_, RGB(0, 0, 0));
      SetBkMode(dc_, TRANSPARENT);
      DrawTextW(dc_, text.c_str(), static_cast<int>(text.size()), &all, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
      GdiFlush();
      for (int y = 0; y < height; ++y) {
        const DWORD* row = pixels_ + static_cast<std::size_t>(y) * width_;
        for (int x = width_ - 1; x >= ink; --x) {
          if ((row[x] & 0xFFFFFF) != 0xFFFFFF) {
            ink = x + 1;
            break;
          }
        }
      }
    }
    SelectObject(dc_, oldFont);
  }

 private:
  // A canvas at least `width` x `height`; false when none could be made.
  bool Fit(int width, int height) {
    if (bitmap_ != nullptr && width <= width_ && height <= height_) return true;
    BITMAPINFO info{};
    const int w = std::max(width, width_), h = std::max(height, height_);
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) return false;
    SelectObject(dc_, bitmap);
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    bitmap_ = bitmap;
    pixels_ = static_cast<const DWORD*>(bits);
    width_ = w;
    height_ = h;
    return true;
  }

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  const DWORD* pixels_ = nullptr;
  int width_ = 0, height_ = 0;
};

// The label's size on the screen for its caption in its own font, at least
// its row high (the line's height where that is more); the width is kept
// for LabelWidth.
SIZE FitLabel(TControlImpl& impl, const TLabel& label) {
  static InkCanvas canvas;
  int extent = 0, lineHeight = 0, ink = 0;
  canvas.Measure(label.Bold() ? impl.form->boldFont : impl.form->font, Wide(label.Caption()), extent, lineHeight, ink);
  const int height = std::max(impl.form->Scale(label.BoundsRect().height), lineHeight);
  impl.labelWidth = std::max({1, extent, ink});
  return {impl.labelWidth, height};
}

}  // namespace

TControlImpl* vcldriver::NewLabel(TLabel& label) {
  TControlImpl* impl = NewRecord(label, ControlKind::Label);
  // Created at its final size: one round trip less for each label.
  const SIZE size = FitLabel(*impl, label);
  // SS_NOPREFIX: an ampersand is shown as it is, never as an access key.
  CreateWindowFor(*impl, L"STATIC", label.Caption(), SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, &size, label.Bold());
  return impl;
}

void vcldriver::SetLabelCaption(TLabel& label) {
  TControlImpl& impl = label.Impl();
  SetWindowTextW(impl.hwnd, Wide(label.Caption()).c_str());
  const SIZE size = FitLabel(impl, label);
  SetWindowPos(impl.hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// In 96-dpi units, rounded up: the place never cuts the ink.
int vcldriver::LabelWidth(const TLabel& label) {
  const TControlImpl& impl = label.Impl();
  return -MulDiv(-impl.labelWidth, 96, impl.form->dpi);
}

// --- Pictures ---------------------------------------------------------------------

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
    case WM_PAINT: PaintPicture(hwnd); return 0;
    case WM_ERASEBKGND: return 1;  // painted whole in WM_PAINT
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

const wchar_t* vclwin32::PictureClassName() {
  static const ATOM atom = RegisterWindowClass(L"SelvoraPicture", PictureProc, CS_HREDRAW | CS_VREDRAW);
  (void)atom;
  return L"SelvoraPicture";
}

TControlImpl* vcldriver::NewImage(TImage& image) {
  TControlImpl* impl = NewRecord(image, ControlKind::Image);
  // A window of our own class: it keeps the mouse moves over it.
  CreateWindowFor(*impl, PictureClassName(), u"", 0);
  const RECT r = DeviceRect(*impl->form, image.BoundsRect());
  impl->bitmapWidth = r.right - r.left;
  impl->bitmapHeight = r.bottom - r.top;
  impl->picture = PictureResourceName(image.Picture(), impl->form->dpi);  // decoded when first drawn
  InvalidateRect(impl->hwnd, nullptr, TRUE);
  return impl;
}

// --- Fields ----------------------------------------------------------------------

namespace {

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* impl = reinterpret_cast<TControlImpl*>(data);
  auto* edit = static_cast<TEdit*>(impl->control);
  switch (msg) {
    case WM_MOUSEMOVE:
      vclevents::MouseMoved(*edit, impl->form->Unscale(GET_X_LPARAM(lParam)),
                            impl->form->Unscale(GET_Y_LPARAM(lParam)));
      break;
    case WM_NCDESTROY: RemoveWindowSubclass(hwnd, EditProc, kSubclassId); break;
    default: break;
  }
  return DefSubclassProc(hwnd, msg, wParam, lParam);
}

}  // namespace

TControlImpl* vcldriver::NewEdit(TEdit& edit) {
  TControlImpl* impl = NewRecord(edit, ControlKind::Edit);
  CreateWindowFor(*impl, L"EDIT", u"", WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
  // No length limit (0 lifts the default of 32,767 characters).
  SendMessageW(impl->hwnd, EM_SETLIMITTEXT, 0, 0);
  SetWindowSubclass(impl->hwnd, EditProc, kSubclassId, reinterpret_cast<DWORD_PTR>(impl));
  return impl;
}

Text vcldriver::EditText(const TEdit& edit) { return WindowText(edit.Impl().hwnd); }

void vcldriver::SetEditText(TEdit& edit, TextView text) { SetWindowTextW(edit.Impl().hwnd, Wide(text).c_str()); }

void vcldriver::SetEditReadOnly(TEdit& edit, bool readOnly) {
  SendMessageW(edit.Impl().hwnd, EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
}

vcldriver::Selection vcldriver::EditSelection(const TEdit& edit) {
  DWORD start = 0, end = 0;
  SendMessageW(edit.Impl().hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return {static_cast<int>(start), static_cast<int>(end - start)};
}

// --- Buttons ------------------------------------------------------------------

// "\r\n" in the caption breaks the line: the button draws several lines.
TControlImpl* vcldriver::NewButton(TBitBtn& button) {
  TControlImpl* impl = NewRecord(button, ControlKind::Button);
  CreateWindowFor(*impl, L"BUTTON", button.Caption(),
                  WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE | BS_CENTER | BS_VCENTER);
  return impl;
}

void vcldriver::SetButtonCaption(TBitBtn& button) {
  SetWindowTextW(button.Impl().hwnd, Wide(button.Caption()).c_str());
}

// --- Month calendars -------------------------------------------------------------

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
  vclevents::ShownMonthChanged(*static_cast<TMonthCalendar*>(impl.control), first.year, first.month);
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
    case WM_NCDESTROY: RemoveWindowSubclass(hwnd, CalendarProc, kSubclassId); break;
    default: break;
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

// The calendar's own size rule (CalendarSize, CalendarMinimumSize) is the
// shared part's to apply again after a change of scale (ScaleChanged); here
// it only goes to its place at the new scale.
void vclwin32::RescaleElement(TControlImpl& impl) {
  const RECT r = DeviceRect(*impl.form, impl.control->BoundsRect());
  SIZE size{r.right - r.left, r.bottom - r.top};
  switch (impl.kind) {
    case ControlKind::Label: size = FitLabel(impl, *static_cast<const TLabel*>(impl.control)); break;
    case ControlKind::Image:
      // The artwork made for the new scale, decoded when next drawn.
      if (impl.bitmap != nullptr) DeleteObject(impl.bitmap);
      impl.bitmap = nullptr;
      impl.bitmapWidth = size.cx;
      impl.bitmapHeight = size.cy;
      impl.picture = PictureResourceName(static_cast<const TImage*>(impl.control)->Picture(), impl.form->dpi);
      break;
    case ControlKind::Calendar:
    case ControlKind::Edit:
    case ControlKind::Button: break;
  }
  SetWindowPos(impl.hwnd, nullptr, r.left, r.top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(impl.hwnd, nullptr, TRUE);
}

TControlImpl* vcldriver::NewCalendar(TMonthCalendar& calendar) {
  EnsureCommonControls();
  TControlImpl* impl = NewRecord(calendar, ControlKind::Calendar);
  // No border, as the toolkit's calendar has none: the control's own face
  // sets it off from the window.
  CreateWindowFor(*impl, MONTHCAL_CLASSW, u"", 0);
  SetWindowSubclass(impl->hwnd, CalendarProc, kSubclassId, reinterpret_cast<DWORD_PTR>(impl));
  return impl;
}

// In 96-dpi units, rounded up, so the control gets at least what it asks.
TBounds vcldriver::CalendarMinimumSize(const TMonthCalendar& calendar) {
  const TControlImpl& impl = calendar.Impl();
  const SIZE size = CalendarSize(impl.hwnd, {0, 0});
  return {0, 0, -MulDiv(-size.cx, 96, impl.form->dpi), -MulDiv(-size.cy, 96, impl.form->dpi)};
}

TDate vcldriver::CalendarDate(const TMonthCalendar& calendar) { return SelectedDate(calendar.Impl().hwnd); }

void vcldriver::SelectCalendarDate(TMonthCalendar& calendar, TDate date) {
  const SYSTEMTIME st = ToSystemTime(date);
  SendMessageW(calendar.Impl().hwnd, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&st));
}

void vcldriver::SetCalendarLimit(TMonthCalendar& calendar, TDate first) {
  SYSTEMTIME range[2]{ToSystemTime(first), {}};
  SendMessageW(calendar.Impl().hwnd, MCM_SETRANGE, GDTR_MIN, reinterpret_cast<LPARAM>(range));
}

// Set once, the control's own watch of the system date ends: today is the
// shared part's from then on.
void vcldriver::MarkToday(TMonthCalendar& calendar, TDate today) {
  const SYSTEMTIME st = ToSystemTime(today);
  SendMessageW(calendar.Impl().hwnd, MCM_SETTODAY, 0, reinterpret_cast<LPARAM>(&st));
}

// --- Timers ---------------------------------------------------------------------

// The form's WM_TIMER fires it; a timer without a form never runs.
TTimerImpl* vcldriver::NewTimer(TTimer& timer) {
  auto* clock = new TTimerImpl;
  if (TForm* owner = timer.Owner(); owner != nullptr) {
    clock->owner = owner->Impl().hwnd;
    clock->id = owner->Impl().nextTimerId++;
  }
  return clock;
}

void vcldriver::DestroyTimer(TTimerImpl* clock) noexcept { delete clock; }

void vcldriver::StartTimer(TTimer& timer) {
  const TTimerImpl& clock = timer.Impl();
  if (clock.owner != nullptr) SetTimer(clock.owner, clock.id, static_cast<UINT>(timer.Interval()), nullptr);
}

void vcldriver::StopTimer(TTimer& timer) {
  const TTimerImpl& clock = timer.Impl();
  if (clock.owner != nullptr) KillTimer(clock.owner, clock.id);
}

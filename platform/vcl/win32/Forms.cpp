// The form and the toolkit over plain Win32: a top-level window
// with a menu bar whose client area holds the elements, and the event loop
// that gives the keyboard its way between them.
#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "Driver.h"
#include "Events.h"
#include "Win32Backend.h"

using selvora::Text;
using selvora::TextView;

namespace vclwin32 {

// Runs the top-level windows and the loop that feeds them. RunEventLoop and ProcessEvents take
// messages off the queue and pass them to HandleMessage, where the watcher, the shared key
// handling and the dialog navigation come before plain dispatch; FormProc then turns what arrives
// into calls on the form's elements. The window's user data ties a handle to its TFormImpl: it is
// set at WM_NCCREATE and cleared before the window is destroyed. Sizes and font heights are kept
// in design units and scaled by the form's dpi, so a new scale can be applied from the stored
// values.
LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

namespace {

// Null while nobody watches; HandleMessage tests it before each message.
MessageWatcher g_watcher = nullptr;

}  // namespace

ATOM RegisterWindowClass(const wchar_t* name, WNDPROC proc, UINT style) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // The system wants a colour index plus one here, so that index 0 cannot be mistaken for a null
  // brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = name;
  wc.hIcon = LoadIconW(wc.hInstance, L"MAINICON");
  // LoadIconW gives only the standard large size, so the small icon is loaded separately at the
  // size the system uses for captions.
  wc.hIconSm = static_cast<HICON>(LoadImageW(wc.hInstance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  return RegisterClassExW(&wc);
}

namespace {

// The static registers the class on the first call only; later calls return the same atom, since a
// second registration of the name would fail.
ATOM FormAtom() {
  static const ATOM atom = RegisterWindowClass(L"SelvoraForm", FormProc, 0);
  return atom;
}

}  // namespace

Text WindowText(HWND hwnd) {
  // The length leaves out the terminating null, hence the extra character: for "abc" the buffer
  // has 4 places and GetWindowTextW returns 3. The reported length may also be larger than the
  // text, so the count really copied decides what is converted.
  const int length = GetWindowTextLengthW(hwnd);
  std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(hwnd, buffer.data(), length + 1);
  return FromWide(buffer.data(), static_cast<std::size_t>(got > 0 ? got : 0));
}

// Asking for the name registers the class first, so a window can be created with the result at
// once.
const wchar_t* FormClassName() {
  FormAtom();
  return L"SelvoraForm";
}

// Compares the class atom, which tells a form from any other window before its user data is read
// as a TFormImpl.
bool IsOurForm(HWND hwnd) {
  return hwnd != nullptr && GetClassLongPtrW(hwnd, GCW_ATOM) == static_cast<ULONG_PTR>(FormAtom());
}

void EnsureCommonControls() {
  static const bool done = [] {
    INITCOMMONCONTROLSEX init{sizeof init, ICC_DATE_CLASSES | ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    return InitCommonControlsEx(&init) != FALSE;
  }();
  (void)done;
}

int SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // 96 dots per inch is the unscaled size, used when the device gives no usable value.
  return dpi > 0 ? dpi : 96;
}

void SetMessageWatcher(MessageWatcher watcher) { g_watcher = watcher; }

namespace {

// The high bit means the key is down. GetKeyState answers as of the message being handled, not the
// present moment, so the modifiers belong to the key press even when the queue lags behind.
bool Down(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// A key press of the layer's own keys, with the modifiers held.
std::optional<vclevents::Key> LayerKey(const MSG& msg) {
  using vclevents::Key;
  // A key pressed with Alt alone arrives as WM_SYSKEYDOWN and so passes by here, which leaves the
  // system's own Alt combinations working.
  if (msg.message != WM_KEYDOWN) return std::nullopt;
  switch (msg.wParam) {
    case VK_TAB: return Key::Tab;
    case VK_RETURN: return Key::Enter;
    case VK_ESCAPE: return Key::Escape;
    case VK_SPACE: return Key::Space;
    case VK_LEFT: return Key::Left;
    case VK_RIGHT: return Key::Right;
    case VK_UP: return Key::Up;
    case VK_DOWN: return Key::Down;
    case VK_PRIOR: return Key::PageUp;
    case VK_NEXT: return Key::PageDown;
    case VK_HOME: return Key::Home;
    case VK_END: return Key::End;
    default: return std::nullopt;
  }
}

vclevents::Modifiers Held() {
  vclevents::Modifiers held;
  held.shift = Down(VK_SHIFT);
  held.control = Down(VK_CONTROL);
  held.alt = Down(VK_MENU);
  return held;
}

}  // namespace

void HandleMessage(MSG& msg) {
  if (g_watcher != nullptr) g_watcher(msg);
  // Key messages go to the focused child, so the form is found by climbing to the root window. A
  // message posted to the thread has no window and is simply dispatched.
  HWND top = msg.hwnd != nullptr ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  if (IsOurForm(top)) {
    // The shared part has the first word on a key: it keeps the tab order
    // and the keyboard path. A key it used goes nowhere else, so no
    // character comes of it either.
    auto* form = reinterpret_cast<TFormImpl*>(GetWindowLongPtrW(top, GWLP_USERDATA));
    // The key is tested first, so the shared part is asked only about keys from LayerKey, and only
    // while the form object is still attached.
    if (const auto key = LayerKey(msg);
        key && form != nullptr && form->form != nullptr && vclevents::KeyPressed(*form->form, *key, Held())) {
      return;
    }
    // IsDialogMessageW translates and dispatches whatever it accepts; going on from here would
    // deliver the message twice.
    if (IsDialogMessageW(top, &msg)) return;
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

}  // namespace vclwin32

using namespace vclwin32;

namespace {

// Null before WM_NCCREATE has stored the pointer and again once DestroyForm has cleared it, so
// callers must test the result.
TFormImpl* FormOf(HWND hwnd) { return reinterpret_cast<TFormImpl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

// Returns the first of the form's components that has type T and satisfies match, or null.
// Searching the live list lets callers check an id or a pointer without touching an object that
// may be gone.
template <class T>
T* FindOwned(const TForm& form, auto&& match) {
  for (TComponent* c : form.Components()) {
    if (auto* t = dynamic_cast<T*>(c); t != nullptr && match(*t)) return t;
  }
  return nullptr;
}

// The element a message came from, when it is one of this form's.
TControl* ElementOf(const TFormImpl& form, HWND child) {
  // Only direct children count; a window nested inside an element is not taken for the element.
  if (child == nullptr || GetParent(child) != form.hwnd) return nullptr;
  TControlImpl* impl = TControlImpl::Of(child);
  // The record must name this form and this very window, otherwise the message is treated as
  // coming from no element.
  if (impl == nullptr || impl->form != &form || impl->hwnd != child) return nullptr;
  return impl->control;
}

// A read-only field keeps the window colour, as an editable one does; a label
// takes the form's face colour.
LRESULT ColourStatic(const TFormImpl& form, HDC dc, HWND child) {
  // Windows sends WM_CTLCOLORSTATIC for read-only and disabled edit fields as well as for labels,
  // so the kind of element has to decide the colour.
  TControl* element = ElementOf(form, child);
  const bool field = element != nullptr && element->Impl().kind == ControlKind::Edit;
  const int colour = field ? COLOR_WINDOW : COLOR_BTNFACE;
  SetTextColor(dc, GetSysColor(IsWindowEnabled(child) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  SetBkColor(dc, GetSysColor(colour));
  // A system colour brush belongs to the system, so nobody has to delete it. It matches the text
  // background set above; otherwise the letters would stand in boxes of another colour.
  return reinterpret_cast<LRESULT>(GetSysColorBrush(colour));
}

void FocusFirstElement(TFormImpl& form) {
  // Goes back to the element that had the focus when the window was left, provided it still
  // exists, is visible and enabled, and still sits on this form. Otherwise the first tab stop gets
  // it.
  HWND target = form.lastFocus;
  if (target == nullptr || !IsWindow(target) || !IsWindowVisible(target) || !IsWindowEnabled(target) ||
      GetParent(target) != form.hwnd) {
    target = GetNextDlgTabItem(form.hwnd, nullptr, FALSE);
  }
  if (target != nullptr) SetFocus(target);
}

}  // namespace

LRESULT CALLBACK vclwin32::FormProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The create parameter is the TFormImpl that NewForm passes to CreateWindowExW. The message
  // still ends in DefWindowProcW, whose result lets the creation go on.
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  TFormImpl* form = FormOf(hwnd);
  // Covers messages sent before WM_NCCREATE and those sent during destruction, after DestroyForm
  // has detached the form.
  if (form == nullptr || form->form == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);

  switch (msg) {
    case WM_MOUSEMOVE: {
      // A move over any visible element is that element's: some of them
      // (labels, a disabled button) let the system hand it on to us.
      const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // The flag skips hidden children but not disabled ones. The result is the form itself when
      // no child lies at the point, and null when the point is outside the client area.
      HWND under = ChildWindowFromPointEx(hwnd, at, CWP_SKIPINVISIBLE);
      if (under != nullptr && under != hwnd) return 0;
      vclevents::MouseMovedOverForm(*form->form, form->Unscale(at.x), form->Unscale(at.y));
      return 0;
    }
    case WM_COMMAND: {
      // A control's notification carries its window in lParam; menu choices and accelerators leave
      // it zero.
      if (lParam != 0) {
        TControl* element = ElementOf(*form, reinterpret_cast<HWND>(lParam));
        if (auto* button = dynamic_cast<TBitBtn*>(element); button != nullptr && HIWORD(wParam) == BN_CLICKED) {
          button->Click();
        } else if (auto* edit = dynamic_cast<TEdit*>(element); edit != nullptr && HIWORD(wParam) == EN_CHANGE) {
          vclevents::FieldTextChanged(*edit);
        }
        return 0;
      }
      // The high word is 0 for a menu choice and 1 for an accelerator.
      if (HIWORD(wParam) == 0 && form->form->Menu() != nullptr) {
        const UINT id = LOWORD(wParam);
        for (const auto& [itemId, item] : form->form->Menu()->Impl().items) {
          // The item must still be one of the form's: items go before the bar.
          if (itemId != id) continue;
          // The stored pointer is only compared with the live components and not followed until
          // one matches. The return right after Click also keeps the loop from stepping on through
          // a list the handler may have changed.
          if (FindOwned<TMenuItem>(*form->form, [item](const TMenuItem& m) { return &m == item; })) item->Click();
          return 0;
        }
      }
      return 0;
    }
    case WM_TIMER: {
      // A WM_TIMER already in the queue can outlive its timer; an id that matches none is dropped.
      TTimer* timer = FindOwned<TTimer>(*form->form, [wParam](const TTimer& t) { return t.Impl().id == wParam; });
      if (timer != nullptr) timer->Fire();
      return 0;
    }
    case kCalendarClicked: {
      // The child's handle comes in lParam. ElementOf may return null, which dynamic_cast passes
      // on, so a click from an unknown window does nothing.
      auto* calendar = dynamic_cast<TMonthCalendar*>(ElementOf(*form, reinterpret_cast<HWND>(lParam)));
      if (calendar != nullptr) calendar->Click();
      return 0;
    }
    case WM_DPICHANGED:
      // Moved onto a monitor with another scale (or that monitor's scale was
      // changed): both halves of wParam carry the new dots per inch.
      ChangeDpi(*form, HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_CTLCOLORSTATIC: return ColourStatic(*form, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        // Remembered for FocusFirstElement, which puts the focus back when the window is activated
        // again.
        if (focus != nullptr && GetParent(focus) == hwnd) form->lastFocus = focus;
      } else if (!IsIconic(hwnd)) {
        // Reached only when the window is not minimised. Returning 0 afterwards skips the default
        // handling, which would put the focus on the form itself.
        FocusFirstElement(*form);
      }
      return 0;
    case WM_SETFOCUS:
      // While holdFocus is set the form window may keep the focus itself; otherwise it is passed
      // on to an element at once.
      if (!form->holdFocus) FocusFirstElement(*form);
      return 0;
    case WM_CLOSE:
      // Closing hides the window; the native windows live as long as the
      // form object. Closing the main form ends the event loop.
      ShowWindow(hwnd, SW_HIDE);
      // WM_QUIT carries 0 as the exit code, which RunEventLoop returns. The message is not passed
      // to DefWindowProcW, since that would destroy the window.
      if (Application != nullptr && Application->MainForm() == form->form) PostQuitMessage(0);
      return 0;
    default: break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

namespace {

// WS_CLIPCHILDREN keeps the form's background painting off the elements, which would flicker
// otherwise.
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
// Lets the dialog navigation look among the window's children for tab stops.
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;

}  // namespace

// --- Forms ------------------------------------------------------------------

TFormImpl* vcldriver::NewForm(TForm& form) {
  EnsureCommonControls();
  auto* window = new TFormImpl;
  // Form and dpi are set before the window is created: FormProc already runs inside
  // CreateWindowExW and reads the form, and Scale needs the dpi for the starting size. The window
  // stays hidden until ShowForm.
  window->form = &form;
  window->dpi = SystemDpi();
  window->hwnd = CreateWindowExW(kFormExStyle, FormClassName(), L"", kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                 window->Scale(640), window->Scale(480), nullptr, nullptr, GetModuleHandleW(nullptr),
                                 window);
  return window;
}

void vcldriver::DestroyForm(TFormImpl* window) noexcept {
  if (window->hwnd != nullptr) {
    // Detached first, so the messages that DestroyWindow sends get default handling and do not
    // reach a form being taken apart. The menu comes off next because Windows would destroy it
    // along with the window.
    SetWindowLongPtrW(window->hwnd, GWLP_USERDATA, 0);
    ::SetMenu(window->hwnd, nullptr);
    DestroyWindow(window->hwnd);
  }
  // The fonts go only after the window and its children, which were drawing with them.
  if (window->font != nullptr) DeleteObject(window->font);
  if (window->boldFont != nullptr) DeleteObject(window->boldFont);
  delete window;
}

void vcldriver::SetFormCaption(TForm& form, TextView caption) {
  SetWindowTextW(form.Impl().hwnd, Wide(caption).c_str());
}

void vclwin32::ApplyClientSize(TFormImpl& form) {
  // Without a design size there is nothing to apply; a menu set before SetFormClientSize therefore
  // leaves the window's size alone.
  if (form.designWidth <= 0 || form.designHeight <= 0) return;
  HWND hwnd = form.hwnd;
  const int width = form.Scale(form.designWidth), height = form.Scale(form.designHeight);
  RECT r{0, 0, width, height};
  // Grows the rectangle outwards, so left and top turn negative: with a border of 8, a client
  // width of 600 becomes -8 to 608, and the window is made 616 wide.
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)), GetMenu(hwnd) != nullptr,
                     static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)));
  SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A menu bar that wraps onto a second line takes more room than the
  // calculation assumed: correct by what the client area really got.
  RECT client{};
  GetClientRect(hwnd, &client);
  // If the menu's second line takes 20 pixels, a wanted height of 400 leaves 380, dh is 20 and the
  // window grows by that much. A negative difference shrinks it.
  const int dw = width - client.right, dh = height - client.bottom;
  if (dw != 0 || dh != 0) {
    RECT outer{};
    GetWindowRect(hwnd, &outer);
    SetWindowPos(hwnd, nullptr, 0, 0, outer.right - outer.left + dw, outer.bottom - outer.top + dh,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void vclwin32::ChangeDpi(TFormImpl& form, int newDpi, const RECT& suggested) {
  if (newDpi <= 0) return;
  // The new dpi must be in place first, as the font, the elements and the client size below are
  // all scaled by it.
  form.dpi = newDpi;
  // An empty face means no font has been set yet. The stored height is in design units, so
  // SetFormFont scales it afresh and no rounding builds up over several changes.
  if (!form.fontFace.empty()) {
    const std::wstring face = form.fontFace;
    vcldriver::SetFormFont(*form.form, FromWide(face.data(), face.size()), form.fontHeight);
  }
  for (TComponent* c : form.form->Components()) {
    if (auto* control = dynamic_cast<TControl*>(c)) RescaleElement(control->Impl());
  }
  // Told only after the font and the elements have been brought to the new scale.
  vclevents::ScaleChanged(*form.form);
  SetWindowPos(form.hwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  ApplyClientSize(form);  // keeps the suggested place; the client area exactly the design's
  RedrawWindow(form.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void vcldriver::SetFormClientSize(TForm& form, int width, int height) {
  // Kept in design units so that ApplyClientSize can be run again after a change of menu or dpi.
  form.Impl().designWidth = width;
  form.Impl().designHeight = height;
  ApplyClientSize(form.Impl());
}

TBounds vcldriver::FormClientArea(const TForm& form) {
  RECT r{};
  GetClientRect(form.Impl().hwnd, &r);
  return {0, 0, form.Impl().Unscale(r.right), form.Impl().Unscale(r.bottom)};
}

void vcldriver::SetFormFont(TForm& form, TextView family, int pixelHeight) {
  TFormImpl& window = form.Impl();
  const std::wstring face = Wide(family);
  auto make = [&](int weight) {
    // A negative height asks for the height of the characters; a positive one would mean the whole
    // cell, with the leading included.
    return CreateFontW(-window.Scale(pixelHeight), 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       face.c_str());
  };
  HFONT font = make(FW_NORMAL), bold = make(FW_BOLD);
  // Both fonts or neither: if one fails, the other is released and the form keeps its old pair.
  if (font == nullptr || bold == nullptr) {
    if (font != nullptr) DeleteObject(font);
    if (bold != nullptr) DeleteObject(bold);
    return;
  }
  SendMessageW(window.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  for (TComponent* c : form.Components()) {
    if (auto* control = dynamic_cast<TControl*>(c)) {
      const auto* label = dynamic_cast<const TLabel*>(control);
      SendMessageW(control->Impl().hwnd, WM_SETFONT,
                   reinterpret_cast<WPARAM>(label != nullptr && label->Bold() ? bold : font), TRUE);
    }
  }
  // The old fonts may go only now that the form and its elements have been given the new ones; a
  // control does not copy the font it is sent.
  if (window.font != nullptr) DeleteObject(window.font);
  if (window.boldFont != nullptr) DeleteObject(window.boldFont);
  window.font = font;
  window.boldFont = bold;
  // Face and unscaled height are remembered for ChangeDpi, which builds the fonts again from them.
  window.fontFace = face;
  window.fontHeight = pixelHeight;
}

// A null menu takes the bar away. Either way the room left for the client area changes, so the
// design size is applied again.
void vcldriver::SetFormMenu(TForm& form, TMainMenu* menu) {
  ::SetMenu(form.Impl().hwnd, menu != nullptr ? menu->Impl().bar : nullptr);
  ApplyClientSize(form.Impl());
}

// The window's rectangle is its frame; the work area is the primary
// screen's without the taskbar.
bool vcldriver::FrameAndScreen(const TForm& form, TBounds& frame, TBounds& area) {
  RECT work{}, outer{};
  // Both queries must succeed before anything is written, so on false the caller's frame and area
  // are unchanged.
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0) || !GetWindowRect(form.Impl().hwnd, &outer)) return false;
  // Right and bottom lie just outside the rectangle, so plain differences give the size: 100 to
  // 740 is 640 wide.
  frame = {outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top};
  area = {work.left, work.top, work.right - work.left, work.bottom - work.top};
  return true;
}

void vcldriver::MoveForm(TForm& form, int left, int top) {
  // The position is in screen pixels and is not scaled; the zero sizes are ignored because of
  // SWP_NOSIZE.
  SetWindowPos(form.Impl().hwnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void vcldriver::ShowForm(TForm& form) {
  HWND hwnd = form.Impl().hwnd;
  ShowWindow(hwnd, SW_SHOW);
  SetForegroundWindow(hwnd);
  // Paints at once instead of waiting for the event loop to get to it.
  UpdateWindow(hwnd);
}

bool vcldriver::FormVisible(const TForm& form) { return IsWindowVisible(form.Impl().hwnd) != FALSE; }

// Sent, not posted: FormProc has hidden the window before this returns, by the same path as the
// user's close button.
void vcldriver::CloseForm(TForm& form) { SendMessageW(form.Impl().hwnd, WM_CLOSE, 0, 0); }

// --- TApplication -----------------------------------------------------------

TApplicationImpl* vcldriver::StartToolkit(int&, char**) {
  EnsureCommonControls();
  return new TApplicationImpl;
}

void vcldriver::EndToolkit(TApplicationImpl* toolkit) noexcept {
  EndAccessibility();
  delete toolkit;
}

Text vcldriver::ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD got = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (got == 0) return Text();
    // A full buffer means the path was cut off. With 260 places a path of 300 characters returns
    // 260, so the buffer grows to 520 and the next call returns 300.
    if (got < path.size()) return FromWide(path.data(), got);
    path.resize(path.size() * 2);
  }
}

int vcldriver::RunEventLoop(TApplicationImpl& application) {
  MSG msg{};
  // The flag is tested as well because ProcessEvents, called from within a handler, may already
  // have taken WM_QUIT off the queue.
  while (!application.quitSeen) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // GetMessageW has three results: -1 for an error, 0 for WM_QUIT, and anything else for an
    // ordinary message.
    if (got == -1) break;
    if (got == 0) {
      application.quitSeen = true;
      application.exitCode = static_cast<int>(msg.wParam);
      break;
    }
    HandleMessage(msg);
  }
  return application.exitCode;
}

void vcldriver::ProcessEvents(TApplicationImpl& application) {
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // PM_REMOVE takes WM_QUIT away for good, so it is recorded here for RunEventLoop. The
    // remaining messages are still handled before the return.
    if (msg.message == WM_QUIT) {
      application.quitSeen = true;
      application.exitCode = static_cast<int>(msg.wParam);
      continue;
    }
    HandleMessage(msg);
  }
}

// --- Boxes --------------------------------------------------------------------

void vcldriver::ShowMessageBox(const TForm* owner, TextView title, TextView text, TMsgBoxKind kind) {
  const UINT icon = kind == TMsgBoxKind::Error ? MB_ICONERROR : 0;
  MessageBoxW(owner != nullptr ? owner->Impl().hwnd : nullptr, Wide(text).c_str(), Wide(title).c_str(), MB_OK | icon);
}

void vcldriver::ReportToConsole(const char* line) noexcept {
  OutputDebugStringA(line);
  std::fprintf(stderr, "%s\n", line);
}

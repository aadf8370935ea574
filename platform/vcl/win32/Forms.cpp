// The form and the application object over plain Win32: a top-level window
// with a menu bar whose client area holds the elements, and the event loop
// that gives the keyboard its way between them.
#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "Driver.h"
#include "Win32Backend.h"

using selvora::Text;
using selvora::TextView;

namespace win32 {

LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

namespace {

MessageWatcher g_watcher = nullptr;

}  // namespace

ATOM RegisterWindowClass(const wchar_t* name, WNDPROC proc, UINT style) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = name;
  wc.hIcon = LoadIconW(wc.hInstance, L"MAINICON");
  wc.hIconSm = static_cast<HICON>(LoadImageW(wc.hInstance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  return RegisterClassExW(&wc);
}

namespace {

ATOM FormAtom() {
  static const ATOM atom = RegisterWindowClass(L"SelvoraForm", FormProc, 0);
  return atom;
}

}  // namespace

Text WindowText(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(hwnd, buffer.data(), length + 1);
  return FromWide(buffer.data(), static_cast<std::size_t>(got > 0 ? got : 0));
}

const wchar_t* FormClassName() {
  FormAtom();
  return L"SelvoraForm";
}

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
  return dpi > 0 ? dpi : 96;
}

void SetMessageWatcher(MessageWatcher watcher) { g_watcher = watcher; }

namespace {

bool Down(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// A key press in the layer's own codes: the keys the shared part may use,
// with no modifier (Shift only with Tab).
std::optional<vcldriver::Key> LayerKey(const MSG& msg) {
  using vcldriver::Key;
  if (msg.message != WM_KEYDOWN || Down(VK_CONTROL) || Down(VK_MENU)) return std::nullopt;
  if (msg.wParam == VK_TAB) return Down(VK_SHIFT) ? Key::BackTab : Key::Tab;
  if (Down(VK_SHIFT)) return std::nullopt;
  switch (msg.wParam) {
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

}  // namespace

void HandleMessage(MSG& msg) {
  if (g_watcher != nullptr) g_watcher(msg);
  HWND top = msg.hwnd != nullptr ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  if (IsOurForm(top)) {
    // The shared part has the first word on a key: it keeps the tab order
    // and the keyboard path. A key it used goes nowhere else, so no
    // character comes of it either.
    auto* form = reinterpret_cast<TFormImpl*>(GetWindowLongPtrW(top, GWLP_USERDATA));
    if (const auto key = LayerKey(msg); key && form != nullptr && form->form != nullptr &&
                                        vcldriver::KeyPressed(*form->form, *key)) {
      return;
    }
    if (IsDialogMessageW(top, &msg)) return;
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

}  // namespace win32

using namespace win32;

namespace {

TFormImpl* FormOf(HWND hwnd) { return reinterpret_cast<TFormImpl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

template <class T>
T* FindOwned(const TForm& form, auto&& match) {
  for (TComponent* c : form.Components()) {
    if (auto* t = dynamic_cast<T*>(c); t != nullptr && match(*t)) return t;
  }
  return nullptr;
}

// The element a message came from, when it is one of this form's.
TControl* ElementOf(const TFormImpl& form, HWND child) {
  if (child == nullptr || GetParent(child) != form.hwnd) return nullptr;
  TControlImpl* impl = TControlImpl::Of(child);
  if (impl == nullptr || impl->form != &form || impl->hwnd != child) return nullptr;
  return impl->control;
}

// A read-only field keeps the window colour, as an editable one does; a label
// takes the form's face colour.
LRESULT ColourStatic(const TFormImpl& form, HDC dc, HWND child) {
  TControl* element = ElementOf(form, child);
  const bool field = element != nullptr && element->Impl().kind == ControlKind::Edit;
  const int colour = field ? COLOR_WINDOW : COLOR_BTNFACE;
  SetTextColor(dc, GetSysColor(IsWindowEnabled(child) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  SetBkColor(dc, GetSysColor(colour));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(colour));
}

void FocusFirstElement(TFormImpl& form) {
  HWND target = form.lastFocus;
  if (target == nullptr || !IsWindow(target) || !IsWindowVisible(target) || !IsWindowEnabled(target) ||
      GetParent(target) != form.hwnd) {
    target = GetNextDlgTabItem(form.hwnd, nullptr, FALSE);
  }
  if (target != nullptr) SetFocus(target);
}

}  // namespace

LRESULT CALLBACK win32::FormProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  TFormImpl* form = FormOf(hwnd);
  if (form == nullptr || form->form == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);

  switch (msg) {
    case WM_MOUSEMOVE: {
      // A move over any visible element is that element's: some of them
      // (labels, a disabled button) let the system hand it on to us.
      const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      HWND under = ChildWindowFromPointEx(hwnd, at, CWP_SKIPINVISIBLE);
      if (under != nullptr && under != hwnd) return 0;
      if (TForm* f = form->form; f->OnMouseMove) {
        const int x = form->Unscale(at.x), y = form->Unscale(at.y);
        DispatchEvent([f, x, y] { f->OnMouseMove(x, y); });
      }
      return 0;
    }
    case WM_COMMAND: {
      if (lParam != 0) {
        TControl* element = ElementOf(*form, reinterpret_cast<HWND>(lParam));
        if (auto* button = dynamic_cast<TBitBtn*>(element); button != nullptr && HIWORD(wParam) == BN_CLICKED) {
          button->Click();
        }
        return 0;
      }
      if (HIWORD(wParam) == 0 && form->form->Menu() != nullptr) {
        const UINT id = LOWORD(wParam);
        for (const auto& [itemId, item] : form->form->Menu()->Impl().items) {
          // The item must still be one of the form's: items go before the bar.
          if (itemId != id) continue;
          if (FindOwned<TMenuItem>(*form->form, [item](const TMenuItem& m) { return &m == item; })) item->Click();
          return 0;
        }
      }
      return 0;
    }
    case WM_TIMER: {
      TTimer* timer = FindOwned<TTimer>(*form->form, [wParam](const TTimer& t) { return t.Impl().id == wParam; });
      if (timer != nullptr) timer->Fire();
      return 0;
    }
    case kCalendarClicked: {
      auto* calendar = dynamic_cast<TMonthCalendar*>(ElementOf(*form, reinterpret_cast<HWND>(lParam)));
      if (calendar != nullptr) calendar->Click();
      return 0;
    }
    case WM_DPICHANGED:
      // Moved onto a monitor with another scale (or that monitor's scale was
      // changed): both halves of wParam carry the new dots per inch.
      form->ChangeDpi(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_CTLCOLORSTATIC:
      return ColourStatic(*form, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && GetParent(focus) == hwnd) form->lastFocus = focus;
      } else if (!IsIconic(hwnd)) {
        FocusFirstElement(*form);
      }
      return 0;
    case WM_SETFOCUS:
      if (!form->holdFocus) FocusFirstElement(*form);
      return 0;
    case WM_CLOSE:
      // Closing hides the window; the native windows live as long as the
      // form object. Closing the main form ends the event loop.
      ShowWindow(hwnd, SW_HIDE);
      if (Application != nullptr && Application->MainForm() == form->form) PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

namespace {

constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;

}  // namespace

// --- TForm ------------------------------------------------------------------

TForm::TForm() : impl_(std::make_unique<TFormImpl>()) {
  EnsureCommonControls();
  impl_->form = this;
  impl_->dpi = SystemDpi();
  impl_->hwnd = CreateWindowExW(kFormExStyle, FormClassName(), L"", kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                impl_->Scale(640), impl_->Scale(480), nullptr, nullptr, GetModuleHandleW(nullptr),
                                impl_.get());
  SetFont(kDefaultFontFamily, kDefaultFontHeight);
}

TForm::~TForm() {
  DestroyComponents();
  if (impl_->hwnd != nullptr) {
    SetWindowLongPtrW(impl_->hwnd, GWLP_USERDATA, 0);
    ::SetMenu(impl_->hwnd, nullptr);
    DestroyWindow(impl_->hwnd);
  }
  if (impl_->font != nullptr) DeleteObject(impl_->font);
  if (impl_->boldFont != nullptr) DeleteObject(impl_->boldFont);
}

void TForm::SetCaption(TextView caption) { SetWindowTextW(impl_->hwnd, Wide(caption).c_str()); }

Text TForm::Caption() const { return WindowText(impl_->hwnd); }

void TFormImpl::ApplyClientSize() {
  if (designWidth <= 0 || designHeight <= 0) return;
  const int width = Scale(designWidth), height = Scale(designHeight);
  RECT r{0, 0, width, height};
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)), GetMenu(hwnd) != nullptr,
                     static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)));
  SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A menu bar that wraps onto a second line takes more room than the
  // calculation assumed: correct by what the client area really got.
  RECT client{};
  GetClientRect(hwnd, &client);
  const int dw = width - client.right, dh = height - client.bottom;
  if (dw != 0 || dh != 0) {
    RECT outer{};
    GetWindowRect(hwnd, &outer);
    SetWindowPos(hwnd, nullptr, 0, 0, outer.right - outer.left + dw, outer.bottom - outer.top + dh,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void TFormImpl::ChangeDpi(int newDpi, const RECT& suggested) {
  if (newDpi <= 0) return;
  dpi = newDpi;
  if (!fontFace.empty()) {
    const std::wstring face = fontFace;
    form->SetFont(FromWide(face.data(), face.size()), fontHeight);
  }
  for (TComponent* c : form->Components()) {
    if (auto* control = dynamic_cast<TControl*>(c)) RescaleElement(control->Impl());
  }
  SetWindowPos(hwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  ApplyClientSize();  // keeps the suggested place; the client area exactly the design's
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void TForm::SetClientSize(int width, int height) {
  impl_->designWidth = width;
  impl_->designHeight = height;
  impl_->ApplyClientSize();
}

int TForm::ClientWidth() const {
  RECT r{};
  GetClientRect(impl_->hwnd, &r);
  return impl_->Unscale(r.right);
}

int TForm::ClientHeight() const {
  RECT r{};
  GetClientRect(impl_->hwnd, &r);
  return impl_->Unscale(r.bottom);
}

void TForm::SetFont(TextView family, int pixelHeight) {
  const std::wstring face = Wide(family);
  auto make = [&](int weight) {
    return CreateFontW(-impl_->Scale(pixelHeight), 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       face.c_str());
  };
  HFONT font = make(FW_NORMAL), bold = make(FW_BOLD);
  if (font == nullptr || bold == nullptr) {
    if (font != nullptr) DeleteObject(font);
    if (bold != nullptr) DeleteObject(bold);
    return;
  }
  SendMessageW(impl_->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  for (TComponent* c : components_) {
    if (auto* control = dynamic_cast<TControl*>(c)) {
      SendMessageW(control->Impl().hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(control->Impl().bold ? bold : font),
                   TRUE);
    }
  }
  if (impl_->font != nullptr) DeleteObject(impl_->font);
  if (impl_->boldFont != nullptr) DeleteObject(impl_->boldFont);
  impl_->font = font;
  impl_->boldFont = bold;
  impl_->fontFace = face;
  impl_->fontHeight = pixelHeight;
}

void TForm::SetMenu(TMainMenu* menu) {
  menu_ = menu;
  ::SetMenu(impl_->hwnd, menu != nullptr ? menu->Impl().bar : nullptr);
  impl_->ApplyClientSize();
}

void TForm::Show() {
  HWND hwnd = impl_->hwnd;
  if (!impl_->shownBefore) {
    impl_->shownBefore = true;
    // Centred on the work area of the primary screen.
    RECT area{}, outer{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    GetWindowRect(hwnd, &outer);
    const int w = outer.right - outer.left, h = outer.bottom - outer.top;
    const int x = area.left + std::max<int>(0, (area.right - area.left - w) / 2);
    const int y = area.top + std::max<int>(0, (area.bottom - area.top - h) / 2);
    SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(hwnd, SW_SHOW);
  SetForegroundWindow(hwnd);
  UpdateWindow(hwnd);
}

bool TForm::Visible() const { return IsWindowVisible(impl_->hwnd) != FALSE; }

void TForm::Close() { SendMessageW(impl_->hwnd, WM_CLOSE, 0, 0); }

// --- TApplication -----------------------------------------------------------

TApplicationImpl* vcldriver::StartToolkit(int&, char**) {
  EnsureCommonControls();
  return new TApplicationImpl;
}

void TApplicationImplEnd::operator()(TApplicationImpl* impl) const noexcept { delete impl; }

Text vcldriver::ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD got = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (got == 0) return Text();
    if (got < path.size()) return FromWide(path.data(), got);
    path.resize(path.size() * 2);
  }
}

int vcldriver::RunEventLoop(TApplicationImpl& application) {
  MSG msg{};
  while (!application.quitSeen) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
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

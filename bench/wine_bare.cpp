// The floor under Selvora's Windows start-up: a bare Win32 window with what
// every window of this kind needs and nothing more. Its client area is 726 x
// 658 (Selvora's design at 96 dpi) under a menu bar of two menus, it carries
// the same application manifest (common controls 6, system dpi awareness)
// and its background is the button face colour. Linked with
// wine_quit_on_first_paint.cpp it ends once its first paint is done, as the
// benchmark build of Selvora does; scripts/bench.sh runs it, the program and
// the variant below under Wine alternately.
//
// Built with BARE_ELEMENTS (bench_wine_bare_elements) the window also holds
// the native elements Selvora's window holds, each made as plainly as Win32
// makes it: 42 static labels (18 of them bold), 8 windows that fill
// themselves where the pictures are (2 hidden), 3 sunken edit fields, a
// push button and 2 month calendars (hidden, as Selvora's are until a hover).
// No artwork, no store, no layer of ours: the floor for a native window of
// this content, which tells what the program adds to the elements it shows.
#include <windows.h>
#ifdef BARE_ELEMENTS
#include <commctrl.h>
#endif

#include "selvora_design.h"

namespace {

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HMENU MenuBar() {
  HMENU bar = CreateMenu();
  HMENU program = CreatePopupMenu();
  AppendMenuW(program, MF_STRING, 1, L"&Beenden");
  HMENU about = CreatePopupMenu();
  AppendMenuW(about, MF_STRING, 2, L"&Homepage");
  AppendMenuW(about, MF_STRING, 3, L"&Copyright");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(program), L"&Programm");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(about), L"\u00dc&ber");
  return bar;
}

#ifdef BARE_ELEMENTS
LRESULT CALLBACK FilledProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    FillRect(dc, &ps.rcPaint, GetSysColorBrush(COLOR_HIGHLIGHT));
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND Element(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, DWORD exStyle, int x, int y, int w,
             int h, HFONT font) {
  static int id = 100;
  HWND hwnd = CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_CLIPSIBLINGS | style, x, y, w, h, parent,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id++)), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return hwnd;
}
// An element at its place in the design.
HWND Element(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, DWORD exStyle, design::Rect r,
             HFONT font) {
  return Element(parent, cls, text, style, exStyle, r.x, r.y, r.width, r.height, font);
}

void Label(HWND parent, const wchar_t* text, int x, int y, HFONT font, bool visible = true) {
  HDC dc = GetDC(parent);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
  SelectObject(dc, old);
  ReleaseDC(parent, dc);
  Element(parent, L"STATIC", text, (visible ? WS_VISIBLE : 0) | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, x, y, size.cx, 13,
          font);
}

void AddElements(HWND form) {
  INITCOMMONCONTROLSEX init{sizeof init, ICC_DATE_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&init);
  const auto tahoma = [](int weight) {
    return CreateFontW(-11, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
  };
  HFONT font = tahoma(FW_NORMAL), bold = tahoma(FW_BOLD);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = FilledProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"Filled";
  RegisterClassExW(&wc);
  // Eighteen areas in six groups: a picture for each group, and beside it a
  // caption and a bold score for each of its areas.
  for (int g = 0; g < 6; ++g) {
    const int x = 24 + (g % 2) * 352, y = 32 + (g / 2) * 136;
    Element(form, L"Filled", L"", WS_VISIBLE, 0, x, y, 102, 102, font);
    for (int a = 0; a < 3; ++a) {
      Label(form, L"Gesundheit:", x + 120, y + 8 + a * 32, font);
      Label(form, L"- ? -", x + 220, y + 8 + a * 32, bold);
    }
  }
  Label(form, L"Stimmungsparameter: 1 = schlecht, 10 = bestens", design::kLabel41.x, design::kLabel41.y, font);
  Label(form, L"v1.0", design::kLabel42.x, design::kLabel42.y, font);
  Label(form, L"Ihr Geburtsdatum:", design::kLabel1.x, design::kLabel1.y, font);
  Label(form, L"Ihr Vorname:", design::kLabel2.x, design::kLabel2.y, font);
  Label(form, L"Vorhersage f\u00fcr Monat:", design::kLabel3.x, design::kLabel3.y, font);
  Label(form, L"5", design::kLabel40.x, design::kLabel40.y, font, false);
  Element(form, L"Filled", L"", 0, 0, 600, 440, 120, 120, font);
  Element(form, L"Filled", L"", 0, 0, 600, 440, 120, 120, font);
  Element(form, L"BUTTON", L"Berechnen", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE, 0, (design::kBitBtn1),
          font);
  Element(form, MONTHCAL_CLASSW, L"", 0, 0, (design::kMonthCalendar1), font);
  Element(form, L"EDIT", L"", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, (design::kEdit1), font);
  Element(form, L"EDIT", L"", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, (design::kEdit2), font);
  Element(form, MONTHCAL_CLASSW, L"", 0, 0, (design::kMonthCalendar2), font);
  Element(form, L"EDIT", L"", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, (design::kEdit3), font);
}
#endif

}  // namespace

int main() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = L"BareWindow";
  if (!RegisterClassExW(&wc)) return 1;

  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  RECT r{0, 0, design::kClientWidth, design::kClientHeight};
  AdjustWindowRectEx(&r, style, TRUE, 0);
  const int width = r.right - r.left, height = r.bottom - r.top;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"", style, x, y, width, height, nullptr, MenuBar(), instance,
                              nullptr);
  if (hwnd == nullptr) return 1;
#ifdef BARE_ELEMENTS
  AddElements(hwnd);
#endif
  ShowWindow(hwnd, SW_SHOWNORMAL);
  UpdateWindow(hwnd);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

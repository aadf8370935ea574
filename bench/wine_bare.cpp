// The floor under Selvora's Windows start-up: a bare Win32 window with what
// every window of this kind needs and nothing more. Its client area is 726 x
// 658 (Selvora's design at 96 dpi) under a menu bar of two menus, it carries
// the same application manifest (common controls 6, system dpi awareness)
// and its background is the button face colour. Linked with
// wine_quit_on_first_paint.cpp it ends once its first paint is done, as the
// benchmark build of Selvora does; scripts/bench.sh runs the two under Wine
// alternately.
#include <windows.h>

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

  const DWORD style = WS_OVERLAPPEDWINDOW;
  RECT r{0, 0, 726, 658};
  AdjustWindowRectEx(&r, style, TRUE, 0);
  const int width = r.right - r.left, height = r.bottom - r.top;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"", style, x, y, width, height, nullptr, MenuBar(), instance,
                              nullptr);
  if (hwnd == nullptr) return 1;
  ShowWindow(hwnd, SW_SHOWNORMAL);
  UpdateWindow(hwnd);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

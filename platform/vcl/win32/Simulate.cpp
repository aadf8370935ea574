// Test input over Win32. Pointer moves, clicks and keys are real input
// (SendInput): the system decides which window gets them, so the tests see
// the routing a user's hand gets. Only the menu choice is the message the
// menu delivers (WM_COMMAND of the item), since a menu runs a modal loop
// of its own that a test cannot step through.
//
// Each call waits until the input it caused has been taken out of the queue
// and handled, and until the messages that handling posted (a calendar's
// click report) have been handled too.
#include "Driver.h"

#include <windowsx.h>

#include <cstring>
#include <string>

#include "Win32Backend.h"

using selvora::Text;
using selvora::TextView;

using namespace vclwin32;

namespace vcltest {

namespace {

constexpr ULONGLONG kPatienceMs = 3000;

// What the event loop has handled so far: how many messages of each kind,
// and where the last mouse move was. Counted through the loop's watcher,
// set up before the first window shows.
struct InputSeen {
  unsigned long mouseMoves = 0;
  POINT lastMove{-1, -1};  // screen coordinates of the last mouse move
  unsigned long buttonUps = 0;
  unsigned long keyUps = 0;
};
InputSeen g_seen;

void Count(const MSG& msg) {
  switch (msg.message) {
    case WM_MOUSEMOVE:
      ++g_seen.mouseMoves;
      g_seen.lastMove = msg.pt;
      break;
    case WM_LBUTTONUP: ++g_seen.buttonUps; break;
    case WM_KEYUP:
    case WM_SYSKEYUP: ++g_seen.keyUps; break;
    default: break;
  }
}

const InputSeen& Seen() { return g_seen; }

void PumpOnce() {
  if (Application != nullptr) {
    Application->ProcessMessages();
    return;
  }
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message != WM_QUIT) HandleMessage(msg);
  }
}

bool QueueEmpty() { return HIWORD(GetQueueStatus(QS_ALLINPUT)) == 0; }

// Handles messages until `done` holds and the queue has stayed empty for a
// few rounds (a handler may post more), or until patience runs out.
bool Settle(const std::function<bool()>& done) {
  const ULONGLONG start = GetTickCount64();
  int quietRounds = 0;
  bool reached = false;
  while (GetTickCount64() - start < kPatienceMs) {
    PumpOnce();
    reached = reached || !done || done();
    if (reached && QueueEmpty()) {
      if (++quietRounds >= 3) return true;
    } else {
      quietRounds = 0;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
  }
  return reached;
}

POINT ToScreen(const TForm& form, int x, int y) {
  const TFormImpl& f = form.Impl();
  POINT p{f.Scale(x), f.Scale(y)};
  ClientToScreen(f.hwnd, &p);
  return p;
}

void SendMouse(DWORD flags, POINT screen = {}) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  if (flags & MOUSEEVENTF_ABSOLUTE) {
    // Normalised 0..65535 over the primary screen, rounded up so that the
    // system's rounding down lands on the pixel meant.
    const LONGLONG w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    input.mi.dx = static_cast<LONG>((screen.x * 65536LL + w - 1) / w);
    input.mi.dy = static_cast<LONG>((screen.y * 65536LL + h - 1) / h);
  }
  SendInput(1, &input, sizeof input);
}

void MoveTo(POINT screen) {
  POINT now{};
  GetCursorPos(&now);
  if (now.x == screen.x && now.y == screen.y) {
    // The system reports no move to where the pointer already is: step off
    // and back, as a hand would.
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, {screen.x + 1, screen.y});
    const unsigned long before = Seen().mouseMoves;
    Settle([before] { return Seen().mouseMoves != before; });
  }
  SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, screen);
  Settle([screen] { return Seen().lastMove.x == screen.x && Seen().lastMove.y == screen.y; });
}

void ClickScreen(POINT screen) {
  MoveTo(screen);
  const unsigned long before = Seen().buttonUps;
  SendMouse(MOUSEEVENTF_LEFTDOWN);
  SendMouse(MOUSEEVENTF_LEFTUP);
  Settle([before] { return Seen().buttonUps != before; });
}

void SendKey(WORD key, bool up, bool extended = false) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
  SendInput(1, &input, sizeof input);
}

// Where in the calendar a hit test finds `wanted`: the middle of the area
// answering to it, in the calendar's client coordinates.
bool FindInCalendar(HWND calendar, const std::function<bool(const MCHITTESTINFO&)>& wanted, POINT& at) {
  RECT client{};
  GetClientRect(calendar, &client);
  long sumX = 0, sumY = 0, count = 0;
  for (int y = 1; y < client.bottom; y += 2) {
    for (int x = 1; x < client.right; x += 2) {
      MCHITTESTINFO hit{};
      hit.cbSize = MCHITTESTINFO_V1_SIZE;
      hit.pt = {x, y};
      SendMessageW(calendar, MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
      if (wanted(hit)) {
        sumX += x;
        sumY += y;
        ++count;
      }
    }
  }
  if (count == 0) return false;
  at = {sumX / count, sumY / count};
  return true;
}

void ClickInCalendar(TMonthCalendar& calendar, const std::function<bool(const MCHITTESTINFO&)>& wanted) {
  HWND hwnd = calendar.Impl().hwnd;
  POINT at{};
  if (!FindInCalendar(hwnd, wanted, at)) return;
  ClientToScreen(hwnd, &at);
  ClickScreen(at);
}

}  // namespace

void StartFresh() {}

bool ShowAndWait(TForm& form) {
  SetMessageWatcher(Count);
  form.Show();
  HWND hwnd = form.Impl().hwnd;
  SetForegroundWindow(hwnd);
  SetActiveWindow(hwnd);
  const ULONGLONG start = GetTickCount64();
  while (GetTickCount64() - start < 10000) {
    PumpOnce();
    if (IsWindowVisible(hwnd) && GetForegroundWindow() == hwnd) {
      Settle({});
      return true;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return false;
}

void MouseMove(TForm& form, int x, int y) { MoveTo(ToScreen(form, x, y)); }

void Click(TControl& control) {
  const TBounds b = control.BoundsRect();
  ClickAt(control, b.width / 2, b.height / 2);
}

void ClickAt(TControl& control, int x, int y) {
  const TBounds b = control.BoundsRect();
  ClickScreen(ToScreen(*control.Owner(), b.left + x, b.top + y));
}

void ClickDay(TMonthCalendar& calendar, int day) {
  ClickInCalendar(calendar,
                  [day](const MCHITTESTINFO& hit) { return hit.uHit == MCHT_CALENDARDATE && hit.st.wDay == day; });
}

void ClickArrow(TMonthCalendar& calendar, Arrow arrow) {
  const UINT wanted = arrow == Arrow::Previous ? MCHT_TITLEBTNPREV : MCHT_TITLEBTNNEXT;
  ClickInCalendar(calendar, [wanted](const MCHITTESTINFO& hit) { return hit.uHit == wanted; });
}

TDate MarkedToday(TMonthCalendar& calendar) {
  SYSTEMTIME st{};
  if (!SendMessageW(calendar.Impl().hwnd, MCM_GETTODAY, 0, reinterpret_cast<LPARAM>(&st))) return {};
  return {st.wYear, st.wMonth, st.wDay};
}

void Focus(TControl& control) {
  SetFocus(control.Impl().hwnd);
  Settle({});
}

void Type(TForm&, TextView text) {
  const unsigned long before = Seen().keyUps;
  for (char16_t c : text) {
    INPUT input[2]{};
    for (int i = 0; i < 2; ++i) {
      input[i].type = INPUT_KEYBOARD;
      input[i].ki.wScan = static_cast<WORD>(c);
      input[i].ki.dwFlags = KEYEVENTF_UNICODE | (i == 1 ? KEYEVENTF_KEYUP : 0);
    }
    SendInput(2, input, sizeof(INPUT));
  }
  const unsigned long expected = before + text.size();
  Settle([expected] { return Seen().keyUps >= expected; });
}

// The clipboard holds a text up to its NUL, as Windows' clipboard text is.
void Paste(TForm& form, TextView text) {
  const std::wstring wide = Wide(text);
  const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory == nullptr) return;
  std::memcpy(GlobalLock(memory), wide.c_str(), bytes);
  GlobalUnlock(memory);
  if (!OpenClipboard(form.Impl().hwnd)) {
    GlobalFree(memory);
    return;
  }
  EmptyClipboard();
  if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
  CloseClipboard();
  const unsigned long before = Seen().keyUps;
  SendKey(VK_CONTROL, false);
  SendKey('V', false);
  SendKey('V', true);
  SendKey(VK_CONTROL, true);
  Settle([before] { return Seen().keyUps >= before + 2; });
}

void Press(TForm&, Key key) {
  WORD vk = 0;
  bool extended = false;
  switch (key) {
    case Key::Tab:
    case Key::BackTab: vk = VK_TAB; break;
    case Key::Enter: vk = VK_RETURN; break;
    case Key::Escape: vk = VK_ESCAPE; break;
    case Key::Space: vk = VK_SPACE; break;
    case Key::Left:
      vk = VK_LEFT;
      extended = true;
      break;
    case Key::Right:
      vk = VK_RIGHT;
      extended = true;
      break;
    case Key::Up:
      vk = VK_UP;
      extended = true;
      break;
    case Key::Down:
      vk = VK_DOWN;
      extended = true;
      break;
    case Key::PageUp:
      vk = VK_PRIOR;
      extended = true;
      break;
    case Key::PageDown:
      vk = VK_NEXT;
      extended = true;
      break;
    case Key::Home:
      vk = VK_HOME;
      extended = true;
      break;
    case Key::End:
      vk = VK_END;
      extended = true;
      break;
  }
  const unsigned long before = Seen().keyUps;
  const bool shift = key == Key::BackTab;
  if (shift) SendKey(VK_SHIFT, false);
  SendKey(vk, false, extended);
  SendKey(vk, true, extended);
  if (shift) SendKey(VK_SHIFT, true);
  const unsigned long expected = before + (shift ? 2 : 1);
  Settle([expected] { return Seen().keyUps >= expected; });
}

void Choose(TForm& form, TMenuItem& item) {
  if (form.Menu() == nullptr) return;
  for (const auto& [id, candidate] : form.Menu()->Impl().items) {
    if (candidate != &item) continue;
    PostMessageW(form.Impl().hwnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    Settle({});
    return;
  }
}

std::optional<bool> DrawsLiterally(const TLabel& label) {
  HWND hwnd = label.Impl().hwnd;
  wchar_t windowClass[16]{};
  GetClassNameW(hwnd, windowClass, 16);
  const bool plainStatic = lstrcmpiW(windowClass, L"STATIC") == 0;
  const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  const bool noPrefix = (style & SS_NOPREFIX) != 0;
  const bool textOnly = (style & SS_TYPEMASK) == SS_LEFTNOWORDWRAP || (style & SS_TYPEMASK) == SS_LEFT;
  return plainStatic && noPrefix && textOnly && WindowText(hwnd) == label.Caption();
}

std::optional<TBounds> DeviceBounds(const TControl& control) {
  HWND hwnd = control.Impl().hwnd;
  RECT r{};
  GetWindowRect(hwnd, &r);
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return TBounds{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

std::optional<double> Scale(const TForm& form) { return form.Impl().dpi / 96.0; }

TBounds Frame(const TForm& form) {
  RECT r{};
  GetWindowRect(form.Impl().hwnd, &r);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

TBounds ScreenArea(const TForm&) {
  RECT r{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

}  // namespace vcltest

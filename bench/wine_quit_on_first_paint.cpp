// Linked into a Windows program, ends it as soon as its first paint is done:
// once a window of the thread has had a WM_PAINT and no window of the thread
// is waiting to be painted any more (every element painted, the form and
// its menu bar included). GDI's queue is flushed and the process ends at
// once with exit code 0, so that a start-up benchmark measures start to
// first paint and nothing of the program's tear-down.
//
// Hooked in by a static object, before main, for the thread that starts
// the program (the one thread of both programs measured): one hook sees each
// WM_PAINT a window handles, whether taken from the queue or sent
// (UpdateWindow sends it), another each message the thread takes from its
// queue. Queued paints come only when nothing else is queued, so after each
// paint the thread posts itself a WM_NULL; when that comes back and no window
// waits to be painted, all is painted.
#include <windows.h>

namespace {

bool painted = false;

LRESULT CALLBACK OnHandled(int code, WPARAM sent, LPARAM lParam) {
  if (code == HC_ACTION && reinterpret_cast<const CWPRETSTRUCT*>(lParam)->message == WM_PAINT) {
    painted = true;
    PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
  }
  return CallNextHookEx(nullptr, code, sent, lParam);
}

LRESULT CALLBACK OnTaken(int code, WPARAM removed, LPARAM lParam) {
  if (code == HC_ACTION && removed == PM_REMOVE) {
    const MSG& msg = *reinterpret_cast<const MSG*>(lParam);
    if (msg.message == WM_PAINT) {
      painted = true;
      PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
    } else if (painted && msg.hwnd == nullptr && msg.message == WM_NULL &&
               (HIWORD(GetQueueStatus(QS_PAINT)) & QS_PAINT) == 0) {
      GdiFlush();
      ExitProcess(0);
    }
  }
  return CallNextHookEx(nullptr, code, removed, lParam);
}

struct Hooks {
  Hooks() {
    SetWindowsHookExW(WH_CALLWNDPROCRET, OnHandled, nullptr, GetCurrentThreadId());
    SetWindowsHookExW(WH_GETMESSAGE, OnTaken, nullptr, GetCurrentThreadId());
  }
} hooks;

}  // namespace

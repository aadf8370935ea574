// What the plain Win32 backend keeps behind the toolkit layer's public types:
// the native window of a form, of each element, of the timer and the menu
// bar, and the application's window classes. Private to platform/vcl/win32:
// only the backend, its test input (Simulate.cpp) and the Win32-only window
// tests (tests/window/win32) include it.
//
// The backend uses USER32, GDI32, COMCTL32 and SHELL32, and our own PNG
// reader (Png.h) for its pictures. It scales the design's 96-dpi places by
// the system's dots per inch when a window or element is created, and again
// by a monitor's when the window is told it moved to one with another scale
// (WM_DPICHANGED: the program is per-monitor aware, resources/selvora.manifest.in).
// It does not follow a change of the system's setting while it runs.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <utility>
#include <vector>

#include "Controls.h"
#include "Forms.h"
#include "Menus.h"

namespace vclwin32 {

// --- Text: the program's UTF-16 text is Windows' wide text ---------------------

inline std::wstring Wide(selvora::TextView text) {
  return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}
inline selvora::Text FromWide(const wchar_t* text, std::size_t length) {
  return selvora::Text(reinterpret_cast<const char16_t*>(text), length);
}
selvora::Text WindowText(HWND hwnd);

// --- Messages of our own ---------------------------------------------------------

// Posted by a month calendar to its form after a click has been handled by
// the control; lParam is the calendar's window.
constexpr UINT kCalendarClicked = WM_APP + 1;

// Window classes of the backend, registered once per process.
ATOM RegisterWindowClass(const wchar_t* name, WNDPROC proc, UINT style);
const wchar_t* FormClassName();
const wchar_t* PictureClassName();
// Loads the common controls the elements need (month calendar among them).
void EnsureCommonControls();

// True for a top-level window of our form class.
bool IsOurForm(HWND hwnd);

// Handles one message as the event loop does: a key for a form goes to the
// shared part first (vclevents::KeyPressed), then to the dialog manager
// (the menu's access keys), then translation and dispatch.
void HandleMessage(MSG& msg);

// Sees every message the event loop handles, before it is handled. For the
// test input (Simulate.cpp), which waits until what it sent has been
// handled; the program never sets one. nullptr removes it.
using MessageWatcher = void (*)(const MSG& msg);
void SetMessageWatcher(MessageWatcher watcher);

// The system's dots per inch, as the program is told at start.
int SystemDpi();

// A function of a system library that only some uses of the program need
// (the shell, Active Accessibility), loaded when first asked for, so that
// the program's start neither loads the library nor lists it among its
// imports. nullptr when the library or the function is missing.
template <typename Function>
Function SystemFunction(const wchar_t* library, const char* name) {
  HMODULE module = LoadLibraryW(library);
  FARPROC found = module != nullptr ? GetProcAddress(module, name) : nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

}  // namespace vclwin32

struct TFormImpl {
  TForm* form = nullptr;
  HWND hwnd = nullptr;
  int dpi = 96;
  HFONT font = nullptr;
  HFONT boldFont = nullptr;
  std::wstring fontFace;                  // the form's font as asked for, made again at a new scale
  int fontHeight = 0;                     // pixels at 96 dpi
  int designWidth = 0, designHeight = 0;  // client size asked for, 96-dpi units
  HWND lastFocus = nullptr;               // given back when the window is activated again
  bool holdFocus = false;                 // the form itself takes the focus (its element was disabled)
  unsigned nextControlId = 1000;
  unsigned nextTimerId = 1;

  int Scale(int v) const { return MulDiv(v, dpi, 96); }
  int Unscale(int v) const { return MulDiv(v, 96, dpi); }
};

enum class ControlKind { Label, Image, Edit, Button, Calendar };

// What the backend keeps for an element: its native window, tied to it
// through GWLP_USERDATA, and what only the native side needs.
struct TControlImpl {
  ControlKind kind;
  TControl* control = nullptr;
  TFormImpl* form = nullptr;
  HWND hwnd = nullptr;
  // What a screen reader hears for it (Accessible.cpp); empty: the system's
  // own name.
  std::wstring accessibleName{};

  // Labels: the width on the screen their caption takes, device pixels.
  int labelWidth = 0;

  // Pictures: the artwork made for the screen's scale, premultiplied and
  // brought to the element's size on the screen.
  HBITMAP bitmap = nullptr;
  int bitmapWidth = 0, bitmapHeight = 0;
  std::wstring picture{};  // its resource until it is first drawn (Pictures.h)

  // Month calendars.
  bool pressed = false;  // a left press began inside the control

  static TControlImpl* Of(HWND hwnd) { return reinterpret_cast<TControlImpl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }
};

struct TTimerImpl {
  HWND owner = nullptr;  // the form that receives WM_TIMER
  UINT_PTR id = 0;
};

struct TMainMenuImpl {
  HMENU bar = nullptr;
  HWND owner = nullptr;                            // the form's window, which shows the bar once set
  std::vector<std::pair<UINT, TMenuItem*>> items;  // command id -> item
  UINT nextId = 100;
};

struct TApplicationImpl {
  bool quitSeen = false;  // a WM_QUIT was taken out of the queue
  int exitCode = 0;
};

namespace vclwin32 {

// The client size asked for (designWidth x designHeight), scaled, with the
// frame and menu bar around it.
void ApplyClientSize(TFormImpl& form);

// Brings an element to its form's present scale: place and size, its font's
// measure (labels), the picture made for that scale (pictures).
void RescaleElement(TControlImpl& impl);

// Leaves what answering screen readers started on this thread (Accessible.cpp).
void EndAccessibility() noexcept;

// The window, its elements, fonts and pictures at `newDpi`, the window
// placed at `suggested` (WM_DPICHANGED's rectangle) with its client area
// the design's at that scale.
void ChangeDpi(TFormImpl& form, int newDpi, const RECT& suggested);

}  // namespace vclwin32

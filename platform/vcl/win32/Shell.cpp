// Opening an address through the Windows shell, owned by the form's window;
// the result is ignored, as the program ignores it. SHELL32 (and the
// libraries it brings along) is loaded when an address is first opened, not
// when the program starts: nothing else of the window needs it.
#include "Driver.h"
#include "Win32Backend.h"

#include <shellapi.h>

void vcldriver::OpenAddress(const TForm* owner, selvora::TextView address) {
  HWND window = owner != nullptr ? owner->Impl().hwnd : nullptr;
  const std::wstring target = vclwin32::Wide(address);
  using ShellExecuteFunction = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
  static const auto shellExecute = vclwin32::SystemFunction<ShellExecuteFunction>(L"shell32.dll", "ShellExecuteW");
  if (shellExecute != nullptr) shellExecute(window, L"open", target.c_str(), nullptr, nullptr, SW_SHOW);
}

// Opening an address through the Windows shell, owned by the form's window;
// the result is ignored, as the program ignores it.
#include "Shell.h"
#include "Win32Backend.h"

#include <shellapi.h>

namespace {

ShellOpenHook& Hook() {
  static ShellOpenHook hook;
  return hook;
}

}  // namespace

void ShellOpen(const TForm* owner, TextView address) {
  if (Hook()) return Hook()(address);
  HWND window = owner != nullptr ? owner->Impl().hwnd : nullptr;
  const std::wstring target = win32::Wide(address);
  ShellExecuteW(window, L"open", target.c_str(), nullptr, nullptr, SW_SHOW);
}

ShellOpenHook SetShellOpenHook(ShellOpenHook hook) { return std::exchange(Hook(), std::move(hook)); }

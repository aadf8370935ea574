// Opening an address through the Windows shell, owned by the form's window;
// the result is ignored, as the program ignores it.
#include "Driver.h"
#include "Win32Backend.h"

#include <shellapi.h>

void vcldriver::OpenAddress(const TForm* owner, selvora::TextView address) {
  HWND window = owner != nullptr ? owner->Impl().hwnd : nullptr;
  const std::wstring target = win32::Wide(address);
  ShellExecuteW(window, L"open", target.c_str(), nullptr, nullptr, SW_SHOW);
}

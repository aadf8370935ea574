// Opening an address in the user's default web browser through the
// platform's shell (ShellExecuteW "open" with SW_SHOW, owned by the main
// window, on Windows; the desktop's URL handler elsewhere). Failures are not
// reported: the caller ignores the result, as the program does. Tests
// capture the call through the hook instead of starting a browser.
#pragma once

#include <functional>

#include "SysUtils.h"

class TForm;

void ShellOpen(const TForm* owner, selvora::TextView address);

using ShellOpenHook = std::function<void(selvora::TextView address)>;
ShellOpenHook SetShellOpenHook(ShellOpenHook hook);

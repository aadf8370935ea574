// Opening an address in the user's default web browser. Failures are not
// reported: the caller ignores the result, as the program does. Tests capture
// the call through the hook instead of starting a browser.
#pragma once

#include <QString>
#include <functional>

void ShellOpen(const QString& address);

using ShellOpenHook = std::function<void(const QString& address)>;
ShellOpenHook SetShellOpenHook(ShellOpenHook hook);

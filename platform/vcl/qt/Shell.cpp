#include "Shell.h"

#include <QDesktopServices>
#include <QUrl>
#include <utility>

namespace {
ShellOpenHook& Hook() {
  static ShellOpenHook hook;
  return hook;
}
}  // namespace

void ShellOpen(const QString& address) {
  if (Hook()) return Hook()(address);
  QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

ShellOpenHook SetShellOpenHook(ShellOpenHook hook) { return std::exchange(Hook(), std::move(hook)); }

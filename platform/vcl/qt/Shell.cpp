// Opening an address with the desktop's URL handler (xdg-open and friends,
// through Qt).
#include "Shell.h"

#include <QDesktopServices>
#include <QUrl>
#include <utility>

#include "QtText.h"

namespace {
ShellOpenHook& Hook() {
  static ShellOpenHook hook;
  return hook;
}
}  // namespace

void ShellOpen(const TForm*, TextView address) {
  if (Hook()) return Hook()(address);
  QDesktopServices::openUrl(QUrl(ToQString(address), QUrl::StrictMode));
}

ShellOpenHook SetShellOpenHook(ShellOpenHook hook) { return std::exchange(Hook(), std::move(hook)); }

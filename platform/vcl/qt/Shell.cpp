// Opening an address with the desktop's URL handler (xdg-open and friends,
// through Qt).
#include <QDesktopServices>
#include <QUrl>

#include "Driver.h"
#include "QtText.h"

void vcldriver::OpenAddress(const TForm*, selvora::TextView address) {
  QDesktopServices::openUrl(QUrl(ToQString(address), QUrl::StrictMode));
}

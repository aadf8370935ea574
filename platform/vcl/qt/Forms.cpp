// The form over Qt Widgets, and the backend's start-up: artwork, desktop
// identity, window icon; the boxes.
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>
#include <cstdio>

#include "Driver.h"
#include "Events.h"
#include "QtBackend.h"

using selvora::Text;
using selvora::TextView;

// The artwork is compiled into this library; a static library's resources
// must be registered by hand. Outside any namespace, as Qt requires.
static void RegisterArtwork() {
  Q_INIT_RESOURCE(artwork_100);
  Q_INIT_RESOURCE(artwork_150);
  Q_INIT_RESOURCE(artwork_200);
  Q_INIT_RESOURCE(window_icon);
  Q_INIT_RESOURCE(clock_frames);
}

namespace vclqt {

FormClient::FormClient(TForm* form) : form_(form) {
  setMouseTracking(true);
  setAutoFillBackground(true);
}

void FormClient::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  vclevents::MouseMovedOverForm(*form_, at.x(), at.y());
  QWidget::mouseMoveEvent(event);
}

void FormClient::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (!paintedBefore_) {
    paintedBefore_ = true;
    BuildCalendarsLater(this);
  }
}

FormWindow::FormWindow(TForm* form) : form_(form), client_(new FormClient(form)) {
  setCentralWidget(client_);
  RouteKeys();
}

bool FormWindow::event(QEvent* event) {
  const bool handled = QMainWindow::event(event);
  KeepTitleEmpty(this, event);
  // Qt learns the frame a window manager puts around the window only once it
  // is mapped; the first show placed the window without it.
  if (!frameReported_ && isVisible() && windowHandle() != nullptr && !windowHandle()->frameMargins().isNull() &&
      (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show ||
       event->type() == QEvent::Expose)) {
    frameReported_ = true;
    vclevents::FrameKnown(*form_);
  }
  return handled;
}

}  // namespace vclqt

// --- Forms ----------------------------------------------------------------------------

TFormImpl* vcldriver::NewForm(TForm& form) {
  auto* window = new TFormImpl;
  window->window = std::make_unique<vclqt::FormWindow>(&form);
  window->client = window->window->Client();
  return window;
}

void vcldriver::DestroyForm(TFormImpl* window) noexcept { delete window; }

void vcldriver::SetFormCaption(TForm& form, TextView caption) {
  vclqt::Window(form)->setWindowTitle(ToQString(caption));
}

void vcldriver::SetFormClientSize(TForm& form, int width, int height) {
  vclqt::FormWindow* window = vclqt::Window(form);
  const QWidget* menu = window->menuWidget();
  const int menuHeight = menu != nullptr ? menu->sizeHint().expandedTo(menu->minimumSize()).height() : 0;
  window->resize(width, height + menuHeight);
  vclqt::Client(form)->resize(width, height);  // the layout gives it the same once shown
}

TBounds vcldriver::FormClientArea(const TForm& form) {
  const QWidget* client = vclqt::Client(form);
  return {0, 0, client->width(), client->height()};
}

namespace {

// Debian's fonts-wine installs Wine's metric-compatible Tahoma outside the
// system's font folders (Debian keeps Wine's fonts out of other programs'
// way), so a system without Tahoma gets this one file added for this
// program alone. Only its regular face: Wine's bold file draws its outlines
// at regular weight (only its small bitmaps are bold), so Qt's synthetic
// bold from the regular outlines looks right where the bold file would not.
constexpr const char* kWineTahoma = "/usr/share/wine/fonts/tahoma.ttf";

// Whether `family` is one the font database knows, after adding Wine's
// Tahoma for it where the system lacks that family. The file counts only
// when it really holds the family asked for.
bool EnsureFontFamily(const QString& family) {
  if (QFontDatabase::families().contains(family, Qt::CaseInsensitive)) return true;
  if (family.compare(QLatin1String("Tahoma"), Qt::CaseInsensitive) != 0) return false;
  const int id = QFontDatabase::addApplicationFont(QFile::decodeName(kWineTahoma));
  return id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(family, Qt::CaseInsensitive);
}

// `family` at `pixelHeight` where the system has it (or Wine's Tahoma), the
// system's sans otherwise; regular, upright.
QFont WindowFont(TextView family, int pixelHeight) {
  const QString name = ToQString(family);
  QFont f = EnsureFontFamily(name) ? QFont(name) : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  f.setPixelSize(pixelHeight);
  f.setBold(false);
  f.setItalic(false);
  return f;
}

}  // namespace

// The application's font is the form's default (set in StartToolkit), so a
// form with that font leaves its own alone and every widget, the menu bar
// included, uses the one font; another font is the client area's, for the
// elements.
void vcldriver::SetFormFont(TForm& form, TextView family, int pixelHeight) {
  QWidget* client = vclqt::Client(form);
  const bool standard = family == kDefaultFontFamily && pixelHeight == kDefaultFontHeight;
  const QFont f = standard ? QApplication::font() : WindowFont(family, pixelHeight);
  if (f != client->font()) client->setFont(f);
}

void vcldriver::SetFormMenu(TForm& form, TMainMenu* menu) {
  vclqt::Window(form)->setMenuBar(menu != nullptr ? menu->Impl().bar.data() : nullptr);
}

// Qt knows the title bar only once the window manager has framed the
// window: before that the frame is the window itself, and placing its
// top-left corner places the frame's (Qt moves a top-level by its frame).
bool vcldriver::FrameAndScreen(const TForm& form, TBounds& frame, TBounds& area) {
  QWidget* window = vclqt::Window(form);
  window->ensurePolished();
  const QScreen* target = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
  if (target == nullptr) return false;
  const QRect f = window->frameGeometry(), a = target->availableGeometry();
  frame = {f.left(), f.top(), f.width(), f.height()};
  area = {a.left(), a.top(), a.width(), a.height()};
  return true;
}

void vcldriver::MoveForm(TForm& form, int left, int top) { vclqt::Window(form)->move(left, top); }
void vcldriver::ShowForm(TForm& form) { vclqt::Window(form)->show(); }
bool vcldriver::FormVisible(const TForm& form) { return vclqt::Window(form)->isVisible(); }
void vcldriver::CloseForm(TForm& form) { vclqt::Window(form)->close(); }

// --- TApplication -------------------------------------------------------------------

namespace {

// The window icon from its pre-rendered sizes (resources/icon, bare pixels).
QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64}) {
    icon.addPixmap(QPixmap::fromImage(vclqt::BarePixels(QStringLiteral(":/rendered/selvora-%1.argb32").arg(size))));
  }
  return icon;
}

}  // namespace

TApplicationImpl* vcldriver::StartToolkit(int& argc, char** argv) {
  auto application = std::make_unique<TApplicationImpl>();
  application->qt = vclqt::StartQt(argc, argv);
  RegisterArtwork();
  // The installed desktop entry's id (Wayland app id) and the program icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.selvora.Selvora"));
  QApplication::setWindowIcon(ProgramIcon());
  vclqt::UseProgramStyle();
  // One font for the whole program: the font a new form starts with is the
  // application's before any widget is made, so no widget lays out text in
  // a second font first (a field does so when it is made, the menu bar
  // draws in it).
  QApplication::setFont(WindowFont(kDefaultFontFamily, kDefaultFontHeight));
  return application.release();
}

// Qt's Wayland client can hang in its display's teardown: ~QWaylandDisplay
// waits for its event thread, which waits in wl_display_read_events for a read
// another thread prepared and never finished. Nothing is left to save when the
// toolkit ends (each forecast is written when it is drawn), so on Wayland the
// application object is left to the process's end, which closes the
// connection; everywhere else it is ended as usual.
void vcldriver::EndToolkit(TApplicationImpl* toolkit) noexcept {
  if (QGuiApplication::platformName() == QLatin1String("wayland")) (void)toolkit->qt.release();
  delete toolkit;
}

// The running executable's own file (/proc/self/exe on Linux), whatever
// name it was started under.
Text vcldriver::ExecutablePath() { return ToText(QCoreApplication::applicationFilePath()); }

int vcldriver::RunEventLoop(TApplicationImpl&) { return QApplication::exec(); }

void vcldriver::ProcessEvents(TApplicationImpl&) { QCoreApplication::processEvents(); }

// --- Primitives the shared part asks for --------------------------------------------

namespace {

// A box whose empty title stays empty (Qt would put the application's name
// there).
class Box final : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  bool event(QEvent* event) override {
    const bool handled = QMessageBox::event(event);
    vclqt::KeepTitleEmpty(this, event);
    return handled;
  }
};

}  // namespace

void vcldriver::ShowMessageBox(const TForm* owner, TextView title, TextView text, TMsgBoxKind kind) {
  Box box(kind == TMsgBoxKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon, ToQString(title), ToQString(text),
          QMessageBox::Ok, owner != nullptr ? vclqt::Window(*owner) : nullptr);
  // User and store text is shown as it is, never as markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void vcldriver::ReportToConsole(const char* line) noexcept {
  std::fputs(line, stderr);
  std::fputc('\n', stderr);
}

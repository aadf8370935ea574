// The form over Qt Widgets, and the backend's start-up: artwork, desktop
// identity, window icon; the boxes.
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include <QFile>
#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>

#include "Driver.h"
#include "Events.h"
#include "QtBackend.h"

using selvora::Text;
using selvora::TextView;

// The artwork is compiled into this library; a static library's resources
// must be registered by hand. Outside any namespace, as Qt requires.
static void RegisterArtwork() {
  Q_INIT_RESOURCE(rendered);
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
  const int menuHeight = menu != nullptr ? menu->sizeHint().height() : 0;
  window->resize(width, height + menuHeight);
  vclqt::Client(form)->resize(width, height);  // the layout gives it the same once shown
}

TBounds vcldriver::FormClientArea(const TForm& form) {
  const QWidget* client = vclqt::Client(form);
  return {0, 0, client->width(), client->height()};
}

namespace {

// Debian's fonts-wine installs Wine's fonts (the metric-compatible Tahoma
// among them) outside the system's font folders, since they would change
// other programs' fonts; fontconfig is asked for the family there too.
constexpr const char* kWineFontFolder = "/usr/share/wine/fonts";

// The few fontconfig functions the lookup uses, from the library Qt's font
// database has loaded already. Not linked: a library the program links
// itself comes early in the dynamic loader's search, and every symbol the
// program and its libraries resolve at start-up then looks through it first
// (about 0.3 M instructions on every start).
struct Fontconfig {
  decltype(&FcDirCacheRead) dirCacheRead = nullptr;
  decltype(&FcDirCacheUnload) dirCacheUnload = nullptr;
  decltype(&FcCacheCopySet) cacheCopySet = nullptr;
  decltype(&FcPatternBuild) patternBuild = nullptr;
  decltype(&FcPatternDestroy) patternDestroy = nullptr;
  decltype(&FcPatternGetString) patternGetString = nullptr;
  decltype(&FcObjectSetBuild) objectSetBuild = nullptr;
  decltype(&FcObjectSetDestroy) objectSetDestroy = nullptr;
  decltype(&FcFontSetList) fontSetList = nullptr;
  decltype(&FcFontSetDestroy) fontSetDestroy = nullptr;
};

template <typename Function>
bool Find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// Null when fontconfig cannot be loaded; the library stays loaded.
const Fontconfig* LoadFontconfig() {
  static const std::optional<Fontconfig> loaded = []() -> std::optional<Fontconfig> {
    void* library = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    Fontconfig fc;
    if (Find(library, "FcDirCacheRead", fc.dirCacheRead) && Find(library, "FcDirCacheUnload", fc.dirCacheUnload) &&
        Find(library, "FcCacheCopySet", fc.cacheCopySet) && Find(library, "FcPatternBuild", fc.patternBuild) &&
        Find(library, "FcPatternDestroy", fc.patternDestroy) &&
        Find(library, "FcPatternGetString", fc.patternGetString) &&
        Find(library, "FcObjectSetBuild", fc.objectSetBuild) &&
        Find(library, "FcObjectSetDestroy", fc.objectSetDestroy) && Find(library, "FcFontSetList", fc.fontSetList) &&
        Find(library, "FcFontSetDestroy", fc.fontSetDestroy)) {
      return fc;
    }
    return std::nullopt;
  }();
  return loaded ? &*loaded : nullptr;
}

// The file of the family's regular face in `folder`, as fontconfig names
// it: from fontconfig's reading of the folder, kept in the user's
// fontconfig cache as every folder of fonts is (so only the first start
// reads the files), and without adding the folder to the fonts the rest of
// the program sees. Empty when the folder has no such family.
QString FontFileByFamily(const char* folder, const QString& family) {
  const Fontconfig* fc = LoadFontconfig();
  if (fc == nullptr) return {};
  FcCache* cache = fc->dirCacheRead(reinterpret_cast<const FcChar8*>(folder), FcFalse, nullptr);
  if (cache == nullptr) return {};
  FcFontSet* fonts = fc->cacheCopySet(cache);
  const QByteArray name = family.toUtf8();
  FcPattern* pattern = fc->patternBuild(nullptr, FC_FAMILY, FcTypeString, name.constData(), FC_WEIGHT, FcTypeInteger,
                                        FC_WEIGHT_REGULAR, FC_SLANT, FcTypeInteger, FC_SLANT_ROMAN, nullptr);
  FcObjectSet* wanted = fc->objectSetBuild(FC_FILE, nullptr);
  FcFontSet* found = fonts != nullptr && pattern != nullptr && wanted != nullptr
                         ? fc->fontSetList(nullptr, &fonts, 1, pattern, wanted)
                         : nullptr;
  QString file;
  FcChar8* path = nullptr;
  if (found != nullptr && found->nfont > 0 &&
      fc->patternGetString(found->fonts[0], FC_FILE, 0, &path) == FcResultMatch) {
    file = QFile::decodeName(reinterpret_cast<const char*>(path));
  }
  if (found != nullptr) fc->fontSetDestroy(found);
  if (wanted != nullptr) fc->objectSetDestroy(wanted);
  if (pattern != nullptr) fc->patternDestroy(pattern);
  if (fonts != nullptr) fc->fontSetDestroy(fonts);
  fc->dirCacheUnload(cache);
  return file;
}

// A family the system's fonts lack is looked up by its name among Wine's.
// Only the regular face is taken: Wine's bold file draws its outlines at
// regular weight (only its small bitmaps are bold), so Qt's synthetic bold
// from the regular outlines looks right where the bold file would not.
bool EnsureFontFamily(const QString& family) {
  if (QFontDatabase::families().contains(family, Qt::CaseInsensitive)) return true;
  const QString file = FontFileByFamily(kWineFontFolder, family);
  if (file.isEmpty()) return false;
  const int id = QFontDatabase::addApplicationFont(file);
  return id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(family, Qt::CaseInsensitive);
}

}  // namespace

void vcldriver::SetFormFont(TForm& form, TextView family, int pixelHeight) {
  QWidget* client = vclqt::Client(form);
  const QString name = ToQString(family);
  QFont f = client->font();
  if (EnsureFontFamily(name)) {
    f.setFamily(name);
  } else {
    f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);  // the system's sans
  }
  f.setPixelSize(pixelHeight);
  f.setBold(false);
  f.setItalic(false);
  client->setFont(f);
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

// The window icon from its pre-rendered sizes (resources/icon, kept as bare
// pixels), each read only when asked for: an X11 window gets them when it is
// made, a platform that shows no window icon never reads one.
class ProgramIcon final : public QIconEngine {
 public:
  QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int wanted = std::max(size.width(), size.height());
    const int* best = std::find_if(std::begin(kSizes), std::end(kSizes), [&](int s) { return s >= wanted; });
    const int pick = best != std::end(kSizes) ? *best : kSizes[std::size(kSizes) - 1];
    QPixmap pixmap = QPixmap::fromImage(vclqt::BarePixels(QStringLiteral(":/rendered/selvora-%1.argb32").arg(pick)));
    if (pixmap.size() != size) pixmap = pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return pixmap;
  }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
  }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (int s : kSizes) sizes.append(QSize(s, s));
    return sizes;
  }
  QIconEngine* clone() const override { return new ProgramIcon; }
  QString key() const override { return QStringLiteral("ProgramIcon"); }

 private:
  static constexpr int kSizes[] = {16, 32, 48, 64};
};

}  // namespace

TApplicationImpl* vcldriver::StartToolkit(int& argc, char** argv) {
  auto application = std::make_unique<TApplicationImpl>();
  application->qt = vclqt::StartQt(argc, argv);
  RegisterArtwork();
  // The installed desktop entry's id (Wayland app id) and the program icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.selvora.Selvora"));
  QApplication::setWindowIcon(QIcon(new ProgramIcon));
  vclqt::UseProgramStyle();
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
  Box box(kind == TMsgBoxKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon, ToQString(title),
          ToQString(text), QMessageBox::Ok, owner != nullptr ? vclqt::Window(*owner) : nullptr);
  // User and store text is shown as it is, never as markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void vcldriver::ReportToConsole(const char* line) noexcept {
  std::fputs(line, stderr);
  std::fputc('\n', stderr);
}

// The application object and the form over Qt Widgets, and the backend's
// start-up: artwork, desktop identity, window icon.
#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "Driver.h"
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
  if (form_->OnMouseMove) DispatchEvent([&] { form_->OnMouseMove(at.x(), at.y()); });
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
  // Qt writes the title properties when the native window is made and when
  // the title changes; they are emptied again right after.
  if (event->type() == QEvent::WinIdChange || event->type() == QEvent::WindowTitleChange ||
      event->type() == QEvent::Show) {
    ClearWindowTitle(this);
  }
  return handled;
}

}  // namespace vclqt

// --- TForm ------------------------------------------------------------------------

TFormImpl::TFormImpl(TForm* form) : window(std::make_unique<vclqt::FormWindow>(form)), client(window->Client()) {}
TFormImpl::~TFormImpl() = default;

TForm::TForm() : impl_(std::make_unique<TFormImpl>(this)) { SetFont(kDefaultFontFamily, kDefaultFontHeight); }

TForm::~TForm() {
  DestroyComponents();  // while the window and its client area still exist
}

void TForm::SetCaption(TextView caption) { impl_->window->setWindowTitle(ToQString(caption)); }
Text TForm::Caption() const { return ToText(impl_->window->windowTitle()); }

void TForm::SetClientSize(int width, int height) {
  const QWidget* menu = impl_->window->menuWidget();
  const int menuHeight = menu != nullptr ? menu->sizeHint().height() : 0;
  impl_->window->resize(width, height + menuHeight);
  impl_->client->resize(width, height);  // the layout gives it the same once shown
}

int TForm::ClientWidth() const { return impl_->client->width(); }
int TForm::ClientHeight() const { return impl_->client->height(); }

namespace {

// A family the system lacks is looked up among the fonts that ship with Wine
// (the metric-compatible Tahoma of Debian's fonts-wine).
bool EnsureFontFamily(const QString& family) {
  if (QFontDatabase::families().contains(family, Qt::CaseInsensitive)) return true;
  // Only the regular face: Wine's bold file draws its outlines at regular
  // weight (only its small bitmaps are bold), so Qt's synthetic bold from the
  // regular outlines looks right where the bold file would not.
  const QString file = QStringLiteral("/usr/share/wine/fonts/") + family.toLower() + QStringLiteral(".ttf");
  const int id = QFontDatabase::addApplicationFont(file);
  return id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(family, Qt::CaseInsensitive);
}

}  // namespace

void TForm::SetFont(TextView family, int pixelHeight) {
  const QString name = ToQString(family);
  QFont f = impl_->client->font();
  if (EnsureFontFamily(name)) {
    f.setFamily(name);
  } else {
    f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);  // the system's sans
  }
  f.setPixelSize(pixelHeight);
  f.setBold(false);
  f.setItalic(false);
  impl_->client->setFont(f);
}

void TForm::SetMenu(TMainMenu* menu) {
  menu_ = menu;
  impl_->window->setMenuBar(menu != nullptr ? menu->Impl().bar.data() : nullptr);
}

void TForm::Show() {
  QWidget* window = impl_->window.get();
  if (!impl_->shownBefore) {
    impl_->shownBefore = true;
    window->ensurePolished();
    const QScreen* target = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (target != nullptr) {
      QRect frame = window->frameGeometry();
      frame.moveCenter(target->availableGeometry().center());
      window->move(frame.topLeft());
    }
  }
  window->show();
}

bool TForm::Visible() const { return impl_->window->isVisible(); }
void TForm::Close() { impl_->window->close(); }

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
  auto application = std::make_unique<TApplicationImpl>(argc, argv);
  RegisterArtwork();
  // The installed desktop entry's id (Wayland app id) and the program icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.selvora.Selvora"));
  QApplication::setWindowIcon(QIcon(new ProgramIcon));
  vclqt::UseProgramStyle();
  return application.release();
}

void TApplicationImplEnd::operator()(TApplicationImpl* impl) const noexcept { delete impl; }

// The running executable's own file (/proc/self/exe on Linux), whatever
// name it was started under.
Text vcldriver::ExecutablePath() { return ToText(QCoreApplication::applicationFilePath()); }

int vcldriver::RunEventLoop(TApplicationImpl&) { return QApplication::exec(); }

void vcldriver::ProcessEvents(TApplicationImpl&) { QCoreApplication::processEvents(); }

// --- Primitives the shared part asks for --------------------------------------------

void vcldriver::ShowMessageBox(const TForm* owner, TextView title, TextView text, TMsgBoxKind kind) {
  QMessageBox box(kind == TMsgBoxKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon, ToQString(title),
                  ToQString(text), QMessageBox::Ok, owner != nullptr ? vclqt::Window(*owner) : nullptr);
  // User and store text is shown as it is, never as markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void vcldriver::ReportToConsole(const char* line) noexcept {
  std::fputs(line, stderr);
  std::fputc('\n', stderr);
}

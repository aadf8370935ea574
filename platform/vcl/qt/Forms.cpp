#include "Forms.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <cstdio>

#include "Menus.h"
#include "QtText.h"
#include "registry_accessor.h"

TApplication* Application = nullptr;

namespace {

TApplication::MessageBoxHook& Hook() {
  static TApplication::MessageBoxHook hook;
  return hook;
}

// The form's client area. Mouse moves that reach it are moves over the bare
// background: every element stops its own moves from travelling further.
class FormClient final : public QWidget {
 public:
  explicit FormClient(TForm* form) : QWidget(form), form_(form) {
    setMouseTracking(true);
    setAutoFillBackground(true);
  }

 protected:
  void mouseMoveEvent(QMouseEvent* event) override {
    const QPoint at = event->position().toPoint();
    if (form_->OnMouseMove) DispatchEvent([&] { form_->OnMouseMove(at.x(), at.y()); });
    QWidget::mouseMoveEvent(event);
  }

 private:
  TForm* form_;
};

QString MessageOf(const std::exception& error) {
  if (const auto* registry = dynamic_cast<const selvora::ERegistryException*>(&error)) {
    return ToQString(registry->Message());
  }
  return QString::fromUtf8(error.what());
}

}  // namespace

TForm::TForm(QWidget* parent) : QMainWindow(parent), client_(new FormClient(this)) {
  setCentralWidget(client_);
}

void TForm::SetClientSize(int width, int height) {
  const int menuHeight = menuWidget() != nullptr ? menuWidget()->sizeHint().height() : 0;
  resize(width, height + menuHeight);
}

namespace {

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

void TForm::SetFont(const QString& family, int pixelHeight) {
  QFont f = font();
  if (EnsureFontFamily(family)) {
    f.setFamily(family);
  } else {
    f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  }
  f.setPixelSize(pixelHeight);
  f.setBold(false);
  f.setItalic(false);
  client_->setFont(f);
}

void TForm::SetMenu(TMainMenu* menu) { setMenuBar(menu); }

void TForm::CenterOnScreen() {
  const QScreen* target = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  if (target == nullptr) return;
  QRect frame = frameGeometry();
  frame.moveCenter(target->availableGeometry().center());
  move(frame.topLeft());
}

TApplication::TApplication(int& argc, char** argv)
    : qt_(std::make_unique<QApplication>(argc, argv)),
      title_(TitleFromExecutable(QString::fromLocal8Bit(argc > 0 ? argv[0] : ""))) {
  Application = this;
}

TApplication::~TApplication() {
  mainForm_.reset();
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() { QApplication::setApplicationDisplayName(QString()); }

QString TApplication::TitleFromExecutable(const QString& path) {
  QString name = QFileInfo(path).fileName();
  if (const qsizetype dot = name.indexOf(u'.'); dot >= 0) name.truncate(dot);
  if (name.size() > 1) name = name.left(1) + name.mid(1).toLower();
  return name;
}

void TApplication::AdoptForm(std::unique_ptr<QWidget> form) {
  if (!mainForm_) {
    mainForm_ = std::move(form);
    return;
  }
  form.release()->setParent(mainForm_.get(), Qt::Window);  // owned by the main form
}

int TApplication::Run() {
  if (!mainForm_) return 0;
  if (auto* form = dynamic_cast<TForm*>(mainForm_.get())) form->CenterOnScreen();
  mainForm_->show();
  return QApplication::exec();
}

void TApplication::MessageBox(const QString& text, TMsgBoxKind kind) {
  if (Hook()) return Hook()({title_, text, kind});
  QMessageBox box(kind == TMsgBoxKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon, title_, text,
                  QMessageBox::Ok, mainForm_ && mainForm_->isVisible() ? mainForm_.get() : nullptr);
  // User and store text is shown as it is, never as markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void TApplication::ShowException(const std::exception& error) { MessageBox(MessageOf(error), TMsgBoxKind::Error); }

void TApplication::Dispatch(const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& error) {
    try {
      ShowException(error);
    } catch (...) {
      std::fputs("selvora: an error could not be shown\n", stderr);
    }
  } catch (...) {
    try {
      MessageBox(QStringLiteral("Unbekannter Fehler"), TMsgBoxKind::Error);
    } catch (...) {
    }
  }
}

TApplication::MessageBoxHook TApplication::SetMessageBoxHook(MessageBoxHook hook) {
  return std::exchange(Hook(), std::move(hook));
}

void DispatchEvent(const std::function<void()>& handler) noexcept {
  if (Application != nullptr) return Application->Dispatch(handler);
  try {
    handler();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "selvora: %s\n", error.what());
  } catch (...) {
    std::fputs("selvora: unknown error\n", stderr);
  }
}

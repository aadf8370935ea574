// Linked into a program, ends its event loop once its window has been painted
// for the first time; the program itself stays as it is (the start-up
// benchmark of Selvora is ui/main.cpp compiled unchanged).
//
// Hooks in when the application object is created and watches every event:
// the first paint event of any widget queues a quit. The quit runs only after
// the paint pass that event belongs to, so the whole window has been drawn and
// handed to the screen (flushed) when the loop ends.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace {

class QuitOnFirstPaint final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!painted_ && event->type() == QEvent::Paint && watched->isWidgetType()) {
      painted_ = true;
      QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  bool painted_ = false;
};

void InstallQuitOnFirstPaint() {
  QCoreApplication* app = QCoreApplication::instance();
  app->installEventFilter(new QuitOnFirstPaint(app));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallQuitOnFirstPaint)

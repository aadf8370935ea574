// The first hover: the program as it is (ui/main.cpp, unchanged) with this
// probe linked in. The calendars are built after the window's first frame;
// this takes the time from the first pointer move over the birth-date field
// to its calendar painted and flushed to the screen, once per process.
//
//   bench_first_hover [--delay MS]
//
// MS is how long after the first frame the pointer arrives: 0 (default)
// sends it as soon as the first frame has been flushed, before the window
// had idle time, so the calendar is built on the spot; a later move finds it
// built. Prints one "result" line; the goal is one frame (16.7 ms at 60 Hz).
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "QtBackend.h"
#include "Unit1.h"

namespace {

using Clock = std::chrono::steady_clock;

class FirstHoverProbe final : public QObject {
 public:
  FirstHoverProbe(QObject* parent, int delayMs) : QObject(parent), delayMs_(delayMs) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (form_ == nullptr) {
      form_ = Application != nullptr ? dynamic_cast<TForm1*>(Application->MainForm()) : nullptr;
      if (form_ == nullptr || widget->window() != vclqt::Window(*form_)) {
        form_ = nullptr;
        return false;
      }
      // Behind the first paint pass, which ends with the flush.
      QMetaObject::invokeMethod(
          this, [this] { delayMs_ > 0 ? QTimer::singleShot(delayMs_, this, [this] { Hover(); }) : Hover(); },
          Qt::QueuedConnection);
    } else if (hovered_ && !painted_ && IsCalendarPart(widget)) {
      painted_ = true;
      QMetaObject::invokeMethod(
          this,
          [this] {
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - moved_).count();
            std::printf("result first_hover delay_ms=%d built_before=%d shown_ms=%s\n", delayMs_, builtBefore_ ? 1 : 0,
                        QString::number(ms, 'f', 2).toStdString().c_str());
            std::fflush(stdout);
            QCoreApplication::quit();
          },
          Qt::QueuedConnection);
    }
    return false;
  }

 private:
  bool IsCalendarPart(QWidget* widget) const {
    const QWidget* calendar = vclqt::Widget(*form_->MonthCalendar1);
    return widget == calendar || calendar->isAncestorOf(widget);
  }

  void Hover() {
    builtBefore_ = dynamic_cast<vclqt::CalendarWidget*>(vclqt::Widget(*form_->MonthCalendar1)) != nullptr;
    QWidget* window = vclqt::Window(*form_);
    const QPoint over = vclqt::Widget(*form_->Edit1)->mapTo(window, QPoint(60, 10));
    hovered_ = true;
    moved_ = Clock::now();
    QTest::mouseMove(window->windowHandle(), over);
    QTimer::singleShot(5000, this, [this] {
      if (!painted_) {
        std::fprintf(stderr, "bench_first_hover: the calendar did not show within 5 s\n");
        QCoreApplication::exit(1);
      }
    });
  }

  TForm1* form_ = nullptr;
  int delayMs_;
  bool hovered_ = false, painted_ = false, builtBefore_ = false;
  Clock::time_point moved_;
};

void InstallFirstHoverProbe() {
  QCoreApplication* app = QCoreApplication::instance();
  const QStringList args = QCoreApplication::arguments();
  int delay = 0;
  if (const qsizetype at = args.indexOf(QStringLiteral("--delay")); at >= 0 && at + 1 < args.size()) {
    delay = std::max(0, args[at + 1].toInt());
  }
  app->installEventFilter(new FirstHoverProbe(app, delay));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallFirstHoverProbe)

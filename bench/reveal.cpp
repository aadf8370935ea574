// The reveal from the inside: the program as it is (ui/main.cpp, unchanged)
// with this probe linked in. Once the window is on screen, the probe picks
// the birth date from its calendar, types a first name and picks the month,
// then clicks "Ihre Selvora berechnen" with the mouse (QTest) and takes the
// time until the first paint of a score label that shows a digit.
//
//   bench_reveal [--runs N]     (default 1; every run takes ten seconds)
//
// Runs on whatever platform Qt is given (offscreen, or xcb under Xvfb). The
// forecasts go to a private hive in a temporary folder, never the user's.
// Prints per run: click -> digits painted, and -> that paint flushed (the
// window handed to the screen), in milliseconds; then one "result" line.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "QtBackend.h"
#include "Unit1.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Milliseconds with one decimal and a decimal point, whatever the C locale
// of the program is (it follows the user's).
std::string Ms(double ms) { return QString::number(ms, 'f', 1).toStdString(); }

bool ShowsDigit(const TLabel* label) {
  const selvora::Text caption = label->Caption();
  return caption.size() == 1 && caption[0] >= u'0' && caption[0] <= u'9';
}

class RevealProbe final : public QObject {
 public:
  RevealProbe(QObject* parent, int runs) : QObject(parent), runs_(runs) {}

  struct Run {
    double painted, flushed;
  };

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (waiting_ && event->type() == QEvent::Timer) {
      // A tick of the reveal timer (Timer1: a precise 1000 ms QTimer).
      if (const auto* timer = qobject_cast<QTimer*>(watched); timer != nullptr && timer->interval() == 1000) {
        lastTick_ = Clock::now();
        ++ticks_;
      }
      return false;
    }
    if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
    if (form_ == nullptr) {
      form_ = Application != nullptr ? dynamic_cast<TForm1*>(Application->MainForm()) : nullptr;
      if (form_ == nullptr || static_cast<QWidget*>(watched)->window() != vclqt::Window(*form_)) {
        form_ = nullptr;
        return false;
      }
      // The window is on screen; give it a moment to settle, then begin.
      QTimer::singleShot(300, this, [this] { StartRun(); });
    } else if (waiting_ && watched == vclqt::Widget(*form_->Label[22]) && ShowsDigit(form_->Label[22])) {
      const Clock::time_point painted = Clock::now();
      waiting_ = false;
      // Queued behind the paint pass this paint belongs to, which ends with
      // the flush to the screen.
      QMetaObject::invokeMethod(
          this,
          [this, painted] {
            results_.push_back({MsBetween(click_, painted), MsBetween(click_, Clock::now())});
            std::printf(
                "run %zu: click -> digits painted %s ms, flushed %s ms (tick %d at %s ms; from it to the paint, "
                "drawing and saving the forecast: %s ms)\n",
                results_.size(), Ms(results_.back().painted).c_str(), Ms(results_.back().flushed).c_str(), ticks_,
                Ms(MsBetween(click_, lastTick_)).c_str(), Ms(MsBetween(lastTick_, painted)).c_str());
            std::fflush(stdout);
            if (static_cast<int>(results_.size()) < runs_) {
              QTimer::singleShot(300, this, [this] { StartRun(); });
            } else {
              PrintResult();
              QCoreApplication::quit();
            }
          },
          Qt::QueuedConnection);
    }
    return false;
  }

 private:
  void StartRun() {
    // The birth date from its calendar, a first name (new for every run, so
    // no stored forecast disables the button), the month from its calendar.
    form_->MonthCalendar1->Click();
    form_->Edit2->SetText(u"");
    QTest::keyClicks(vclqt::Widget(*form_->Edit2), QStringLiteral("Anna%1").arg(results_.size() + 1));
    form_->MonthCalendar2->Click();
    QCoreApplication::processEvents();
    if (ShowsDigit(form_->Label[22]) || !form_->BitBtn1->Enabled() || form_->Edit1->Text().empty() ||
        form_->Edit3->Text().empty()) {
      std::fprintf(stderr, "bench_reveal: the window is not ready for a reveal\n");
      return Fail();
    }
    waiting_ = true;
    ticks_ = 0;
    click_ = Clock::now();
    lastTick_ = click_;
    QTest::mouseClick(vclqt::Widget(*form_->BitBtn1), Qt::LeftButton);
    QTimer::singleShot(20000, this, [this, run = results_.size()] {
      if (results_.size() == run) {
        std::fprintf(stderr, "bench_reveal: no digits within 20 s\n");
        Fail();
      }
    });
  }

  void PrintResult() const {
    double painted = 0, flushed = 0;
    for (const Run& r : results_) {
      painted += r.painted;
      flushed += r.flushed;
    }
    const auto n = static_cast<double>(results_.size());
    std::printf("result reveal runs=%zu painted_mean_ms=%s flushed_mean_ms=%s\n", results_.size(),
                Ms(painted / n).c_str(), Ms(flushed / n).c_str());
    std::fflush(stdout);
  }

  static void Fail() { QCoreApplication::exit(1); }

  TForm1* form_ = nullptr;
  int runs_;
  bool waiting_ = false;
  int ticks_ = 0;
  Clock::time_point click_, lastTick_;
  std::vector<Run> results_;
};

void InstallRevealProbe() {
  QCoreApplication* app = QCoreApplication::instance();
  int runs = 1;
  const QStringList args = QCoreApplication::arguments();
  if (const qsizetype at = args.indexOf(QStringLiteral("--runs")); at >= 0 && at + 1 < args.size()) {
    runs = std::max(1, args[at + 1].toInt());
  }
  // A private hive: the program's accessor finds it through XDG_DATA_HOME,
  // read at every store operation. The folder goes with the application.
  auto* data = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/selvora-bench-XXXXXX"));
  QObject::connect(app, &QObject::destroyed, [data] { delete data; });
  if (!data->isValid()) qFatal("bench_reveal: no temporary folder");
  qputenv("XDG_DATA_HOME", data->path().toLocal8Bit());
  app->installEventFilter(new RevealProbe(app, runs));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallRevealProbe)

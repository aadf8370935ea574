// The reveal from the outside, as a person sees it: clicks the left mouse
// button where the pointer stands, through the X server's XTest extension
// (what xdotool uses), and watches a rectangle of the screen until it
// changes, grabbing it from the X server every few milliseconds.
//
//   bench_reveal_watch X Y WIDTH HEIGHT
//
// The click time is taken when the server has processed the button release
// (the button acts on the release). The change lies between the start of the
// last grab that still showed the old picture and the end of the first grab
// that shows the new one; both are printed, the later one is the figure.
// libX11 and libXtst are loaded at run time (the X libraries xdotool brings),
// so building needs no X headers. Exits non-zero when nothing changes within
// 20 s.
#include <dlfcn.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double MsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The few X calls needed, looked up at run time.
struct XClick {
  using OpenDisplay = void* (*)(const char*);
  using Sync = int (*)(void*, int);
  using CloseDisplay = int (*)(void*);
  using FakeButton = int (*)(void*, unsigned int, int, unsigned long);

  void* display = nullptr;
  Sync sync = nullptr;
  CloseDisplay close = nullptr;
  FakeButton fakeButton = nullptr;

  bool Load() {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (x11 == nullptr || xtst == nullptr) return false;
    auto open = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
    sync = reinterpret_cast<Sync>(dlsym(x11, "XSync"));
    close = reinterpret_cast<CloseDisplay>(dlsym(x11, "XCloseDisplay"));
    fakeButton = reinterpret_cast<FakeButton>(dlsym(xtst, "XTestFakeButtonEvent"));
    if (open == nullptr || sync == nullptr || close == nullptr || fakeButton == nullptr) return false;
    display = open(nullptr);
    return display != nullptr;
  }

  // Press and release of the left button; returns once the server has both.
  void Click() const {
    fakeButton(display, 1, 1, 0);
    sync(display, 0);
    fakeButton(display, 1, 0, 0);
    sync(display, 0);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: bench_reveal_watch X Y WIDTH HEIGHT\n");
    return 2;
  }
  const int x = std::atoi(argv[1]), y = std::atoi(argv[2]), w = std::atoi(argv[3]), h = std::atoi(argv[4]);
  QGuiApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");  // figures with a decimal point, whatever the user's locale
  QScreen* screen = QGuiApplication::primaryScreen();
  XClick x11;
  if (screen == nullptr || !x11.Load()) {
    std::fprintf(stderr, "bench_reveal_watch: no X display, or no libX11/libXtst\n");
    return 1;
  }
  const auto grab = [&] { return screen->grabWindow(0, x, y, w, h).toImage(); };
  const QImage before = grab();

  x11.Click();
  const Clock::time_point clicked = Clock::now();

  int grabs = 0;
  Clock::time_point lastOld = clicked;
  while (MsBetween(clicked, Clock::now()) < 20000) {
    const Clock::time_point start = Clock::now();
    const QImage now = grab();
    const Clock::time_point seen = Clock::now();
    ++grabs;
    if (now != before) {
      std::printf("result reveal_screen clicked_ms=%.1f not_before_ms=%.1f grabs=%d\n", MsBetween(clicked, seen),
                  MsBetween(clicked, lastOld), grabs);
      x11.close(x11.display);
      return 0;
    }
    lastOld = start;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::fprintf(stderr, "bench_reveal_watch: the area did not change within 20 s\n");
  x11.close(x11.display);
  return 1;
}

// Start-up of the Windows executable under Wine, seen from the X server:
// starts the program again and again and times, from just before the fork,
//   mapped    its main window is mapped on the screen (the X window whose
//             class is the executable's file name, at least 700 x 600);
//   painted   the window's first paint is on the screen: the legend line at
//             the top left shows dark text on the light form background;
//   settled   the end of the last change of the window's picture before it
//             then stays unchanged for 500 ms (everything drawn).
// Each run's process is then killed (SIGKILL) and the next starts once the
// window is gone. Meant to run with a warm wineserver (`wineserver -p` in the
// same prefix, one start before the first run), at 96 dots per inch.
//
//   bench_wine_first_paint [--runs N] [--warmup N] WINE64 PROGRAM.exe
//
// Prints one line per run and a "result" line of medians and minima. Exits
// non-zero when a start shows no window within 60 s (the first start in a
// new prefix sets Wine's desktop up and can take many seconds on a busy machine).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "selvora_design.h"

namespace {

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void Sleep(double ms) {
  timespec t{static_cast<time_t>(ms / 1000), static_cast<long>((ms - 1000 * static_cast<long>(ms / 1000)) * 1e6)};
  nanosleep(&t, nullptr);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct Found {
  Window window = 0;
  int x = 0, y = 0, width = 0, height = 0;
};

// The program's mapped main window among the root's children, if any.
Found FindWindow(Display* display, const std::string& cls) {
  Found found;
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return found;
  for (unsigned int i = 0; i < count && found.window == 0; ++i) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable) continue;
    if (a.width < 700 || a.height < 600) continue;
    XClassHint hint{};
    if (!XGetClassHint(display, children[i], &hint)) continue;
    if (hint.res_class != nullptr && Lower(hint.res_class) == cls) found = {children[i], a.x, a.y, a.width, a.height};
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
  }
  if (children) XFree(children);
  return found;
}

unsigned Luma(unsigned long pixel) {
  return (((pixel >> 16) & 0xff) * 3 + ((pixel >> 8) & 0xff) * 6 + (pixel & 0xff)) / 10;
}

// The legend "Stimmungsparameter: ..." shows dark text where its ink lies,
// and bare background beside it is light.
bool LegendPainted(Display* display, const Found& w) {
  const int clientTop = w.y + w.height - design::kClientHeight;
  constexpr auto ink = design::kLegendInk;
  constexpr auto bare = design::kLegendBare;
  XImage* image = XGetImage(display, DefaultRootWindow(display), w.x, clientTop, bare.x + 20, ink.y + ink.height + 3,
                            AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  int dark = 0;
  for (int y = ink.y; y < ink.y + ink.height; ++y)
    for (int x = ink.x; x < ink.x + ink.width; ++x)
      if (Luma(XGetPixel(image, x, y)) < 90) ++dark;
  const bool light = Luma(XGetPixel(image, bare.x, bare.y)) > 200;
  XDestroyImage(image);
  return light && dark > 100;
}

// A checksum of the window's picture.
unsigned long long Picture(Display* display, const Found& w) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), w.x, w.y, w.width, w.height, AllPlanes, ZPixmap);
  if (image == nullptr) return 0;
  unsigned long long sum = 1469598103934665603ull;
  const size_t bytes = static_cast<size_t>(image->bytes_per_line) * image->height;
  for (size_t i = 0; i < bytes; ++i) sum = (sum ^ static_cast<unsigned char>(image->data[i])) * 1099511628211ull;
  XDestroyImage(image);
  return sum;
}

struct Run {
  double mapped = 0, painted = 0, settled = 0;
};

bool RunOnce(Display* display, const char* wine, const char* exe, const std::string& cls, Run& run) {
  std::fflush(stdout);  // the child must not inherit unwritten output
  const double start = Now();
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execl(wine, wine, exe, static_cast<char*>(nullptr));
    _exit(127);
  }
  Found w;
  bool ok = false;
  while (Now() - start < 60000) {
    w = FindWindow(display, cls);
    if (w.window != 0) break;
    Sleep(1);
  }
  if (w.window != 0) {
    run.mapped = Now() - start;
    while (Now() - start < 60000 && !LegendPainted(display, w)) Sleep(1);
    run.painted = Now() - start;
    unsigned long long last = Picture(display, w);
    double changed = Now() - start;
    while (Now() - start - changed < 500) {
      const unsigned long long now = Picture(display, w);
      if (now != last) {
        last = now;
        changed = Now() - start;
      }
      Sleep(2);
    }
    run.settled = std::max(changed, run.painted);
    ok = true;
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  // Wait until the window is gone, so the next run finds its own.
  for (int i = 0; i < 5000 && FindWindow(display, cls).window != 0; ++i) Sleep(1);
  return ok;
}

// Windows come and go between a listing and a look at them: such errors are
// expected and ignored.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

double Min(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

}  // namespace

int main(int argc, char** argv) {
  int runs = 10, warmup = 2, i = 1;
  for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
    if (std::strcmp(argv[i], "--runs") == 0)
      runs = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--warmup") == 0)
      warmup = std::atoi(argv[i + 1]);
  }
  if (argc - i != 2 || runs < 1) {
    std::fprintf(stderr, "usage: bench_wine_first_paint [--runs N] [--warmup N] WINE64 PROGRAM.exe\n");
    return 2;
  }
  const char* wine = argv[i];
  const char* exe = argv[i + 1];
  std::string cls = exe;
  if (auto slash = cls.find_last_of('/'); slash != std::string::npos) cls.erase(0, slash + 1);
  cls = Lower(cls);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "bench_wine_first_paint: no X display\n");
    return 1;
  }
  XSetErrorHandler(IgnoreXError);
  std::vector<double> mapped, painted, settled;
  for (int r = 0; r < warmup + runs; ++r) {
    Run run;
    if (!RunOnce(display, wine, exe, cls, run)) {
      std::fprintf(stderr, "bench_wine_first_paint: no window within 60 s\n");
      return 1;
    }
    if (r < warmup) continue;
    std::printf("run %d mapped_ms=%.1f painted_ms=%.1f settled_ms=%.1f\n", r - warmup + 1, run.mapped, run.painted,
                run.settled);
    mapped.push_back(run.mapped);
    painted.push_back(run.painted);
    settled.push_back(run.settled);
  }
  std::printf(
      "result wine_first_paint runs=%d mapped_median_ms=%.1f painted_median_ms=%.1f settled_median_ms=%.1f "
      "mapped_min_ms=%.1f painted_min_ms=%.1f settled_min_ms=%.1f\n",
      runs, Median(mapped), Median(painted), Median(settled), Min(mapped), Min(painted), Min(settled));
  XCloseDisplay(display);
  return 0;
}

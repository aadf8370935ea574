// Runs programs alternately and measures each whole process: wall time from
// just before fork to the end of wait4, processor time (user + system, and
// each part: the kernel's share of a start differs from machine to machine,
// so the two parts are what makes figures from two machines comparable), and
// peak resident memory (ru_maxrss of the child, as /usr/bin/time reports it).
//
//   bench_spawn [--runs N] [--warmup N] [--show-output] LABEL=PROGRAM [LABEL=PROGRAM ...]
//
// Every round runs each program once; the order turns round by round
// (A B, B A, ...) so neither profits from going second. The programs inherit
// this process's environment and get no arguments; what they print goes
// to /dev/null unless --show-output is given. Prints one table and, for
// scripts, one "result" line per program and one "ratio" line for each pair,
// the earlier program on the command line against the later one. Exits
// non-zero when a run fails.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <numeric>
#include <string>
#include <vector>

namespace {

struct Program {
  std::string label, path;
  std::vector<double> ms;
  std::vector<double> cpuMs;
  std::vector<double> userMs;
  std::vector<double> systemMs;
  std::vector<double> rssMiB;
};

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One run; false when it could not start or did not exit with 0.
bool RunOnce(Program& p, bool record, bool showOutput) {
  const double start = Now();
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (!showOutput) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    execl(p.path.c_str(), p.path.c_str(), static_cast<char*>(nullptr));
    std::fprintf(stderr, "bench_spawn: cannot run %s: %s\n", p.path.c_str(), std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return false;
  }
  const double end = Now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench_spawn: %s ended with status %d\n", p.label.c_str(), status);
    return false;
  }
  if (record) {
    p.ms.push_back(end - start);
    const auto toMs = [](const timeval& t) {
      return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    p.cpuMs.push_back(toMs(usage.ru_utime) + toMs(usage.ru_stime));
    p.userMs.push_back(toMs(usage.ru_utime));
    p.systemMs.push_back(toMs(usage.ru_stime));
    p.rssMiB.push_back(static_cast<double>(usage.ru_maxrss) / 1024.0);  // KiB on Linux
  }
  return true;
}

double Mean(const std::vector<double>& v) {
  return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}
// a / b with three decimals, or "n/a" where b is zero: a short run may use
// no system time at all (the kernel counts it in whole ticks), and a ratio
// over a zero reading is no figure.
std::string Ratio(double a, double b) {
  if (b == 0) return "n/a";
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", a / b);
  return text;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
double StdDev(const std::vector<double>& v) {
  const double m = Mean(v);
  double sum = 0;
  for (double x : v) sum += (x - m) * (x - m);
  return v.size() > 1 ? std::sqrt(sum / static_cast<double>(v.size() - 1)) : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 20;
  int warmup = 2;
  bool showOutput = false;
  std::vector<Program> programs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else if (arg == "--warmup" && i + 1 < argc) {
      warmup = std::atoi(argv[++i]);
    } else if (arg == "--show-output") {
      showOutput = true;
    } else if (const auto eq = arg.find('='); eq != std::string::npos && eq > 0) {
      programs.push_back({arg.substr(0, eq), arg.substr(eq + 1), {}, {}, {}, {}, {}});
    } else {
      std::fprintf(stderr, "usage: bench_spawn [--runs N] [--warmup N] [--show-output] LABEL=PROGRAM...\n");
      return 2;
    }
  }
  if (programs.empty() || runs < 1 || warmup < 0) {
    std::fprintf(stderr, "usage: bench_spawn [--runs N] [--warmup N] [--show-output] LABEL=PROGRAM...\n");
    return 2;
  }

  for (int round = 0; round < warmup + runs; ++round) {
    const bool record = round >= warmup;
    for (std::size_t k = 0; k < programs.size(); ++k) {
      Program& p = programs[round % 2 == 0 ? k : programs.size() - 1 - k];
      if (!RunOnce(p, record, showOutput)) return 1;
    }
  }

  std::printf("%-10s %5s %9s %10s %9s %9s %8s %11s %11s %8s\n", "program", "runs", "mean ms", "median ms", "min ms",
              "max ms", "sd ms", "median cpu", "median MiB", "max MiB");
  for (const Program& p : programs) {
    std::printf("%-10s %5zu %9.1f %10.1f %9.1f %9.1f %8.1f %11.1f %11.1f %8.1f\n", p.label.c_str(), p.ms.size(),
                Mean(p.ms), Median(p.ms), *std::min_element(p.ms.begin(), p.ms.end()),
                *std::max_element(p.ms.begin(), p.ms.end()), StdDev(p.ms), Median(p.cpuMs), Median(p.rssMiB),
                *std::max_element(p.rssMiB.begin(), p.rssMiB.end()));
  }
  for (const Program& p : programs) {
    std::printf(
        "result %s runs=%zu time_mean_ms=%.2f time_median_ms=%.2f time_min_ms=%.2f cpu_median_ms=%.2f "
        "user_median_ms=%.2f system_median_ms=%.2f rss_median_mib=%.2f rss_max_mib=%.2f\n",
        p.label.c_str(), p.ms.size(), Mean(p.ms), Median(p.ms), *std::min_element(p.ms.begin(), p.ms.end()),
        Median(p.cpuMs), Median(p.userMs), Median(p.systemMs), Median(p.rssMiB),
        *std::max_element(p.rssMiB.begin(), p.rssMiB.end()));
  }
  for (std::size_t first = 0; first < programs.size(); ++first) {
    for (std::size_t second = first + 1; second < programs.size(); ++second) {
      const Program& a = programs[first];
      const Program& b = programs[second];
      std::printf(
          "ratio %s/%s time_mean=%s time_median=%s time_min=%s cpu_median=%s user_median=%s "
          "system_median=%s rss_median=%s\n",
          a.label.c_str(), b.label.c_str(), Ratio(Mean(a.ms), Mean(b.ms)).c_str(),
          Ratio(Median(a.ms), Median(b.ms)).c_str(),
          Ratio(*std::min_element(a.ms.begin(), a.ms.end()), *std::min_element(b.ms.begin(), b.ms.end())).c_str(),
          Ratio(Median(a.cpuMs), Median(b.cpuMs)).c_str(), Ratio(Median(a.userMs), Median(b.userMs)).c_str(),
          Ratio(Median(a.systemMs), Median(b.systemMs)).c_str(), Ratio(Median(a.rssMiB), Median(b.rssMiB)).c_str());
    }
  }
  return 0;
}

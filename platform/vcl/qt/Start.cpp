// Qt's start, and its end where there is no screen. Qt ends the process with
// abort() when its platform cannot open a display, after several lines of
// its own; without a graphical session the program says so in one line
// instead, naming the variables it looked at, and ends with status 1.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "QtBackend.h"

namespace {

// Set while QApplication starts; Qt's messages of that time wait in
// `held` and go to the handler before once the start succeeded.
struct Starting {
  QtMessageHandler before = nullptr;
  struct Held {
    QtMsgType type;
    std::string file, function, category;  // the context's, which Qt does not keep
    int line;
    QString text;
  };
  std::vector<Held> held;
};
Starting* g_starting = nullptr;

// Where a window would have gone: the platform's variable where one is
// chosen, and the display variables.
std::string NoScreenLine() {
  std::string looked;
  auto look = [&looked](const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return;
    looked += (looked.empty() ? "" : ", ") + std::string(name) + "=" + value;
  };
  look("QT_QPA_PLATFORM");
  const bool chosen = !looked.empty();
  look("WAYLAND_DISPLAY");
  look("DISPLAY");
  if (!chosen && looked.empty()) {
    return "selvora: braucht eine grafische Sitzung, aber weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt\n";
  }
  return "selvora: braucht eine grafische Sitzung, aber unter " + looked + " ist keine erreichbar\n";
}

void WhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    auto copy = [](const char* s) { return std::string(s != nullptr ? s : ""); };
    g_starting->held.push_back(
        {type, copy(context.file), copy(context.function), copy(context.category), context.line, text});
    return;
  }
  std::fputs(NoScreenLine().c_str(), stderr);
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

std::unique_ptr<QApplication> vclqt::StartQt(int& argc, char** argv) {
  Starting starting;
  g_starting = &starting;
  starting.before = qInstallMessageHandler(WhileStarting);
  auto qt = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(starting.before);
  g_starting = nullptr;
  for (const Starting::Held& m : starting.held) {
    const QMessageLogContext context(m.file.c_str(), m.line, m.function.c_str(), m.category.c_str());
    qt_message_output(m.type, context, m.text);
  }
  return qt;
}

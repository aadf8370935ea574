// The floor for start-up: a bare Qt main window with the program's window
// size (the design's client area below a menu bar with two menus), shown and
// ended on its first paint (quit_on_first_paint.cpp), exactly as
// bench_startup_selvora ends.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

#include "selvora_design.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  auto* client = new QWidget(&window);
  client->setAutoFillBackground(true);
  window.setCentralWidget(client);
  window.menuBar()->addMenu(QStringLiteral("Programm"))->addAction(QStringLiteral("Beenden"));
  QMenu* about = window.menuBar()->addMenu(QStringLiteral("Über"));
  about->addAction(QStringLiteral("Homepage"));
  about->addAction(QStringLiteral("Copyright"));
  window.resize(design::kClientWidth, design::kClientHeight + window.menuBar()->sizeHint().height());
  window.show();
  return QApplication::exec();
}

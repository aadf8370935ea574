// The menu bar over QMenuBar: one QMenu per top-level menu, one QAction per
// item; choosing an action runs its item's click handler.
#include <QMenu>

#include "Driver.h"
#include "QtBackend.h"

TMainMenuImpl* vcldriver::NewMenuBar(TMainMenu& menu) {
  auto* bar = new TMainMenuImpl;
  bar->bar = new QMenuBar();
  bar->bar->setObjectName(QString::fromStdString(menu.Name()));
  // As high as the Windows menu bar (19 units at 96 dpi), though Tahoma's
  // natural bar is lower: the client area then starts where it does on
  // Windows, and at scale 1.5 its text keeps the same half-pixel phase.
  bar->bar->setMinimumHeight(19);
  return bar;
}

void vcldriver::DestroyMenuBar(TMainMenuImpl* bar) noexcept {
  delete bar->bar.data();  // with its menus and actions; the window lets go of it
  delete bar;
}

void vcldriver::AddMenu(TMainMenu& menu, const TMainMenu::Menu& entry) {
  TMainMenuImpl& bar = menu.Impl();
  QMenu* popup = bar.bar->addMenu(ToQString(entry.shownCaption));
  popup->setObjectName(QString::fromStdString(entry.name));
  for (TMenuItem* item : entry.items) {
    QAction* action = popup->addAction(ToQString(item->ShownCaption()));
    action->setObjectName(QString::fromStdString(item->Name()));
    QObject::connect(action, &QAction::triggered, action, [item] { item->Click(); });
    bar.actions.insert(item, action);
  }
}

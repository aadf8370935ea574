// The menu bar over QMenuBar: one QMenu per top-level menu, one QAction per
// item; choosing an action runs its item's click handler.
#include <QMenu>

#include "Driver.h"
#include "QtBackend.h"

TMainMenuImpl* vcldriver::NewMenuBar(TMainMenu& menu) {
  auto* bar = new TMainMenuImpl;
  bar->bar = new QMenuBar();
  bar->bar->setObjectName(QString::fromStdString(menu.Name()));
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

// The menu bar over QMenuBar: one QMenu per top-level menu, one QAction per
// item; choosing an action runs its item's click handler.
#include <QMenu>

#include "QtBackend.h"

using selvora::Text;
using selvora::TextView;

TMainMenu::TMainMenu(TForm* owner, std::string name)
    : TComponent(owner, std::move(name)), impl_(std::make_unique<TMainMenuImpl>()) {
  impl_->bar = new QMenuBar();
  impl_->bar->setObjectName(QString::fromStdString(Name()));
}

TMainMenu::~TMainMenu() {
  delete impl_->bar.data();  // with its menus and actions; the window lets go of it
}

void TMainMenu::AddMenu(std::string name, TextView caption, const std::vector<TMenuItem*>& items) {
  Menu entry{std::move(name), WithAccessKey(caption, takenOnBar_), items};
  QMenu* menu = impl_->bar->addMenu(ToQString(entry.shownCaption));
  menu->setObjectName(QString::fromStdString(entry.name));
  Text takenInMenu;
  for (TMenuItem* item : items) {
    item->shown_ = WithAccessKey(item->Caption(), takenInMenu);
    QAction* action = menu->addAction(ToQString(item->shown_));
    action->setObjectName(QString::fromStdString(item->Name()));
    QObject::connect(action, &QAction::triggered, action, [item] { item->Click(); });
    impl_->actions.insert(item, action);
  }
  menus_.push_back(std::move(entry));
}

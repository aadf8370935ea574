#include "Menus.h"

TMenuItem::TMenuItem(QObject* parent, const QString& name, const QString& caption)
    : QAction(caption, parent), caption_(caption) {
  setObjectName(name);
  connect(this, &QAction::triggered, this, [this] {
    if (OnClick) DispatchEvent(OnClick);
  });
}

TMainMenu::TMainMenu(QWidget* parent, const QString& name) : QMenuBar(parent) { setObjectName(name); }

QString TMainMenu::WithAccessKey(const QString& caption, QString& taken) {
  for (qsizetype i = 0; i < caption.size(); ++i) {
    const QChar c = caption[i];
    if (!c.isLetterOrNumber() || taken.contains(c.toUpper())) continue;
    taken += c.toUpper();
    return caption.left(i) + u'&' + caption.mid(i);
  }
  return caption;
}

QMenu* TMainMenu::AddMenu(const QString& name, const QString& caption, const std::vector<TMenuItem*>& items) {
  QString takenOnBar = property("accessKeys").toString();
  QMenu* menu = addMenu(WithAccessKey(caption, takenOnBar));
  setProperty("accessKeys", takenOnBar);
  menu->setObjectName(name);
  QString takenInMenu;
  for (TMenuItem* item : items) {
    item->setText(WithAccessKey(item->Caption(), takenInMenu));
    menu->addAction(item);
  }
  return menu;
}

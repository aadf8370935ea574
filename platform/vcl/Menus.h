// The menu bar and its items. Captions get automatic access keys: the first
// letter of each caption that no sibling has taken yet ("&Programm",
// "&Über"), as the toolkit the program was designed on adds them.
#pragma once

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <vector>

#include "Forms.h"

class TMenuItem : public QAction {
  Q_OBJECT
 public:
  TMenuItem(QObject* parent, const QString& name, const QString& caption);
  QString Caption() const { return caption_; }

  TNotifyEvent OnClick;

 private:
  QString caption_;
};

class TMainMenu : public QMenuBar {
  Q_OBJECT
 public:
  TMainMenu(QWidget* parent, const QString& name);
  // Adds a top-level menu with its items, in order.
  QMenu* AddMenu(const QString& name, const QString& caption, const std::vector<TMenuItem*>& items);

  // "Beenden" -> "&Beenden", skipping letters already used in `taken`.
  static QString WithAccessKey(const QString& caption, QString& taken);
};

// The menu bar and its items. Captions get automatic access keys: the first
// letter of each caption that no sibling has taken yet ("&Programm",
// "&Über"), as the toolkit the program was designed on adds them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Forms.h"

class TMenuItem final : public TComponent {
 public:
  TMenuItem(TForm* owner, std::string name, selvora::TextView caption);
  std::string_view ClassName() const override { return "TMenuItem"; }

  const selvora::Text& Caption() const { return caption_; }
  // The caption as shown, with its access key marked by '&'.
  const selvora::Text& ShownCaption() const { return shown_; }
  // Runs the click handler, as choosing the item does.
  void Click();

  TNotifyEvent OnClick;

 private:
  friend class TMainMenu;
  selvora::Text caption_;
  selvora::Text shown_;
};

class TMainMenu final : public TComponent {
 public:
  TMainMenu(TForm* owner, std::string name);
  ~TMainMenu() override;
  std::string_view ClassName() const override { return "TMainMenu"; }

  // Adds a top-level menu with its items, in order.
  void AddMenu(std::string name, selvora::TextView caption, const std::vector<TMenuItem*>& items);

  struct Menu {
    std::string name;
    selvora::Text shownCaption;
    std::vector<TMenuItem*> items;
  };
  const std::vector<Menu>& Menus() const { return menus_; }

  // "Beenden" -> "&Beenden", skipping letters already used in `taken`.
  static selvora::Text WithAccessKey(selvora::TextView caption, selvora::Text& taken);

  TMainMenuImpl& Impl() const { return *impl_; }

 private:
  std::unique_ptr<TMainMenuImpl, TImplEnd> impl_;
  std::vector<Menu> menus_;
  selvora::Text takenOnBar_;
};

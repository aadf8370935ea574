// The menu bar over Win32 menus: one popup per top-level menu, each item a
// command whose WM_COMMAND reaches the form, which runs the item's Click.
#include "Win32Backend.h"

using selvora::Text;
using selvora::TextView;

using namespace win32;

TMainMenu::TMainMenu(TForm* owner, std::string name)
    : TComponent(owner, std::move(name)), impl_(std::make_unique<TMainMenuImpl>()) {
  impl_->bar = CreateMenu();
}

TMainMenu::~TMainMenu() {
  // Off the window first: a window's menu is destroyed with the window.
  if (Owner() != nullptr && GetMenu(Owner()->Impl().hwnd) == impl_->bar) ::SetMenu(Owner()->Impl().hwnd, nullptr);
  DestroyMenu(impl_->bar);
}

void TMainMenu::AddMenu(std::string name, TextView caption, const std::vector<TMenuItem*>& items) {
  HMENU popup = CreatePopupMenu();
  Text takenInMenu;
  for (TMenuItem* item : items) {
    item->shown_ = WithAccessKey(item->caption_, takenInMenu);
    const UINT id = impl_->nextId++;
    AppendMenuW(popup, MF_STRING, id, Wide(item->shown_).c_str());
    impl_->items.emplace_back(id, item);
  }
  Text shown = WithAccessKey(caption, takenOnBar_);
  AppendMenuW(impl_->bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), Wide(shown).c_str());
  menus_.push_back({std::move(name), std::move(shown), items});
  if (Owner() != nullptr && GetMenu(Owner()->Impl().hwnd) == impl_->bar) DrawMenuBar(Owner()->Impl().hwnd);
}

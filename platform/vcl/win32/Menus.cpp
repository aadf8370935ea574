// The menu bar over Win32 menus: one popup per top-level menu, each item a
// command whose WM_COMMAND reaches the form, which runs the item's Click.
#include "Driver.h"
#include "Win32Backend.h"

using namespace vclwin32;

TMainMenuImpl* vcldriver::NewMenuBar(TMainMenu& menu) {
  auto* bar = new TMainMenuImpl;
  bar->bar = CreateMenu();
  if (menu.Owner() != nullptr) bar->owner = menu.Owner()->Impl().hwnd;
  return bar;
}

// Off the window first: a window's menu is destroyed with the window.
void vcldriver::DestroyMenuBar(TMainMenuImpl* bar) noexcept {
  if (bar->owner != nullptr && GetMenu(bar->owner) == bar->bar) ::SetMenu(bar->owner, nullptr);
  DestroyMenu(bar->bar);
  delete bar;
}

void vcldriver::AddMenu(TMainMenu& menu, const TMainMenu::Menu& entry) {
  TMainMenuImpl& bar = menu.Impl();
  HMENU popup = CreatePopupMenu();
  for (TMenuItem* item : entry.items) {
    const UINT id = bar.nextId++;
    AppendMenuW(popup, MF_STRING, id, Wide(item->ShownCaption()).c_str());
    bar.items.emplace_back(id, item);
  }
  AppendMenuW(bar.bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), Wide(entry.shownCaption).c_str());
  if (bar.owner != nullptr && GetMenu(bar.owner) == bar.bar) DrawMenuBar(bar.owner);
}

/*
 * Keeps menu items as a tree in which each parent lists its children and each child points back
 * through FParent; every TMenu owns one root item marked with FMenu. Add, Insert, Remove and the
 * destructor keep both sides of that link in step. Popup either asks the installed hook for the
 * chosen item or turns the visible items into a QMenu and runs it. It then calls Click on the
 * chosen item only if it still exists and is enabled.
 */
#include "platform/forms/Menus.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <map>
#include <utility>

#include "platform/forms/qt/QtBridge.h"
#include "platform/rtl/Sjis.h"

namespace {
// A function-local static, so the hook exists on first use; SetPopupMenuHook swaps it and returns
// the old one.
TPopupMenuHook& Hook() {
  static TPopupMenuHook hook;
  return hook;
}
}  // namespace

TPopupMenuHook SetPopupMenuHook(TPopupMenuHook NewHook) { return std::exchange(Hook(), std::move(NewHook)); }

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
  if (FParent) FParent->Remove(this);
  while (!FItems.empty()) {
    TMenuItem* item = FItems.back();
    FItems.pop_back();
    // Clearing FParent before freeing keeps the child's destructor from calling Remove on this
    // half-destroyed item; a child already csDestroying is left to whoever is destroying it.
    item->FParent = nullptr;
    if (!item->ComponentState().Contains(csDestroying)) item->Free();
  }
}

TMenuItem* TMenuItem::Items(int Index) const {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  return FItems[static_cast<size_t>(Index)];
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

void TMenuItem::Insert(int Index, TMenuItem* Item) {
  if (!Item || Item == this) return;
  // The item is taken out before the index check, so the check uses the reduced count: with three
  // items, Insert(3, lastItem) on the same parent fails because Count is 2 by then.
  if (Item->FParent) Item->FParent->Remove(Item);
  if (Index < 0 || Index > Count()) ListIndexError(Index);
  FItems.insert(FItems.begin() + Index, Item);
  Item->FParent = this;
}

void TMenuItem::Remove(TMenuItem* Item) {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  if (it == FItems.end()) return;
  FItems.erase(it);
  Item->FParent = nullptr;
}

void TMenuItem::Delete(int Index) {
  TMenuItem* item = Items(Index);
  // Removed before freeing, so the item's destructor finds no parent to detach from.
  Remove(item);
  item->Free();
}

void TMenuItem::Clear() {
  while (!FItems.empty()) Delete(Count() - 1);
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* i = this;
  while (i->FParent) i = i->FParent;
  return i->FMenu;
}

void TMenuItem::Click() {
  if (OnClick) OnClick(this);
}

void TMenuItem::SetParentComponent(TComponent* Value) {
  if (auto* menu = dynamic_cast<TMenu*>(Value))
    menu->Items()->Add(this);
  else if (auto* item = dynamic_cast<TMenuItem*>(Value))
    item->Add(this);
}

TComponent* TMenuItem::GetParentComponent() const {
  // A menu's root item is reported as the menu itself, matching SetParentComponent's handling of
  // TMenu.
  if (FParent && FParent->FMenu) return FParent->FMenu;
  return FParent;
}

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(this)) { FItems->FMenu = this; }

TMenu::~TMenu() = default;

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TMenu::Notification(AComponent, Operation);
  // Forgets the popup component when it is removed, so PopupComponent does not keep pointing at
  // it.
  if (Operation == opRemove && AComponent == FPopupComponent) FPopupComponent = nullptr;
}

namespace {
void Build(QMenu& menu, TMenuItem* parent, std::map<QAction*, TMenuItem*>& actions) {
  for (int i = 0; i < parent->Count(); ++i) {
    TMenuItem* item = parent->Items(i);
    if (!item->Visible()) continue;
    if (item->IsLine()) {
      menu.addSeparator();
      continue;
    }
    // An item with children becomes a submenu; no action is mapped for it, so the Qt menu never
    // reports it as chosen.
    if (item->Count() > 0) {
      QMenu* sub = menu.addMenu(SjisToQString(item->Caption()));
      sub->setEnabled(item->Enabled());
      Build(*sub, item, actions);
      continue;
    }
    QAction* a = menu.addAction(SjisToQString(item->Caption()));
    a->setEnabled(item->Enabled());
    // Only checked items are made checkable, so unchecked items show no check box.
    if (item->Checked()) {
      a->setCheckable(true);
      a->setChecked(true);
    }
    actions[a] = item;
  }
}
}  // namespace

void TPopupMenu::Popup(int X, int Y) {
  forms_detail::DispatchScope scope;
  TMenuItem* chosen = nullptr;
  if (Hook()) {
    chosen = Hook()(this, X, Y);
  } else {
    QMenu menu;
    std::map<QAction*, TMenuItem*> actions;
    Build(menu, Items(), actions);
    // With nothing to show, returns without opening a menu or clicking anything.
    if (actions.empty() && menu.isEmpty()) return;
    QAction* a = menu.exec(QPoint(X, Y));
    if (a && actions.count(a)) chosen = actions[a];
  }
  // Checked again after the menu closes, because the item may have been freed or disabled while
  // the menu was open.
  if (chosen && TComponent::Exists(chosen) && chosen->Enabled()) chosen->Click();
}

#pragma once
// Menus: items with captions ("&" marks the accelerator, "-" a separator line), and the popup
// menu shown at a screen point.
#include <functional>
#include <vector>

#include "platform/forms/Components.h"
#include "platform/rtl/AnsiString.h"

class TMenu;

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  const AnsiString& Caption() const { return FCaption; }
  void SetCaption(const AnsiString& Value) { FCaption = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value) { FChecked = Value; }
  bool IsLine() const { return FCaption == "-"; }

  int Count() const { return static_cast<int>(FItems.size()); }
  // An index that holds no item raises the list-index error.
  TMenuItem* Items(int Index) const;
  void Add(TMenuItem* Item);
  void Insert(int Index, TMenuItem* Item);
  // Takes the item out (it is not freed).
  void Remove(TMenuItem* Item);
  // Takes the item out and frees it.
  void Delete(int Index);
  void Clear();
  int IndexOf(const TMenuItem* Item) const;
  TMenuItem* Parent() const { return FParent; }
  // The menu the item belongs to, or nullptr.
  TMenu* GetParentMenu() const;

  // Fires OnClick.
  virtual void Click();
  TNotifyEvent OnClick;

  void SetParentComponent(TComponent* Value) override;
  TComponent* GetParentComponent() const override;

 private:
  friend class TMenu;
  AnsiString FCaption;
  bool FVisible = true;
  bool FEnabled = true;
  bool FChecked = false;
  std::vector<TMenuItem*> FItems;
  TMenuItem* FParent = nullptr;
  TMenu* FMenu = nullptr;
};

class TMenu : public TComponent {
 public:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;
  // The root item; the menu's items are its children.
  TMenuItem* Items() const { return FItems; }

 private:
  TMenuItem* FItems;
};

class TPopupMenu : public TMenu {
 public:
  explicit TPopupMenu(TComponent* AOwner);

  bool AutoPopup() const { return FAutoPopup; }
  void SetAutoPopup(bool Value) { FAutoPopup = Value; }
  // The control whose right click opened the menu last.
  TComponent* PopupComponent() const { return FPopupComponent; }
  void SetPopupComponent(TComponent* Value) { FPopupComponent = Value; }

  // Shows the menu at a screen point and waits for the choice; the chosen item's Click runs
  // (inside the error guard) before Popup returns.
  virtual void Popup(int X, int Y);

  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  bool FAutoPopup = true;
  TComponent* FPopupComponent = nullptr;
};

// Tests answer popup menus: the hook receives each menu and returns the chosen item (or
// nullptr for none). Without a hook a real menu opens. Returns the previous hook.
using TPopupMenuHook = std::function<TMenuItem*(TPopupMenu* Menu, int X, int Y)>;
TPopupMenuHook SetPopupMenuHook(TPopupMenuHook Hook);

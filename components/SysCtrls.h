#pragma once
// TIconTray: one icon in the notification area for as long as the component lives, with Hint
// as its tool-tip (at most 63 bytes), mouse events and pop-up menus on a button's release.
// When the shell refuses the icon, EIconTrayError "Registration Error" is raised; the property
// written keeps its new value.
//
// The icon is added when the component has been loaded (and by any change of Icon, Hint or
// ShowHint made afterwards or while loading), changed at once by those, and removed when the
// component goes. The shell's mouse messages reach WndProc through a hidden window of the
// component's own.
#include <memory>

#include "platform/forms/Components.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Icons.h"
#include "platform/forms/Menus.h"
#include "platform/rtl/SysUtils.h"
#include "platform/shell/ShellApi.h"

KORINTA_EXCEPTION(EIconTrayError, Exception);

class TIconTray : public TComponent {
 public:
  explicit TIconTray(TComponent* AOwner);
  ~TIconTray() override;

  TIcon* Icon() const { return FIcon.get(); }
  // Copies Value (null: no picture) and updates the icon; an empty picture removes it.
  void SetIcon(const TIcon* Value);
  bool HideMainForm() const { return FHideMainForm; }
  void SetHideMainForm(bool Value) { FHideMainForm = Value; }
  const AnsiString& Hint() const { return FHint; }
  // A text other than Hint becomes Hint, cut to its first 63 bytes, and updates the icon.
  void SetHint(const AnsiString& Value);
  TPopupMenu* RBtnPopupMenu() const { return FRBtnPopupMenu; }
  void SetRBtnPopupMenu(TPopupMenu* Value);
  TPopupMenu* LBtnPopupMenu() const { return FLBtnPopupMenu; }
  void SetLBtnPopupMenu(TPopupMenu* Value);
  bool ShowHint() const { return FShowHint; }
  // Without ShowHint the icon's tip is empty.
  void SetShowHint(bool Value);

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;

  // The icon's identifier towards the shell: 1 for the first component of a run, then 2 …
  unsigned IconId() const { return FIconId; }
  // The hidden window that receives the shell's messages (null in a form designer).
  HWND TrayWindow() const { return FTrayWindow; }
  // True while the icon is in the notification area.
  bool Registered() const { return FRegistered; }

  // Adds, changes or (Show false, or no picture) removes the icon.
  void UpdateIcon(bool Show);
  // The hidden window's messages: WM_USER carries the mouse message in LParam.
  void WndProc(TMessage& Message);
  void Click();
  void DblClick();
  void MouseDown(TMouseButton Button, TShiftState Shift, const TPoint& P);
  void MouseUp(TMouseButton Button, TShiftState Shift, const TPoint& P);
  void MouseMove(TShiftState Shift, const TPoint& P);
  // Pops Menu up at the screen point, unless it is null or not AutoPopup.
  void PopupMenuAt(const TPoint& P, TPopupMenu* Menu);

  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  bool Designing() const { return ComponentState().Contains(csDesigning); }

  std::unique_ptr<TIcon> FIcon;
  unsigned FIconId = 0;
  bool FHideMainForm = false;
  AnsiString FHint;
  TPopupMenu* FRBtnPopupMenu = nullptr;
  TPopupMenu* FLBtnPopupMenu = nullptr;
  bool FShowHint = true;
  HWND FTrayWindow = nullptr;
  bool FRegistered = false;
  NOTIFYICONDATA FNotifyData;
};

// Makes TIconTray creatable from stored descriptions (once at program start). The stored icon
// is an asset file: Icon.FileName = 'tray.ico'.
void RegisterIconTrayClass();

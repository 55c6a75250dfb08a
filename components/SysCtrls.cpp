/*
 * Keeps one icon in the shell's notification area for each TIconTray and turns the shell's
 * callbacks into the component's events. The constructor gives each component a fresh identifier,
 * an empty icon and, outside a designer, a hidden window whose messages go to WndProc. Every
 * property change that touches the icon goes through UpdateIcon, which fills FNotifyData and adds,
 * modifies or deletes the icon; FRegistered records which of these the shell last accepted.
 * WndProc reads the mouse message carried in LParam and calls the matching event methods and
 * pop-up menus. Notification clears menu pointers when a menu is destroyed.
 */
#include "components/SysCtrls.h"

#include <algorithm>
#include <cstring>

#include "platform/forms/Forms.h"
#include "platform/forms/Streaming.h"

namespace {

// Identifiers of the run's icons; never reused.
unsigned IconCounter = 0;

constexpr DWORD kNotifyDataSize = 88;
constexpr size_t kTipBytes = 63;

}  // namespace

TIconTray::TIconTray(TComponent* AOwner) : TComponent(AOwner) {
  // A component placed on a form in a designer is in the designer too.
  if (AOwner && AOwner->ComponentState().Contains(csDesigning)) SetDesigning(true, false);
  // Pre-increment, so the first component gets 1 and no component gets 0.
  FIconId = ++IconCounter;
  FShowHint = true;
  FIcon = std::make_unique<TIcon>();
  // A designer instance gets no hidden window; UpdateIcon returns at once there, so the null
  // window is never passed to the shell.
  if (!Designing()) FTrayWindow = AllocateHWnd([this](TMessage& Message) { WndProc(Message); });
}

TIconTray::~TIconTray() {
  // The icon is deleted only if it is registered. A failure is swallowed so that the destructor
  // does not throw.
  try {
    UpdateIcon(false);
  } catch (const EIconTrayError&) {
    // The shell kept the icon; it goes with the hidden window below.
  }
  // The window is freed after the removal attempt, because the shell's icon refers to it.
  if (FTrayWindow) DeallocateHWnd(FTrayWindow);
  FTrayWindow = nullptr;
}

void TIconTray::SetIcon(const TIcon* Value) {
  if (Value)
    FIcon->Assign(*Value);
  else
    FIcon->Clear();
  UpdateIcon(true);
}

void TIconTray::SetHint(const AnsiString& Value) {
  // The comparison is with the uncut text. Example: assigning the same 70-byte text twice compares
  // it with the stored 63 bytes, so it is cut again and the icon is updated again.
  if (Value == FHint) return;
  FHint = Value.substr(0, kTipBytes);
  UpdateIcon(true);
}

void TIconTray::SetRBtnPopupMenu(TPopupMenu* Value) {
  FRBtnPopupMenu = Value;
  // Asks to be notified when the menu is destroyed, so Notification can clear the pointer.
  if (Value) Value->FreeNotification(this);
}

void TIconTray::SetLBtnPopupMenu(TPopupMenu* Value) {
  FLBtnPopupMenu = Value;
  if (Value) Value->FreeNotification(this);
}

void TIconTray::SetShowHint(bool Value) {
  if (Value == FShowHint) return;
  FShowHint = Value;
  UpdateIcon(true);
}

void TIconTray::UpdateIcon(bool Show) {
  if (Designing()) return;
  // An empty picture takes the delete path, or does nothing if no icon is registered.
  if (Show && FIcon->Empty()) Show = false;
  // Starts true so that hiding an icon that is not registered does not raise an error.
  BOOL ok = TRUE;
  if (Show) {
    FNotifyData.cbSize = kNotifyDataSize;
    FNotifyData.hWnd = FTrayWindow;
    FNotifyData.uID = FIconId;
    FNotifyData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    FNotifyData.uCallbackMessage = WM_USER;
    FNotifyData.hIcon = FIcon.get();
    std::memset(FNotifyData.szTip, 0, sizeof FNotifyData.szTip);
    if (FShowHint) std::memcpy(FNotifyData.szTip, FHint.data(), std::min(FHint.size(), kTipBytes));
    // The first successful call adds the icon; later calls modify it.
    ok = Shell_NotifyIcon(FRegistered ? NIM_MODIFY : NIM_ADD, &FNotifyData);
  } else if (FRegistered) {
    ok = Shell_NotifyIcon(NIM_DELETE, &FNotifyData);
  }
  // The exception is raised before FRegistered changes. Example: a failed NIM_MODIFY leaves
  // FRegistered true.
  if (!ok) throw EIconTrayError("Registration Error");
  FRegistered = Show;
}

void TIconTray::WndProc(TMessage& Message) {
  if (Message.Msg != WM_USER) {
    Message.Result = 0;  // nothing else is asked of the hidden window
    return;
  }
  TPoint p;
  GetCursorPos(&p);
  TShiftState shift;
  // A negative key state means the key or button is down at the time the message is handled.
  if (GetKeyState(VK_SHIFT) < 0) shift << ssShift;
  if (GetKeyState(VK_CONTROL) < 0) shift << ssCtrl;
  if (GetKeyState(VK_MENU) < 0) shift << ssAlt;
  if (GetKeyState(VK_LBUTTON) < 0) shift << ssLeft;
  if (GetKeyState(VK_RBUTTON) < 0) shift << ssRight;
  if (GetKeyState(VK_MBUTTON) < 0) shift << ssMiddle;
  TShiftState dbl = shift;
  dbl << ssDouble;
  switch (static_cast<UINT>(Message.LParam)) {
    case WM_MOUSEMOVE: MouseMove(shift, p); break;
    case WM_LBUTTONDOWN: MouseDown(mbLeft, shift, p); break;
    // A left release fires Click, then MouseUp, then shows LBtnPopupMenu.
    case WM_LBUTTONUP:
      Click();
      MouseUp(mbLeft, shift, p);
      PopupMenuAt(p, FLBtnPopupMenu);
      break;
    case WM_LBUTTONDBLCLK:
      DblClick();
      MouseDown(mbLeft, dbl, p);
      break;
    case WM_RBUTTONDOWN: MouseDown(mbRight, shift, p); break;
    case WM_RBUTTONUP:
      MouseUp(mbRight, shift, p);
      PopupMenuAt(p, FRBtnPopupMenu);
      break;
    case WM_RBUTTONDBLCLK: MouseDown(mbRight, dbl, p); break;
    case WM_MBUTTONDOWN: MouseDown(mbMiddle, shift, p); break;
    case WM_MBUTTONUP: MouseUp(mbMiddle, shift, p); break;
    case WM_MBUTTONDBLCLK: MouseDown(mbMiddle, dbl, p); break;
    default: break;
  }
}

void TIconTray::Click() {
  if (OnClick) OnClick(this);
}

void TIconTray::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TIconTray::MouseDown(TMouseButton Button, TShiftState Shift, const TPoint& P) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, P.X, P.Y);
}

void TIconTray::MouseUp(TMouseButton Button, TShiftState Shift, const TPoint& P) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, P.X, P.Y);
}

void TIconTray::MouseMove(TShiftState Shift, const TPoint& P) {
  if (OnMouseMove) OnMouseMove(this, Shift, P.X, P.Y);
}

void TIconTray::PopupMenuAt(const TPoint& P, TPopupMenu* Menu) {
  if (Designing() || !Menu || !Menu->AutoPopup()) return;
  // The owner form's capture and modes are cancelled before the menu takes the mouse.
  if (auto* form = dynamic_cast<TCustomForm*>(Owner())) form->SendCancelMode(nullptr);
  Menu->Popup(P.X, P.Y);
}

void TIconTray::Loaded() {
  TComponent::Loaded();
  if (Designing()) return;
  // The main form then never shows at start; there is no separate application window to hide.
  if (FHideMainForm && Application) Application->SetShowMainForm(false);
  UpdateIcon(true);
}

void TIconTray::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Both pointers are checked, because one menu can serve both buttons.
  if (AComponent == FRBtnPopupMenu) FRBtnPopupMenu = nullptr;
  if (AComponent == FLBtnPopupMenu) FLBtnPopupMenu = nullptr;
}

void RegisterIconTrayClass() {
  RegisterClass<TIconTray, TComponent>("TIconTray")
      .Object("Icon", &TIconTray::Icon)
      .Property("HideMainForm", &TIconTray::SetHideMainForm)
      .Property("Hint", &TIconTray::SetHint)
      .Property("RBtnPopupMenu", &TIconTray::SetRBtnPopupMenu)
      .Property("LBtnPopupMenu", &TIconTray::SetLBtnPopupMenu)
      .Property("ShowHint", &TIconTray::SetShowHint)
      .Property("OnClick", &TIconTray::OnClick)
      .Property("OnDblClick", &TIconTray::OnDblClick)
      .Property("OnMouseDown", &TIconTray::OnMouseDown)
      .Property("OnMouseMove", &TIconTray::OnMouseMove)
      .Property("OnMouseUp", &TIconTray::OnMouseUp);
}

/*
 * Implements the core TControl behaviour: geometry and coordinate mapping, the parent link,
 * inherited colour, font and hint settings, and synchronous message routing. Property setters
 * change a field and then raise a CM_* notification through Perform, which runs WndProc and
 * Dispatch in the same call so handlers such as Invalidate react at once. Mouse messages pass
 * through WndProc, which may rewrite double-clicks or start an automatic drag, before Dispatch
 * turns them into Click, MouseDown, MouseUp and context-menu calls. Mouse capture is one file-wide
 * pointer shared by every control.
 */
#include <algorithm>

#include "platform/forms/Backend.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Menus.h"
#include "platform/rtl/SysUtils.h"

using namespace forms_detail;

namespace {
// The one control holding mouse capture, or null; cleared when the holder is destroyed and when
// any other control receives a press.
TControl* g_capture = nullptr;
}  // namespace

// ---------------------------------------------------------------------------------------------
// TControl.

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {
  FFont->OnChange = [this](TObject*) { FontObjectChanged(); };
}

// Every global reference to this control is dropped before it leaves its parent, and the font
// callback is unhooked so later font changes cannot reach a destroyed control.
TControl::~TControl() {
  if (g_capture == this) g_capture = nullptr;
  DragControlGone(this);
  if (FParent) FParent->RemoveControl(this);
  FFont->OnChange = nullptr;
}

// Runs before destruction starts, so a drag involving this control ends as cancelled while the
// object is still whole.
void TControl::BeforeDestruction() {
  if (g_capture == this) g_capture = nullptr;
  EndDrag(false);
  DragControlGone(this);
  TComponent::BeforeDestruction();
}

// Leaves the old parent before joining the new one; passing the current parent does nothing, null
// only detaches, and making a control its own parent throws EInvalidOperation.
void TControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  if (AParent == this) throw EInvalidOperation("コントロールを自分自身の親にはできません"_sj);
  if (FParent) FParent->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
}

void TControl::SetParentComponent(TComponent* Value) {
  // Only windowed controls can be parents; any other component is ignored.
  if (auto* w = dynamic_cast<TWinControl*>(Value)) SetParent(w);
}

TComponent* TControl::GetParentComponent() const { return FParent; }

void TControl::UpdateBoundsFields(int ALeft, int ATop, int AWidth, int AHeight) {
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
}

// Negative sizes are clamped before the no-change check, so SetBounds(0,0,-5,10) on a control
// already at (0,0,0,10) does nothing. The old area is invalidated before the fields change and the
// new one after, so both repaint; Resize fires only on a size change and not while loading.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (AWidth < 0) AWidth = 0;
  if (AHeight < 0) AHeight = 0;
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  Invalidate();
  bool resized = AWidth != FWidth || AHeight != FHeight;
  UpdateBoundsFields(ALeft, ATop, AWidth, AHeight);
  Invalidate();
  RequestAlign();
  if (resized && !ComponentState().Contains(csLoading)) Resize();
}

TRect TControl::ClientRect() const {
  // Client size comes from ClientSizeFor, with negative results clamped to zero.
  TPoint s = ClientSizeFor(FWidth, FHeight);
  return Rect(0, 0, std::max(0, s.X), std::max(0, s.Y));
}

void TControl::SetClientWidth(int Value) {
  // Keeps the border fixed: with Width 100 and ClientWidth 96, SetClientWidth(200) asks for Width
  // 204.
  SetBounds(FLeft, FTop, FWidth - ClientWidth() + Value, FHeight);
}

void TControl::SetClientHeight(int Value) {
  SetBounds(FLeft, FTop, FWidth, FHeight - ClientHeight() + Value);
}

TPoint TControl::ClientOrigin() const {
  // Adds Left/Top to whatever the parent reports as its client origin; a control with no parent
  // uses its own Left/Top. A root at (10,20) with a child at (5,5) gives (15,25).
  if (!FParent) return {FLeft, FTop};
  TPoint p = FParent->ClientOrigin();
  return {p.X + FLeft, p.Y + FTop};
}

TPoint TControl::ClientToScreen(const TPoint& Point) const {
  TPoint o = ClientOrigin();
  return {Point.X + o.X, Point.Y + o.Y};
}

TPoint TControl::ScreenToClient(const TPoint& Point) const {
  TPoint o = ClientOrigin();
  return {Point.X - o.X, Point.Y - o.Y};
}

void TControl::SetAlign(TAlign Value) {
  if (Value == FAlign) return;
  FAlign = Value;
  if (FParent) FParent->AlignControl(this);
}

void TControl::RequestAlign() {
  // Only aligned controls ask the parent to realign after a bounds change.
  if (FParent && FAlign != alNone) FParent->AlignControl(this);
}

void TControl::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  // WParam carries the new state, 1 for shown and 0 for hidden.
  Perform(CM_VISIBLECHANGED, Value ? 1 : 0, 0);
  // A hidden control must not stay the parent's alignment anchor; the realign then runs with no
  // anchor.
  if (FParent && !Value && FParent->FAlignControl == this) FParent->FAlignControl = nullptr;
  if (FParent && FAlign != alNone) FParent->AlignControl(Value ? this : nullptr);
}

// True only when this control and every parent up the chain are visible; a control with no parent
// never counts as showing.
bool TControl::Showing() const { return FVisible && FParent && FParent->Showing(); }

void TControl::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor Value) {
  // While the colour is inherited, even the same value goes through, ending inheritance and
  // raising CM_COLORCHANGED.
  if (Value == FColor && !FParentColor) return;
  FColor = Value;
  FParentColor = false;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool Value) {
  if (Value == FParentColor) return;
  FParentColor = Value;
  // Turning inheritance on copies the parent's colour at once; turning it off keeps the current
  // colour.
  if (Value) ParentColorChanged();
}

void TControl::ParentColorChanged() {
  if (!FParentColor || !FParent) return;
  if (FColor != FParent->FColor) {
    FColor = FParent->FColor;
    Perform(CM_COLORCHANGED, 0, 0);
  }
  FParentColor = true;
}

void TControl::SetFont(const TFont* Value) {
  // The font is copied with Assign, not shared, and null is ignored; the copy fires OnChange,
  // which ends font inheritance.
  if (Value) FFont->Assign(*Value);
}

void TControl::FontObjectChanged() {
  // Font edits from outside end inheritance; ParentFontChanged sets FFontChanging so its own copy
  // keeps it.
  if (!FFontChanging) FParentFont = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool Value) {
  if (Value == FParentFont) return;
  FParentFont = Value;
  if (Value) ParentFontChanged();
}

void TControl::ParentFontChanged() {
  if (!FParentFont || !FParent) return;
  FFontChanging = true;
  FFont->Assign(*FParent->FFont);
  FFontChanging = false;
  FParentFont = true;
}

void TControl::SetText(const AnsiString& Value) {
  if (Value == FText) return;
  FText = Value;
  Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetHint(const AnsiString& Value) {
  FHint = Value;
  UpdateHint();
}

void TControl::SetShowHint(bool Value) {
  // Setting ShowHint directly stops inheriting it.
  FShowHint = Value;
  FParentShowHint = false;
  UpdateHint();
  ParentShowHintChanged();
}

void TControl::SetParentShowHint(bool Value) {
  FParentShowHint = Value;
  UpdateHint();
  ParentShowHintChanged();
}

bool TControl::HintShowing() const {
  // Climbs past every control that inherits ShowHint and uses the first with its own setting; with
  // no Application object hints count as enabled.
  const TControl* c = this;
  while (c->FParentShowHint && c->FParent) c = c->FParent;
  return c->FShowHint && (!Application || Application->ShowHint());
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
  if (FPopupMenu == Value) return;
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = Value;
  // Free notification makes Notification clear FPopupMenu when the menu is destroyed; the old menu
  // is unregistered first.
  if (Value) Value->FreeNotification(this);
}

void TControl::SetCursor(TCursor Value) { FCursor = Value; }

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

void TControl::Loaded() {
  // Inherited font and colour are copied from the parent once loading ends.
  TComponent::Loaded();
  if (FParentFont) ParentFontChanged();
  if (FParentColor) ParentColorChanged();
}

void TControl::Update() {
  if (FParent) FParent->Update();
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  // Runs the message synchronously through WndProc and returns the Result it leaves.
  TMessage m;
  m.Msg = Msg;
  m.WParam = WParam;
  m.LParam = LParam;
  WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& Message) {
  // Without csDoubleClicks a double-click becomes the plain press of the same button; each
  // double-click message lies the same distance after its button-down, so WM_RBUTTONDBLCLK turns
  // into WM_RBUTTONDOWN.
  if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST) {
    if (!FControlStyle.Contains(csDoubleClicks)) {
      switch (Message.Msg) {
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK: Message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN; break;
      }
    }
    // Under automatic drag mode a left press starts a drag and is not dispatched, so no MouseDown
    // or click follows; designing is excluded.
    if ((Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) && FDragMode == dmAutomatic &&
        !ComponentState().Contains(csDesigning)) {
      BeginDrag(false);
      return;
    }
  }
  Dispatch(Message);
}

void TControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN: WMMouseDown(Message, mbLeft, false); return;
    case WM_RBUTTONDOWN: WMMouseDown(Message, mbRight, false); return;
    case WM_MBUTTONDOWN: WMMouseDown(Message, mbMiddle, false); return;
    case WM_LBUTTONDBLCLK: WMMouseDown(Message, mbLeft, true); return;
    case WM_RBUTTONDBLCLK: WMMouseDown(Message, mbRight, true); return;
    case WM_MBUTTONDBLCLK: WMMouseDown(Message, mbMiddle, true); return;
    case WM_LBUTTONUP: WMMouseUp(Message, mbLeft); return;
    case WM_RBUTTONUP: WMMouseUp(Message, mbRight); return;
    case WM_MBUTTONUP: WMMouseUp(Message, mbMiddle); return;
    case WM_MOUSEMOVE: WMMouseMove(Message); return;
    case WM_CONTEXTMENU: WMContextMenu(Message); return;
    case CM_FONTCHANGED: CMFontChanged(Message); return;
    case CM_COLORCHANGED: CMColorChanged(Message); return;
    case CM_TEXTCHANGED: CMTextChanged(Message); return;
    case CM_ENABLEDCHANGED: CMEnabledChanged(Message); return;
    case CM_VISIBLECHANGED: CMVisibleChanged(Message); return;
    default: DefaultHandler(Message);
  }
}

namespace {
// MK_* flags carry Shift, Ctrl and the buttons only; Alt is read from GetKeyState, where a
// negative value means pressed.
TShiftState KeysToShiftState(WPARAM Keys) {
  TShiftState s;
  if (Keys & MK_SHIFT) s << ssShift;
  if (Keys & MK_CONTROL) s << ssCtrl;
  if (Keys & MK_LBUTTON) s << ssLeft;
  if (Keys & MK_RBUTTON) s << ssRight;
  if (Keys & MK_MBUTTON) s << ssMiddle;
  if (GetKeyState(VK_MENU) < 0) s << ssAlt;
  return s;
}
}  // namespace

void TControl::WMMouseDown(TMessage& Message, TMouseButton Button, bool Double) {
  // A press on another control takes capture away from its holder.
  if (g_capture && g_capture != this) g_capture = nullptr;
  DefaultHandler(Message);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  if (Button == mbLeft && FControlStyle.Contains(csClickEvents)) {
    // A single left press arms csClicked so the matching release can fire Click; a double-click
    // disarms it so the second release does not.
    if (Double)
      FControlState >> csClicked;
    else
      FControlState << csClicked;
  }
  if (Double && Button == mbLeft && FControlStyle.Contains(csClickEvents)) DblClick();
  // OnDblClick may free the control, so nothing touches it afterwards unless it still exists.
  if (!TComponent::Exists(this)) return;
  TShiftState shift = KeysToShiftState(Message.WParam);
  if (Double) shift << ssDouble;
  MouseDown(Button, shift, GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
}

void TControl::WMMouseUp(TMessage& Message, TMouseButton Button) {
  DefaultHandler(Message);
  int x = GET_X_LPARAM(Message.LParam), y = GET_Y_LPARAM(Message.LParam);
  // Capture ends only when the release leaves no button held.
  if (FControlStyle.Contains(csCaptureMouse) && !(Message.WParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)))
    SetMouseCapture(false);
  if (Button == mbLeft && FControlState.Contains(csClicked)) {
    FControlState >> csClicked;
    // Click fires only for a release inside the client area.
    if (ClientRect().Contains(Point(x, y))) Click();
    if (!TComponent::Exists(this)) return;
  }
  MouseUp(Button, KeysToShiftState(Message.WParam), x, y);
  if (!TComponent::Exists(this)) return;
  // With an auto-popup menu, a right release is re-sent as WM_CONTEXTMENU in screen coordinates.
  if (Button == mbRight && FPopupMenu && FPopupMenu->AutoPopup()) {
    TPoint s = ClientToScreen(Point(x, y));
    Perform(WM_CONTEXTMENU, 0, MAKELPARAM(s.X, s.Y));
  }
}

void TControl::WMMouseMove(TMessage& Message) {
  DefaultHandler(Message);
  MouseMove(KeysToShiftState(Message.WParam), GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
}

void TControl::WMContextMenu(TMessage& Message) {
  // Result 1 marks the menu as shown; otherwise the message goes to DefaultHandler.
  if (FPopupMenu && FPopupMenu->AutoPopup()) {
    FPopupMenu->SetPopupComponent(this);
    FPopupMenu->Popup(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
    Message.Result = 1;
    return;
  }
  DefaultHandler(Message);
}

void TControl::CMFontChanged(TMessage&) { Invalidate(); }

void TControl::CMColorChanged(TMessage&) { Invalidate(); }

void TControl::CMTextChanged(TMessage&) { Invalidate(); }

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

bool TControl::MouseCapture() const { return g_capture == this; }

void TControl::SetMouseCapture(bool Value) {
  // Capturing replaces any holder; releasing clears capture only if this control holds it.
  if (Value)
    g_capture = this;
  else if (g_capture == this)
    g_capture = nullptr;
}

TControl* GetCaptureControl() { return g_capture; }

TCustomForm* GetParentForm(const TControl* Control) {
  const TControl* c = Control;
  while (c && c->Parent()) c = c->Parent();
  return const_cast<TCustomForm*>(dynamic_cast<const TCustomForm*>(c));
}

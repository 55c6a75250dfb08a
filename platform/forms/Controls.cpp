/*
 * Binds the TControl model to Qt widgets and emulates the Win32 calls the forms code expects.
 * File-wide state, namely mouse capture, the running drag, dispatch depth and the input recorded
 * for the current event, is shared by every control and read by helpers such as GetCursorPos,
 * GetKeyState and KeysToShiftState. A drag passes from BeginDrag through DragMouseEvent and DragTo
 * to DragDone, which raises the target's DragDrop and the source's DoEndDrag. SendMessage and
 * PostMessage route messages to controls or to hidden handler widgets made by AllocateHWnd, with
 * posted ones delivered later from the Qt event loop.
 */
#include "platform/forms/Controls.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "platform/forms/Forms.h"
#include "platform/forms/Menus.h"
#include "platform/forms/QtBridge.h"
#include "platform/rtl/Guard.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

namespace {
// The control holding mouse capture, or null; set by SetMouseCapture and BeginDrag, cleared by
// ReleaseCapture, DragDone and destruction.
TControl* g_capture = nullptr;

// State of the single drag that can run at a time; a null source means no drag. Until started is
// set the press is only a candidate, which begins once the cursor moves threshold pixels from
// start.
struct DragState {
  TControl* source = nullptr;
  bool started = false;
  TPoint start;
  int threshold = 5;
  // Control last sent DragOver, with targetPos in its client coordinates and accepted holding its
  // answer.
  TControl* target = nullptr;
  TPoint targetPos;
  bool accepted = false;
  // True while an override cursor pushed by SetDragCursor is outstanding, so DragDone pops it
  // exactly once.
  bool cursorSet = false;
} g_drag;

// Nesting depth of DispatchScope; while above zero, input and cursor queries use the values
// recorded for the event being handled.
int g_dispatchDepth = 0;
Qt::KeyboardModifiers g_modifiers;
Qt::MouseButtons g_buttons;
bool g_haveInput = false;

// Handler for each widget made by AllocateHWnd, consulted by SendMessage before any control
// lookup; created on first use.
QHash<QWidget*, std::function<void(TMessage&)>>& HiddenWindows() {
  static QHash<QWidget*, std::function<void(TMessage&)>> map;
  return map;
}

// Deletes a window region when the window goes.
class RegionOwner : public QObject {
 public:
  // The fixed object name lets DropWindowRegion find this owner among the window's children; as a
  // child it is destroyed with the window, and its destructor frees the region.
  RegionOwner(QObject* parent, HRGN region) : QObject(parent), region_(region) { setObjectName(Name()); }
  ~RegionOwner() override { DeleteObject(region_); }
  static QString Name() { return QStringLiteral("korinta-window-region"); }

 private:
  HRGN region_;
};

// Deletes the region a window holds, if any.
void DropWindowRegion(QWidget* Window) {
  // Deleting the owner frees the region; with none present findChild gives null and the delete
  // does nothing.
  delete Window->findChild<QObject*>(RegionOwner::Name(), Qt::FindDirectChildrenOnly);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Bridge utilities.

namespace forms_detail {
// Each scope raises the depth for its lifetime, so nested scopes unwind back to the outer level.
DispatchScope::DispatchScope() { ++g_dispatchDepth; }
DispatchScope::~DispatchScope() { --g_dispatchDepth; }
bool Dispatching() { return g_dispatchDepth > 0; }

void Guarded(const std::function<void()>& Work) {
  // Work runs inside a dispatch scope, through RunGuarded.
  DispatchScope scope;
  RunGuarded(Work);
}

void DisposeWidget(QWidget* Widget) {
  if (!Widget) return;
  DropWindowRegion(Widget);
  Widget->hide();
  // During dispatch the widget may still be on the call stack, so deletion is left to the event
  // loop; otherwise it is deleted at once. Its region is freed and it is hidden first in both
  // cases.
  if (Dispatching())
    Widget->deleteLater();
  else
    delete Widget;
}

AnsiString MessageOf(const std::exception& E) {
  // The library's Exception type supplies its own message; other exceptions have what() read as
  // UTF-8 and converted with QStringToSjisLossy.
  const auto* ex = dynamic_cast<const Exception*>(&E);
  return ex ? ex->Message() : QStringToSjisLossy(QString::fromUtf8(E.what()));
}

AnsiString ProgramTitle() {
  AnsiString name = ExtractFileName(ProgramFileName());
  size_t dot = name.rfind('.');
  // Drops the extension from the program file name, so "tool.exe" gives "tool"; a name with no
  // dot, or whose last dot is its first character such as ".rc", is kept whole.
  return dot == AnsiString::npos || dot == 0 ? name : name.substr(0, dot);
}

QWidget* ActiveFormWindow() {
  // Null when there is no Screen, no active form, or the active form is not showing.
  TCustomForm* form = Screen ? Screen->ActiveForm() : nullptr;
  return form && form->Showing() ? form->Handle() : nullptr;
}

void SetBaseColor(QWidget* Widget, TColor Color) {
  if (!Widget) return;
  QPalette pal = Widget->palette();
  // Only the Active and Inactive groups get the new base colour; the Disabled group keeps its own.
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) pal.setColor(g, QPalette::Base, ColorToQColor(Color));
  Widget->setPalette(pal);
}

void SetCurrentInput(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons) {
  g_modifiers = Modifiers;
  g_buttons = Buttons;
  g_haveInput = true;
}
// Recorded input is used only during dispatch and after SetCurrentInput has run at least once;
// otherwise the live state is queried from Qt.
Qt::KeyboardModifiers CurrentModifiers() {
  return g_haveInput && Dispatching() ? g_modifiers : QGuiApplication::queryKeyboardModifiers();
}
Qt::MouseButtons CurrentButtons() {
  return g_haveInput && Dispatching() ? g_buttons : QGuiApplication::mouseButtons();
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers m, Qt::MouseButtons b) {
  TShiftState s;
  if (m & Qt::ShiftModifier) s << ssShift;
  if (m & Qt::ControlModifier) s << ssCtrl;
  if (m & Qt::AltModifier) s << ssAlt;
  if (b & Qt::LeftButton) s << ssLeft;
  if (b & Qt::RightButton) s << ssRight;
  if (b & Qt::MiddleButton) s << ssMiddle;
  return s;
}

// Keys without a mapping give 0.
WORD VirtualKeyOf(int k, Qt::KeyboardModifiers m) {
  // Qt's codes for A to Z and 0 to 9 equal the matching ASCII characters, which is the value
  // returned.
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<WORD>(k);
  if (k >= Qt::Key_0 && k <= Qt::Key_9) {
    // Keypad digits become numpad keys: Key_7 with KeypadModifier gives VK_NUMPAD0 + 7.
    if (m & Qt::KeypadModifier) return static_cast<WORD>(VK_NUMPAD0 + (k - Qt::Key_0));
    return static_cast<WORD>(k);
  }
  // Function keys keep their offset: Key_F5 gives VK_F1 + 4.
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return static_cast<WORD>(VK_F1 + (k - Qt::Key_F1));
  switch (k) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    // Operator keys map to the numpad operator when KeypadModifier is set, otherwise to a
    // main-keyboard code.
    case Qt::Key_Asterisk: return (m & Qt::KeypadModifier) ? VK_MULTIPLY : 0xBA;
    case Qt::Key_Plus: return (m & Qt::KeypadModifier) ? VK_ADD : 0xBB;
    case Qt::Key_Minus: return (m & Qt::KeypadModifier) ? VK_SUBTRACT : 0xBD;
    case Qt::Key_Period: return (m & Qt::KeypadModifier) ? VK_DECIMAL : 0xBE;
    case Qt::Key_Slash: return (m & Qt::KeypadModifier) ? VK_DIVIDE : 0xBF;
    case Qt::Key_Semicolon: return 0xBB;
    case Qt::Key_Colon: return 0xBA;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 0xBC;
    case Qt::Key_Greater: return 0xBE;
    case Qt::Key_Question: return 0xBF;
    case Qt::Key_At:
    case Qt::Key_QuoteLeft: return 0xC0;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 0xDB;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
    case Qt::Key_yen: return 0xDC;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 0xDD;
    case Qt::Key_AsciiCircum:
    case Qt::Key_Apostrophe: return 0xDE;
    // Shifted digit symbols report the digit key they share, so Key_Exclam gives '1'.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_QuoteDbl: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_Ampersand: return '6';
    case Qt::Key_ParenLeft: return '8';
    case Qt::Key_ParenRight: return '9';
    case Qt::Key_Equal:
    case Qt::Key_AsciiTilde: return 0xBD;
    case Qt::Key_Underscore: return 0xE2;
    default: return 0;
  }
}

// Any cursor without a case becomes Qt::ArrowCursor; crNo and crNoDrop share the forbidden shape.
Qt::CursorShape CursorShapeOf(TCursor c) {
  switch (c) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crDrag: return Qt::DragMoveCursor;
    case crNoDrop:
    case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
  }
}
}  // namespace forms_detail

using namespace forms_detail;

// ---------------------------------------------------------------------------------------------
// TControl.

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {
  FFont->OnChange = [this](TObject*) { FontObjectChanged(); };
}

// Every global reference is dropped first: a drag sourced here is reset without raising events,
// and a drag over this control loses its target.
TControl::~TControl() {
  if (g_capture == this) g_capture = nullptr;
  if (g_drag.source == this) g_drag = DragState();
  if (g_drag.target == this) g_drag.target = nullptr;
  if (FParent) FParent->RemoveControl(this);
  FFont->OnChange = nullptr;
}

// A drag sourced here is cancelled through EndDrag while the control is still whole, so the
// source's DoEndDrag can run.
void TControl::BeforeDestruction() {
  if (g_capture == this) g_capture = nullptr;
  if (g_drag.source == this) EndDrag(false);
  if (g_drag.target == this) g_drag.target = nullptr;
  TComponent::BeforeDestruction();
}

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  if (AParent == this) throw EInvalidOperation("コントロールを自分自身の親にはできません"_sj);
  if (FParent) FParent->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
}

void TControl::SetParentComponent(TComponent* Value) {
  if (auto* w = dynamic_cast<TWinControl*>(Value)) SetParent(w);
}

TComponent* TControl::GetParentComponent() const { return FParent; }

void TControl::UpdateBoundsFields(int ALeft, int ATop, int AWidth, int AHeight) {
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
}

// Negative sizes clamp to zero before the no-change check. The old area is invalidated before the
// fields change and the new one after, so both repaint; Resize fires only on a size change and not
// while loading.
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
  TPoint s = ClientSizeFor(FWidth, FHeight);
  return Rect(0, 0, std::max(0, s.X), std::max(0, s.Y));
}

// Keeps the border fixed: with Width 100 and ClientWidth 96, SetClientWidth(200) asks for Width
// 204.
void TControl::SetClientWidth(int Value) {
  SetBounds(FLeft, FTop, FWidth - ClientWidth() + Value, FHeight);
}

void TControl::SetClientHeight(int Value) {
  SetBounds(FLeft, FTop, FWidth, FHeight - ClientHeight() + Value);
}

// Adds Left/Top to the parent's client origin; a parentless control uses its own Left/Top, so a
// root at (10,20) with a child at (5,5) gives (15,25).
TPoint TControl::ClientOrigin() const {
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
  if (FParent && FAlign != alNone) FParent->AlignControl(this);
}

void TControl::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  Perform(CM_VISIBLECHANGED, Value ? 1 : 0, 0);
  // A hidden control stops being the parent's alignment anchor, and the realign then runs without
  // one.
  if (FParent && !Value && FParent->FAlignControl == this) FParent->FAlignControl = nullptr;
  if (FParent && FAlign != alNone) FParent->AlignControl(Value ? this : nullptr);
}

bool TControl::Showing() const { return FVisible && FParent && FParent->Showing(); }

void TControl::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor Value) {
  // While inheriting, even the same colour goes through, ending inheritance and raising
  // CM_COLORCHANGED.
  if (Value == FColor && !FParentColor) return;
  FColor = Value;
  FParentColor = false;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool Value) {
  if (Value == FParentColor) return;
  FParentColor = Value;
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
  if (Value) FFont->Assign(*Value);
}

// Font edits from outside end inheritance; ParentFontChanged sets FFontChanging so its own copy
// keeps it.
void TControl::FontObjectChanged() {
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
  // Climbs past controls inheriting ShowHint and uses the first with its own setting; with no
  // Application, hints count as enabled.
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
  TComponent::Loaded();
  if (FParentFont) ParentFontChanged();
  if (FParentColor) ParentColorChanged();
}

void TControl::Invalidate() {
  // The area is queued for update on the parent's widget, shifted by the parent's frame: Left 10
  // with a frame of 2 updates from x 12. Nothing happens without a parent widget or while hidden.
  if (!FParent || !FParent->FHandle || !FVisible) return;
  int fw = FParent->FrameWidthNow();
  FParent->FHandle->update(FLeft + fw, FTop + fw, FWidth, FHeight);
}

void TControl::Update() {
  if (FParent) FParent->Update();
}

void TControl::Repaint() {
  if (!FParent || !FParent->FHandle || !FVisible) return;
  int fw = FParent->FrameWidthNow();
  // Inside the parent's own paint an immediate repaint would re-enter painting, so an update is
  // queued instead.
  if (FParent->FInPaint)
    FParent->FHandle->update(FLeft + fw, FTop + fw, FWidth, FHeight);
  else
    FParent->FHandle->repaint(FLeft + fw, FTop + fw, FWidth, FHeight);
}

void TControl::BringToFront() {
  if (!FParent) return;
  // FControls is the parent's stacking list, with the back of it frontmost; a windowed control
  // also raises its native widget.
  auto& v = FParent->FControls;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  v.push_back(this);
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->FHandle) w->FHandle->raise();
  Invalidate();
}

void TControl::SendToBack() {
  if (!FParent) return;
  auto& v = FParent->FControls;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  v.insert(v.begin(), this);
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->FHandle) w->FHandle->lower();
  Invalidate();
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage m;
  m.Msg = Msg;
  m.WParam = WParam;
  m.LParam = LParam;
  WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& Message) {
  // Without csDoubleClicks a double-click becomes the plain press of the same button, since each
  // double-click message lies the same distance after its button-down: WM_RBUTTONDBLCLK turns into
  // WM_RBUTTONDOWN.
  if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST) {
    if (!FControlStyle.Contains(csDoubleClicks)) {
      switch (Message.Msg) {
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK: Message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN; break;
      }
    }
    // Under automatic drag mode a left press starts a pending drag and is not dispatched, so no
    // MouseDown or click follows; designing is excluded.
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
// MK_* flags carry Shift, Ctrl and the buttons; Alt comes from CurrentModifiers, so during
// dispatch it matches the recorded event.
TShiftState KeysToShiftState(WPARAM keys) {
  TShiftState s;
  if (keys & MK_SHIFT) s << ssShift;
  if (keys & MK_CONTROL) s << ssCtrl;
  if (keys & MK_LBUTTON) s << ssLeft;
  if (keys & MK_RBUTTON) s << ssRight;
  if (keys & MK_MBUTTON) s << ssMiddle;
  if (CurrentModifiers() & Qt::AltModifier) s << ssAlt;
  return s;
}
}  // namespace

void TControl::WMMouseDown(TMessage& Message, TMouseButton Button, bool Double) {
  // A press on another control takes capture from its holder.
  if (g_capture && g_capture != this) g_capture = nullptr;
  DefaultHandler(Message);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  // A single left press arms csClicked for the matching release; a double-click disarms it so the
  // second release fires no Click.
  if (Button == mbLeft && FControlStyle.Contains(csClickEvents)) {
    if (Double)
      FControlState >> csClicked;
    else
      FControlState << csClicked;
  }
  if (Double && Button == mbLeft && FControlStyle.Contains(csClickEvents)) DblClick();
  // OnDblClick may free this control; nothing touches it afterwards unless it still exists.
  if (!TComponent::Exists(this)) return;
  TShiftState shift = KeysToShiftState(Message.WParam);
  if (Double) shift << ssDouble;
  MouseDown(Button, shift, GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
}

void TControl::WMMouseUp(TMessage& Message, TMouseButton Button) {
  DefaultHandler(Message);
  int x = GET_X_LPARAM(Message.LParam), y = GET_Y_LPARAM(Message.LParam);
  // Capture ends only when no button is still held after this release.
  if (FControlStyle.Contains(csCaptureMouse) && !(Message.WParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)))
    SetMouseCapture(false);
  if (Button == mbLeft && FControlState.Contains(csClicked)) {
    FControlState >> csClicked;
    // Click fires only for a release inside the client area, and its handler may free the control.
    if (ClientRect().Contains(Point(x, y))) Click();
    if (!TComponent::Exists(this)) return;
  }
  MouseUp(Button, KeysToShiftState(Message.WParam), x, y);
  if (!TComponent::Exists(this)) return;
  // A right release with an auto-popup menu is re-sent as WM_CONTEXTMENU in screen coordinates.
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
  if (FPopupMenu && FPopupMenu->AutoPopup()) {
    FPopupMenu->SetPopupComponent(this);
    FPopupMenu->Popup(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
    // Result 1 marks the menu as shown; otherwise the message goes to DefaultHandler.
    Message.Result = 1;
    return;
  }
  DefaultHandler(Message);
}

void TControl::CMFontChanged(TMessage&) { Invalidate(); }
void TControl::CMColorChanged(TMessage&) { Invalidate(); }
void TControl::CMTextChanged(TMessage&) { Invalidate(); }
void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }
void TControl::CMVisibleChanged(TMessage&) {
  // Unlike Invalidate this ignores FVisible, so the area repaints when the control is hidden as
  // well as when it is shown.
  if (!FParent || !FParent->FHandle) return;
  int fw = FParent->FrameWidthNow();
  FParent->FHandle->update(FLeft + fw, FTop + fw, FWidth, FHeight);
}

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

// Capturing replaces any holder; releasing clears capture only if this control holds it.
void TControl::SetMouseCapture(bool Value) {
  if (Value)
    g_capture = this;
  else if (g_capture == this)
    g_capture = nullptr;
}

// ---- drag and drop

namespace {
// Goes through GetCursorPos, so during dispatch it gives the position recorded for the current
// event.
TPoint MousePos() {
  TPoint p;
  GetCursorPos(&p);
  return p;
}

void SetDragCursor(TCursor c) {
  Qt::CursorShape shape = CursorShapeOf(c);
  // The first call pushes an override cursor and later calls replace it, so only one entry is
  // pushed per drag.
  if (g_drag.cursorSet)
    QGuiApplication::changeOverrideCursor(QCursor(shape));
  else
    QGuiApplication::setOverrideCursor(QCursor(shape));
  g_drag.cursorSet = true;
}

// The old target gets dsDragLeave when the point has left it, then the control under the point
// gets dsDragEnter or dsDragMove and decides acceptance.
void DragTo(const TPoint& pos) {
  TControl* source = g_drag.source;
  TControl* t = FindDragTarget(pos, false);
  // Targets are checked with Exists because DragOver handlers may free controls.
  if (t != g_drag.target && g_drag.target && TComponent::Exists(g_drag.target)) {
    bool ignored = false;
    TPoint p = g_drag.target->ScreenToClient(pos);
    g_drag.target->DragOver(source, p.X, p.Y, dsDragLeave, ignored);
  }
  bool accept = false;
  if (t && TComponent::Exists(t)) {
    TPoint p = t->ScreenToClient(pos);
    t->DragOver(source, p.X, p.Y, t == g_drag.target ? dsDragMove : dsDragEnter, accept);
    g_drag.targetPos = p;
  }
  // A DragOver handler may have ended the drag; then nothing is recorded and the cursor is left
  // alone.
  if (!g_drag.source) return;
  g_drag.target = t;
  g_drag.accepted = accept;
  // Refused positions show crNoDrop; accepted ones show the source's DragCursor.
  SetDragCursor(accept ? source->DragCursor() : crNoDrop);
}

void DragDone(bool drop) {
  // The state is copied and reset before any handler runs, so handlers that begin or end a drag
  // see none in progress.
  DragState d = g_drag;
  g_drag = DragState();
  if (d.cursorSet) QGuiApplication::restoreOverrideCursor();
  if (g_capture == d.source) g_capture = nullptr;
  TObject* target = nullptr;
  // A drop happens only for a started, accepted drag whose target still exists; otherwise
  // DoEndDrag gets a null target.
  if (drop && d.started && d.accepted && d.target && TComponent::Exists(d.target)) {
    target = d.target;
    d.target->DragDrop(d.source, d.targetPos.X, d.targetPos.Y);
  }
  // A drag that never passed the threshold raises no DoEndDrag.
  if (d.started && TComponent::Exists(d.source)) d.source->DoEndDrag(target, d.targetPos.X, d.targetPos.Y);
}
}  // namespace

void TControl::BeginDrag(bool Immediate, int Threshold) {
  // A second BeginDrag while one runs is ignored. The source takes mouse capture, and a negative
  // threshold means 5 pixels.
  if (g_drag.source) return;
  g_drag = DragState();
  g_drag.source = this;
  g_drag.start = MousePos();
  g_drag.threshold = Threshold < 0 ? 5 : Threshold;
  g_capture = this;
  // An immediate drag starts at once; OnStartDrag may cancel it, which the source check catches
  // before the first DragTo.
  if (Immediate) {
    g_drag.started = true;
    TObject* obj = nullptr;
    DoStartDrag(obj);
    if (g_drag.source == this) DragTo(g_drag.start);
  }
}

void TControl::EndDrag(bool Drop) {
  if (g_drag.source == this) DragDone(Drop);
}

bool TControl::Dragging() const { return g_drag.source == this; }

void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  // Without an OnDragOver handler the drop is refused; with one, acceptance starts true and the
  // handler may clear it.
  Accept = false;
  if (OnDragOver) {
    Accept = true;
    OnDragOver(this, Source, X, Y, State, Accept);
  }
}

void TControl::DragDrop(TObject* Source, int X, int Y) {
  if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

void TControl::DoStartDrag(TObject*& DragObject) {
  if (OnStartDrag) OnStartDrag(this, DragObject);
}

void TControl::DoEndDrag(TObject* Target, int X, int Y) {
  if (OnEndDrag) OnEndDrag(this, Target, X, Y);
}

namespace forms_detail {
// Mouse events while a drag runs; true when the drag used the event.
bool DragMouseEvent(UINT msg, const TPoint& screen) {
  // Returns false for events the normal mouse path should still handle.
  if (!g_drag.source) return false;
  if (msg == WM_MOUSEMOVE) {
    // Pressed at (100,100) with threshold 5, a move to (104,103) still passes through as ordinary
    // input; a move to (105,100) starts the drag.
    if (!g_drag.started) {
      int dx = screen.X - g_drag.start.X, dy = screen.Y - g_drag.start.Y;
      if (std::abs(dx) < g_drag.threshold && std::abs(dy) < g_drag.threshold) return false;
      g_drag.started = true;
      TObject* obj = nullptr;
      g_drag.source->DoStartDrag(obj);
      // OnStartDrag may end the drag; the move is still consumed.
      if (!g_drag.source) return true;
    }
    DragTo(screen);
    return true;
  }
  if (msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_MBUTTONUP) {
    // A release before the threshold drops the pending drag quietly and lets the release be
    // handled as a click.
    if (!g_drag.started) {
      g_drag = DragState();
      return false;
    }
    // The drop point is tracked once more so target and acceptance match the release position.
    DragTo(screen);
    DragDone(true);
    return true;
  }
  // Other mouse messages are swallowed only once the drag has started.
  return g_drag.started;
}
void CancelDrag() {
  if (g_drag.source) DragDone(false);
}
}  // namespace forms_detail

// ---------------------------------------------------------------------------------------------
// TGraphicControl and TCustomControl.

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::Dispatch(TMessage& Message) {
  // WM_PAINT never reaches TControl::Dispatch; Paint runs only when WParam is non-zero.
  if (Message.Msg == WM_PAINT) {
    if (Message.WParam) Paint();
    return;
  }
  TControl::Dispatch(Message);
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {}

TCustomControl::~TCustomControl() = default;

// Painting needs a painter in FPainter; the Unbind guard ends the canvas paint even if Paint
// throws.
void TCustomControl::PaintWindow(HDC) {
  if (!FPainter) return;
  struct Unbind {
    TCanvas* c;
    ~Unbind() { c->EndPaint(); }
  };
  TRect r = ClientRect();
  FCanvas->BeginPaint(FPainter, r.Width(), r.Height());
  Unbind unbind{FCanvas.get()};
  Paint();
}

// ---------------------------------------------------------------------------------------------
// Global functions.

TCustomForm* GetParentForm(const TControl* Control) {
  // Returns the top-level control only if it is a form; a null control or a non-form root gives
  // null.
  const TControl* c = Control;
  while (c && c->Parent()) c = c->Parent();
  return const_cast<TCustomForm*>(dynamic_cast<const TCustomForm*>(c));
}

TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled) {
  if (!Screen) return nullptr;
  std::vector<TCustomForm*> forms;
  // Forms are searched active first, then in Screen order without repeating it; hidden or
  // handle-less forms are skipped.
  if (Screen->ActiveForm()) forms.push_back(Screen->ActiveForm());
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (Screen->Forms(i) != Screen->ActiveForm()) forms.push_back(Screen->Forms(i));
  for (TCustomForm* f : forms) {
    if (!f->Showing() || !f->HandleAllocated()) continue;
    TWinControl* w = f;
    TPoint p = w->ScreenToClient(Pos);
    if (!w->ClientRect().Contains(p)) continue;
    // Descends through windowed children under the point and returns the deepest control found, or
    // the windowed control itself when nothing lies under the point; the first form containing the
    // point ends the search.
    for (;;) {
      TControl* c = w->ControlAtPos(p, AllowDisabled, true);
      auto* child = dynamic_cast<TWinControl*>(c);
      if (!child) return c ? c : w;
      w = child;
      p = w->ScreenToClient(Pos);
    }
  }
  return nullptr;
}

// Clears both the control-level capture and any Qt mouse grab; the result is always TRUE.
BOOL ReleaseCapture() {
  g_capture = nullptr;
  if (QWidget* g = QWidget::mouseGrabber()) g->releaseMouse();
  return TRUE;
}

TControl* GetCaptureControl() { return g_capture; }

namespace {
TPoint g_eventMouse;
bool g_haveEventMouse = false;
}  // namespace

namespace forms_detail {
// Recorded per event; GetCursorPos uses it only during dispatch.
void SetCurrentMousePos(const TPoint& p) {
  g_eventMouse = p;
  g_haveEventMouse = true;
}
}  // namespace forms_detail

// A null output gives FALSE. During dispatch the position recorded by SetCurrentMousePos is
// returned instead of the live cursor.
BOOL GetCursorPos(TPoint* Point) {
  if (!Point) return FALSE;
  if (g_haveEventMouse && Dispatching()) {
    *Point = g_eventMouse;
  } else {
    QPoint p = QCursor::pos();
    *Point = {p.x(), p.y()};
  }
  return TRUE;
}

// Only Shift, Ctrl, Alt and the three mouse buttons are tracked; other keys read as up. A pressed
// key returns -128, so callers testing for a negative value see it as down.
short GetKeyState(int VirtKey) {
  bool down = false;
  Qt::KeyboardModifiers m = CurrentModifiers();
  Qt::MouseButtons b = CurrentButtons();
  switch (VirtKey) {
    case VK_SHIFT: down = m & Qt::ShiftModifier; break;
    case VK_CONTROL: down = m & Qt::ControlModifier; break;
    case VK_MENU: down = m & Qt::AltModifier; break;
    case VK_LBUTTON: down = b & Qt::LeftButton; break;
    case VK_RBUTTON: down = b & Qt::RightButton; break;
    case VK_MBUTTON: down = b & Qt::MiddleButton; break;
    default: break;
  }
  return down ? static_cast<short>(-128) : 0;
}

LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  // Hidden windows from AllocateHWnd are tried first, then the control owning the widget; an
  // unknown window gives 0.
  if (!Wnd) return 0;
  auto& hidden = HiddenWindows();
  auto it = hidden.find(Wnd);
  if (it != hidden.end()) {
    TMessage m;
    m.Msg = Msg;
    m.WParam = WParam;
    m.LParam = LParam;
    // The handler is copied before it runs, so a handler that deallocates its own window does not
    // destroy the function being executed.
    auto method = it.value();
    method(m);
    return m.Result;
  }
  if (TWinControl* c = FindControl(Wnd)) return c->Perform(Msg, WParam, LParam);
  return 0;
}

BOOL PostMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  // FALSE only when there is no window or no application.
  if (!Wnd || !QCoreApplication::instance()) return FALSE;
  QPointer<QWidget> target(Wnd);
  // Delivery is queued on the Qt event loop by a zero timer; the QPointer drops the message if the
  // widget is destroyed first, and Guarded runs it inside a dispatch scope.
  QTimer::singleShot(0, QCoreApplication::instance(), [target, Msg, WParam, LParam] {
    if (!target) return;
    Guarded([&] { SendMessage(target.data(), Msg, WParam, LParam); });
  });
  return TRUE;
}

// The widget is never shown on screen and serves only as a message target; the caller releases it
// with DeallocateHWnd.
HWND AllocateHWnd(std::function<void(TMessage& Message)> Method) {
  auto* w = new QWidget();
  w->setAttribute(Qt::WA_DontShowOnScreen);
  HiddenWindows().insert(w, std::move(Method));
  return w;
}

// The handler is removed before disposal so SendMessage no longer reaches the widget.
void DeallocateHWnd(HWND Wnd) {
  if (!Wnd) return;
  HiddenWindows().remove(Wnd);
  DisposeWidget(Wnd);
}

int SetWindowRgn(HWND Wnd, HRGN Rgn, BOOL Redraw) {
  if (!Wnd) return 0;
  // Any previous region is freed first. On success the widget takes ownership of Rgn through a
  // RegionOwner child, which frees it with the widget or on the next call; a null Rgn clears the
  // mask. Returns 0 for a null window or an unrecognised region, else 1.
  DropWindowRegion(Wnd);
  if (Rgn) {
    const QRegion* r = RegionOf(Rgn);
    if (!r) return 0;
    Wnd->setMask(*r);
    new RegionOwner(Wnd, Rgn);
  } else {
    Wnd->clearMask();
  }
  if (Redraw) Wnd->update();
  return 1;
}

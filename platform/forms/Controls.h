#pragma once
// Controls: the windowless TGraphicControl, painted on its parent, and the windowed TWinControl
// with a Qt widget behind it; TCustomControl is windowed with its own canvas.
//
// Qt's events reach a control as window messages through its WndProc: WM_SIZE (new client
// width and height in LParam), WM_ERASEBKGND and WM_PAINT (WParam: the bound canvas), the mouse
// messages (MK_ flags in WParam, the client point in LParam), WM_KEYDOWN/WM_KEYUP (virtual-key
// code), WM_CHAR (one byte of the Shift-JIS text: a double-byte character comes as two WM_CHAR,
// lead byte first, and reaches the widget only if neither byte was set to 0), WM_SETFOCUS,
// WM_KILLFOCUS, WM_SETFONT, WM_GETDLGCODE, WM_CONTEXTMENU. A derived class watches them by
// overriding WndProc or Dispatch and passing them on; what reaches DefaultHandler of a windowed
// control gets the widget's own handling. Everything dispatched runs inside the application's
// error guard. The translation and the widgets themselves are the Qt back end's
// (platform/forms/qt); the Windows calls (SendMessage, SetWindowRgn …) are declared in
// platform/WinApi.h.
//
// Mouse rules: a left press in a control with csClickEvents and a left release inside it fire
// Click, before OnMouseUp. Without csDoubleClicks the second press of a double click is a plain
// press. A disabled or invisible control gets no mouse input: a windowless one lets its parent
// have it. A control with csCaptureMouse keeps the mouse from a press to the release.
//
// Keys: KeyDown fires OnKeyDown; a handler that sets Key to 0 stops the control's own handling.
// KeyPress gets the character (27 for Esc, 13 for Enter, 8 for Backspace). With the form's
// KeyPreview, the form sees each key first.
//
// Text typed by the user that CP932 cannot hold is refused (the character is dropped).
#include "platform/rtl/EnumNames.h"
#include <functional>
#include <span>
#include <vector>

#include "platform/forms/Components.h"
#include "platform/forms/Messages.h"
#include "platform/forms/Sets.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Regions.h"
#include "platform/graphics/Types.h"

class QEvent;
class QKeyEvent;
class QObject;
class QPainter;
class QPoint;
class QWidget;

class TWinControl;
class TCustomForm;
class TPopupMenu;

namespace forms_detail {
class TControlWidget;
class TEventBridge;
}  // namespace forms_detail

// EnumNames(E): the stored names of an enumeration's members, in the order of their values.
KORINTA_ENUM(TAlign, int, alNone, alTop, alBottom, alLeft, alRight, alClient);
KORINTA_ENUM(TAlignment, int, taLeftJustify, taRightJustify, taCenter);
// The DrawText flag that lines text up as Alignment says.
constexpr UINT AlignmentFlag(TAlignment Alignment) {
  return Alignment == taCenter ? DT_CENTER : Alignment == taRightJustify ? DT_RIGHT : DT_LEFT;
}
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;

enum TControlStyleItem {
  csAcceptsControls,
  csCaptureMouse,
  csDesignInteractive,
  csClickEvents,
  csFramed,
  csSetCaption,
  csOpaque,
  csDoubleClicks,
  csFixedWidth,
  csFixedHeight,
  csNoDesignVisible,
  csReplicatable,
  csNoStdEvents,
};
using TControlStyle = TSet<TControlStyleItem>;

enum TControlStateItem { csLButtonDown, csClicked, csPalette, csReadingState, csFocusing, csCreating };
using TControlState = TSet<TControlStateItem>;

// bsNone and bsSingle are the border styles of controls; forms use all of them.
KORINTA_ENUM(TFormBorderStyle, int,
             bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin);
using TBorderStyle = TFormBorderStyle;
// The stored names of the border styles a control takes.
inline std::span<const char* const> ControlBorderStyleNames() { return EnumNames(bsNone).first(2); }

KORINTA_ENUM(TDragMode, int, dmManual, dmAutomatic);
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crNo = -18;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TDragOverEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y,
                                          TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;
// DragObject is the dragged object; left null, the control itself is dragged.
using TStartDragEvent = std::function<void(TObject* Sender, TObject*& DragObject)>;

// What a windowed control asks of its window when it is created.
struct TCreateParams {
  AnsiString Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  HWND WndParent = nullptr;
};

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;
  void BeforeDestruction() override;

  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* AParent);
  void SetParentComponent(TComponent* Value) override;
  TComponent* GetParentComponent() const override;

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  // Every change of position or size passes here.
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
  void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }

  // The client area: the inside of the control's frame, origin (0, 0).
  virtual TRect ClientRect() const;
  int ClientWidth() const { return ClientRect().Width(); }
  int ClientHeight() const { return ClientRect().Height(); }
  void SetClientWidth(int Value);
  void SetClientHeight(int Value);
  // Screen position of the client area's origin.
  virtual TPoint ClientOrigin() const;
  TPoint ClientToScreen(const TPoint& Point) const;
  TPoint ScreenToClient(const TPoint& Point) const;

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign Value);

  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  virtual void Hide() { SetVisible(false); }
  // Visible, and so is everything around it.
  virtual bool Showing() const;

  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool Value);

  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);

  TFont* Font() const { return FFont.get(); }
  // Copies Value into the control's font.
  void SetFont(const TFont* Value);
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);

  // Caption and Text are the same text.
  AnsiString Caption() const { return GetText(); }
  void SetCaption(const AnsiString& Value) { SetText(Value); }
  virtual AnsiString GetText() const { return FText; }
  virtual void SetText(const AnsiString& Value);
  AnsiString Text() const { return GetText(); }

  const AnsiString& Hint() const { return FHint; }
  virtual void SetHint(const AnsiString& Value);
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool Value);
  // Whether the hint is shown: ShowHint, or the parent's when ParentShowHint.
  bool HintShowing() const;

  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value);
  TCursor Cursor() const { return FCursor; }
  virtual void SetCursor(TCursor Value);

  TDragMode DragMode() const { return FDragMode; }
  void SetDragMode(TDragMode Value) { FDragMode = Value; }
  TCursor DragCursor() const { return FDragCursor; }
  void SetDragCursor(TCursor Value) { FDragCursor = Value; }

  TControlStyle ControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }
  TControlState ControlState() const { return FControlState; }
  void SetControlState(TControlState Value) { FControlState = Value; }

  // Painting: Invalidate asks for a repaint, Update carries out what was asked at once,
  // Repaint does both.
  virtual void Invalidate();
  virtual void Update();
  virtual void Repaint();
  void Refresh() { Repaint(); }
  void BringToFront();
  void SendToBack();

  // Messages.
  virtual void WndProc(TMessage& Message);
  // Calls the class's handler of the message; unhandled messages go to DefaultHandler.
  virtual void Dispatch(TMessage& Message);
  virtual void DefaultHandler(TMessage& Message) {}
  LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);

  // Input steps; each fires its event.
  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  bool MouseCapture() const;
  void SetMouseCapture(bool Value);

  // Drag and drop inside the program. Immediate starts at once; otherwise after the mouse
  // moved Threshold pixels (default 5).
  void BeginDrag(bool Immediate, int Threshold = -1);
  void EndDrag(bool Drop);
  bool Dragging() const;
  virtual void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
  virtual void DragDrop(TObject* Source, int X, int Y);
  virtual void DoStartDrag(TObject*& DragObject);
  virtual void DoEndDrag(TObject* Target, int X, int Y);

  // After a size change (not while loading, not for the size a window is created with).
  virtual void Resize();

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TNotifyEvent OnResize;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TEndDragEvent OnEndDrag;
  TStartDragEvent OnStartDrag;

  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

 protected:
  // Message handlers of the class; an override passes the message on with the base's Dispatch.
  void WMMouseDown(TMessage& Message, TMouseButton Button, bool Double);
  void WMMouseUp(TMessage& Message, TMouseButton Button);
  void WMMouseMove(TMessage& Message);
  void WMContextMenu(TMessage& Message);
  virtual void CMFontChanged(TMessage& Message);
  virtual void CMColorChanged(TMessage& Message);
  virtual void CMTextChanged(TMessage& Message);
  virtual void CMEnabledChanged(TMessage& Message);
  virtual void CMVisibleChanged(TMessage& Message);

  // Copies the parent's font or colour when the Parent… switch is on.
  void ParentFontChanged();
  void ParentColorChanged();
  virtual void ParentShowHintChanged() {}
  // The hint as it should be shown now (windowed controls put it on their widget).
  virtual void UpdateHint() {}
  // Set while the layer adjusts bounds itself (alignment, window-system resizes).
  void UpdateBoundsFields(int ALeft, int ATop, int AWidth, int AHeight);
  // The client area's size for a control of this size; the frame is taken off.
  virtual TPoint ClientSizeFor(int AWidth, int AHeight) const { return {AWidth, AHeight}; }
  void RequestAlign();

  TWinControl* FParent = nullptr;
  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  TAlign FAlign = alNone;
  bool FVisible = true;
  bool FEnabled = true;
  TColor FColor = clBtnFace;
  bool FParentColor = true;
  bool FParentFont = true;
  AnsiString FText;
  AnsiString FHint;
  bool FShowHint = false;
  bool FParentShowHint = true;
  TCursor FCursor = crDefault;
  TDragMode FDragMode = dmManual;
  TCursor FDragCursor = crDrag;
  TControlStyle FControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  TControlState FControlState;
  TPopupMenu* FPopupMenu = nullptr;

 private:
  friend class TWinControl;
  void FontObjectChanged();
  std::unique_ptr<TFont> FFont;
  bool FFontChanging = false;
};

// A windowless control: it draws on its parent's surface, over the parent's own drawing.
class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;

  TCanvas* Canvas() const { return FCanvas.get(); }

 protected:
  // Draws the control on Canvas (bound for the paint, origin at the control's top-left,
  // clipped to its bounds).
  virtual void Paint() {}
  void Dispatch(TMessage& Message) override;

 private:
  std::unique_ptr<TCanvas> FCanvas;
};

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;
  void BeforeDestruction() override;

  // Child controls in z-order (the last on top).
  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int Index) const;
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  bool ContainsControl(const TControl* Control) const;
  // The visible windowless child at a client point (the topmost), or nullptr. With
  // AllowWinControls, windowed children count too.
  TControl* ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls = false) const;

  // The window: created on first need (a form's first show, HandleNeeded, reading Handle).
  HWND Handle();
  bool HandleAllocated() const { return FHandle != nullptr; }
  void HandleNeeded();

  // Alignment of the children.
  void DisableAlign();
  void EnableAlign();
  void Realign();
  bool AlignDisabled() const;
  // Lays out the aligned children in Rect (the adjusted client area): top, bottom, left, right,
  // then client. AControl, the child whose change asked for it, goes first among its kind.
  virtual void AlignControls(TControl* AControl, TRect& Rect);
  // The part of the client area the aligned children share.
  virtual void AdjustClientRect(TRect& Rect) const {}

  // Painters of the background (a tiled wallpaper): the erase step runs them, in the order
  // they were added, after filling the client area with Color and before the control's own
  // picture and its children. Key names the painter; adding under a key replaces its painter.
  using TBackgroundPainter = std::function<void(TCanvas* Canvas, const TRect& Client)>;
  void AddBackgroundPainter(const void* Key, TBackgroundPainter Painter);
  void RemoveBackgroundPainter(const void* Key);

  // Focus.
  virtual bool CanFocus() const;
  bool Focused() const;
  // Raises EInvalidOperation for a control that cannot take the focus.
  virtual void SetFocus();
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool Value);
  int TabOrder() const;
  void SetTabOrder(int Value);
  // The focusable tab stops below this control, in tab order.
  void GetTabOrderList(std::vector<TWinControl*>& List) const;
  TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                               bool CheckParent) const;
  void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);
  void SelectFirst();

  TRect ClientRect() const override;
  TPoint ClientOrigin() const override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void SetEnabled(bool Value) override;
  void SetCursor(TCursor Value) override;
  void Invalidate() override;
  void Update() override;
  void Repaint() override;

  virtual void KeyDown(Word& Key, TShiftState Shift);
  virtual void KeyUp(Word& Key, TShiftState Shift);
  virtual void KeyPress(char& Key);
  virtual void DoEnter();
  virtual void DoExit();

  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

  void Loaded() override;
  void DefaultHandler(TMessage& Message) override;

 protected:
  virtual void CreateParams(TCreateParams& Params);
  // Makes the widget behind the control (a plain widget that the control paints, unless a
  // class puts a Qt control there). Its parent is ParentWidget.
  virtual QWidget* CreateWidget(QWidget* ParentWidget, const TCreateParams& Params);
  // Creates the window and, below it, those of the windowed children.
  virtual void CreateWnd();
  // After CreateWnd: the class puts its state on the new widget.
  virtual void WidgetCreated() {}
  // Extra widgets whose events are the control's (a list view's viewport).
  void WatchWidget(QWidget* Widget);
  // The widget that takes the focus (the control's widget unless a class says otherwise).
  virtual QWidget* FocusWidget() const { return FHandle; }
  // Draws the control's own picture on DC (TCustomControl: Paint).
  virtual void PaintWindow(HDC DC) {}
  // Paints the windowless children on the painter of the current paint.
  void PaintControls(QPainter& Painter);

  void WndProc(TMessage& Message) override;
  void Dispatch(TMessage& Message) override;
  void CMFontChanged(TMessage& Message) override;
  void CMColorChanged(TMessage& Message) override;
  void CMTextChanged(TMessage& Message) override;
  void CMEnabledChanged(TMessage& Message) override;
  void CMVisibleChanged(TMessage& Message) override;
  void UpdateHint() override;
  TPoint ClientSizeFor(int AWidth, int AHeight) const override;

  // The widget's own handling for messages it would do itself.
  void WMPaint(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void WMSize(TMessage& Message);
  void WMSetFont(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void WMKillFocus(TMessage& Message);
  void WMKeyDown(TMessage& Message);
  void WMKeyUp(TMessage& Message);
  void WMChar(TMessage& Message);
  // Key steps with the form's preview; true when the key was used up (set to 0).
  bool DoKeyDown(TMessage& Message);
  bool DoKeyUp(TMessage& Message);
  bool DoKeyPress(TMessage& Message);

  // Applies the font and colours to a Qt control (the default does it for the widget).
  virtual void ApplyFontToWidget();
  virtual void ApplyColorToWidget();
  // Width of the frame asked for with WS_EX_CLIENTEDGE (2) or WS_BORDER (1) in CreateParams.
  int FrameWidth() const { return FrameWidthNow(); }
  // After a change of what CreateParams asks for the frame: children and layout follow.
  void FrameChanged();

  QWidget* FHandle = nullptr;
  bool FTabStop = false;
  // The painter of the paint in progress (null outside a paint).
  QPainter* FPainter = nullptr;
  bool FInPaint = false;

 private:
  friend class TControl;
  friend class TCustomForm;
  friend class forms_detail::TControlWidget;
  friend class forms_detail::TEventBridge;
  // Turns a Qt event of the control's widgets into messages (platform/forms/qt). True when the
  // widget must not handle the event itself.
  bool HandleQtEvent(QObject* Watched, QEvent* Event);
  void DestroyHandle();
  // Clears the form's active and focused control when they are this control.
  void LeaveParentForm();
  void UpdateWidgetGeometry();
  void UpdateWidgetVisibility();
  void CreateChildHandles();
  // Puts a windowed child's window into this control's window, making it when it has none.
  void AttachChildWindow(TWinControl* Child);
  // Runs Work inside the guard; true when a message it sent reached DefaultHandler (the
  // widget's own handling is wanted). Gone is set when Work freed the control.
  bool RunAskingDefault(const std::function<void()>& Work, bool& Gone);
  int FrameWidthNow() const;
  // True when a mouse event at Local (client coordinates) belongs to the frame, outside the
  // client area, and so does not reach the control: presses there and their releases wherever
  // they come, and moves there unless a button pressed inside is held or the control has the
  // capture.
  bool OnFrame(int Type, int Button, int Buttons, const QPoint& Local);
  void AlignControl(TControl* AControl);
  bool QtKey(QObject* Watched, QKeyEvent* Event);

  std::vector<TControl*> FControls;
  std::vector<TWinControl*> FTabList;
  std::vector<std::pair<const void*, TBackgroundPainter>> FBackgroundPainters;
  int FAlignLevel = 0;
  bool FAlignPending = false;
  TControl* FAlignControl = nullptr;
  bool FAligning = false;
  int FStoredTabOrder = -1;
  bool FCreatingHandle = false;
  bool FDefaultRequested = false;
  int FFramePresses = 0;  // buttons (Qt::MouseButton bits) pressed on the frame and still held
  QObject* FBridge = nullptr;
};

// A windowed control with its own canvas and Paint.
class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;

  TCanvas* Canvas() const { return FCanvas.get(); }

 protected:
  // Draws the client area on Canvas (bound for the paint).
  virtual void Paint() {}
  void PaintWindow(HDC DC) override;

 private:
  std::unique_ptr<TCanvas> FCanvas;
};

// The form that holds Control, or nullptr.
TCustomForm* GetParentForm(const TControl* Control);
// The control whose window Handle is, or nullptr.
TWinControl* FindControl(HWND Handle);
// The control at a screen point: the windowed control under it, or the windowless child there.
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled);

// SendMessage, ReleaseCapture, GetCursorPos, GetKeyState, SetWindowRgn: see
// platform/WinApi.h.
TControl* GetCaptureControl();

// A hidden window whose messages (SendMessage) go to Method.
HWND AllocateHWnd(std::function<void(TMessage& Message)> Method);
void DeallocateHWnd(HWND Wnd);

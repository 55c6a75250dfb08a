#pragma once
// The layer's side of Qt, for the forms and controls libraries' own sources: the widget that
// a painted control lives in, the guard for slots of Qt signals, the disposal of widgets, and
// the few helpers those sources share.
#include <exception>
#include <functional>

#include <QWidget>

#include "platform/forms/Controls.h"

namespace forms_detail {

// The widget behind a control that paints itself: its events go to the control.
class TControlWidget : public QWidget {
 public:
  TControlWidget(TWinControl* Control, QWidget* Parent);
  TWinControl* Control() const { return control_; }
  void Detach() { control_ = nullptr; }

 protected:
  bool event(QEvent* Event) override;

 private:
  TWinControl* control_;
};

// Counts the events and signals the layer is dispatching (widgets are not deleted under them).
class DispatchScope {
 public:
  DispatchScope();
  ~DispatchScope();
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;
};
bool Dispatching();

// For slots connected to Qt signals: runs Work inside the error guard.
void Guarded(const std::function<void()>& Work);

// Deletes a widget at once, or from the event loop when an event is being dispatched.
void DisposeWidget(QWidget* Widget);

// Sends an event to a widget for its own handling, past the layer's filter; an event the
// widget ignores goes no further up.
bool SendNative(QObject* Receiver, QEvent* Event);
bool IsNativeDelivery(const QEvent* Event);

// The modifier keys and buttons of the event being handled (GetKeyState uses them).
void SetCurrentInput(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons);
Qt::KeyboardModifiers CurrentModifiers();
Qt::MouseButtons CurrentButtons();

// The Win32 virtual-key code of a Qt key (0 when there is none).
WORD VirtualKeyOf(int QtKey, Qt::KeyboardModifiers Modifiers);
TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons);

// The screen position of the mouse event being handled (GetCursorPos gives it).
void SetCurrentMousePos(const TPoint& Pos);
// Mouse events while a drag runs; true when the drag used the event.
bool DragMouseEvent(UINT Msg, const TPoint& ScreenPos);
void CancelDrag();

// The Qt cursor of a cursor value.
Qt::CursorShape CursorShapeOf(TCursor Cursor);

// The Shift-JIS message of an error: an Exception's own, else what() read as UTF-8.
AnsiString MessageOf(const std::exception& E);
// The program file's name without its extension.
AnsiString ProgramTitle();
// The window of the active form while it shows (boxes and dialogs stand over it), or null.
QWidget* ActiveFormWindow();
// The background colour of a widget's text area.
void SetBaseColor(QWidget* Widget, TColor Color);

}  // namespace forms_detail

#pragma once
// The layer's side of Qt, for the forms and controls libraries' own sources: the widget that
// a painted control lives in, the filter that passes a Qt control's events on, the disposal of
// widgets, and the few helpers those sources share.
#include <exception>

#include <QObject>
#include <QWidget>

class QInputMethodEvent;

#include "platform/forms/Backend.h"
#include "platform/forms/Controls.h"

namespace forms_detail {

// The widget behind a control that paints itself: its events go to the control.
class TControlWidget : public QWidget {
 public:
  TControlWidget(TWinControl* Control, QWidget* Parent);
  TWinControl* Control() const { return FControl; }
  void Detach() { FControl = nullptr; }

 protected:
  bool event(QEvent* Event) override;

 private:
  TWinControl* FControl;
};

// Passes the events of a Qt control's widgets to the control.
class TEventBridge : public QObject {
 public:
  TEventBridge(TWinControl* Control, QObject* Parent) : QObject(Parent), FControl(Control) {}
  void Detach() { FControl = nullptr; }
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  TWinControl* FControl;
};

// Deletes a widget at once, or from the event loop when an event is being dispatched.
void DisposeWidget(QWidget* Widget);

// Sends an event to a widget for its own handling, past the layer's filter; an event the
// widget ignores goes no further up.
bool SendNative(QObject* Receiver, QEvent* Event);
bool IsNativeDelivery(const QEvent* Event);

// Text still being composed in an input method: each widget's composition is noted as it
// changes, and a press on any other widget commits it first (Qt's input method is asked to;
// where none does, the composing widget takes the text as it stands), so that a button that
// takes no focus acts on the text the user sees. A committed composition that the input method
// sends again is dropped: NoteComposition says so, and the event goes no further.
bool NoteComposition(QObject* Receiver, const QInputMethodEvent* Event);
void CommitComposition(const QObject* Pressed);

// The modifier keys and buttons of the event being handled (GetKeyState uses them).
void SetCurrentInput(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons);
Qt::KeyboardModifiers CurrentModifiers();
Qt::MouseButtons CurrentButtons();

// The Win32 virtual-key code of a Qt key (0 when there is none).
WORD VirtualKeyOf(int QtKey, Qt::KeyboardModifiers Modifiers);
TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons);

// The screen position of the mouse event being handled (GetCursorPos gives it).
void SetCurrentMousePos(const TPoint& Pos);

// A control's hint as Qt is to show it: the text as it stands, also where it looks like markup.
QString ToolTipText(const AnsiString& Hint);

// The Qt cursor of a cursor value.
Qt::CursorShape CursorShapeOf(TCursor Cursor);

// Deletes the region a window holds, if any.
void DropWindowRegion(QWidget* Window);
// Reports an error raised while painting after the paint, from the event loop.
void ReportLater(const std::exception& E);
// The window of the active form while it shows (boxes and dialogs stand over it), or null.
QWidget* ActiveFormWindow();
// The background colour of a widget's text area.
void SetBaseColor(QWidget* Widget, TColor Color);

}  // namespace forms_detail

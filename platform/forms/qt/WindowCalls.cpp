// The window calls of the layer on Qt: messages to a window's control, the mouse capture, the
// cursor position and key states of the event being handled, hidden message windows, and
// window regions.
#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QWidget>

#include "platform/forms/Controls.h"
#include "platform/forms/qt/QtBridge.h"

using namespace forms_detail;

namespace {
// Modifiers and buttons stored by SetCurrentInput. g_haveInput stays true once set, so the readers
// below also require Dispatching(). Outside dispatch they fall back to Qt's live state.
Qt::KeyboardModifiers g_modifiers;
Qt::MouseButtons g_buttons;
bool g_haveInput = false;
// Position stored by SetCurrentMousePos. GetCursorPos reports it only while Dispatching() is true.
TPoint g_eventMouse;
bool g_haveEventMouse = false;

// Maps each widget made by AllocateHWnd to the handler that receives its messages. The
// function-local static is built on first use.
QHash<QWidget*, std::function<void(TMessage&)>>& HiddenWindows() {
  static QHash<QWidget*, std::function<void(TMessage&)>> map;
  return map;
}

// Deletes a window region when the window goes.
class RegionOwner : public QObject {
 public:
  // Parented to the window, so Qt deletes it together with the window. Its destructor then frees
  // the region with DeleteObject. The fixed object name lets DropWindowRegion find it again.
  RegionOwner(QObject* Parent, HRGN Region) : QObject(Parent), FRegion(Region) { setObjectName(Name()); }
  ~RegionOwner() override { DeleteObject(FRegion); }
  static QString Name() { return QStringLiteral("korinta-window-region"); }

 private:
  HRGN FRegion;
};
}  // namespace

namespace forms_detail {
void SetCurrentInput(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons) {
  g_modifiers = Modifiers;
  g_buttons = Buttons;
  g_haveInput = true;
}
Qt::KeyboardModifiers CurrentModifiers() {
  // While an event is being dispatched, this returns the modifiers recorded for that event rather
  // than the keyboard's state at the moment of the call.
  return g_haveInput && Dispatching() ? g_modifiers : QGuiApplication::queryKeyboardModifiers();
}
Qt::MouseButtons CurrentButtons() {
  return g_haveInput && Dispatching() ? g_buttons : QGuiApplication::mouseButtons();
}

void SetCurrentMousePos(const TPoint& Pos) {
  g_eventMouse = Pos;
  g_haveEventMouse = true;
}

void DropWindowRegion(QWidget* Window) {
  // Deleting the owner frees the region it holds. findChild returns null when no region was set,
  // and deleting null does nothing.
  delete Window->findChild<QObject*>(RegionOwner::Name(), Qt::FindDirectChildrenOnly);
}
}  // namespace forms_detail

// Clears both the control-level capture and any Qt mouse grab, then reports success.
BOOL ReleaseCapture() {
  if (TControl* c = GetCaptureControl()) c->SetMouseCapture(false);
  if (QWidget* g = QWidget::mouseGrabber()) g->releaseMouse();
  return TRUE;
}

BOOL GetCursorPos(TPoint* Point) {
  if (!Point) return FALSE;
  // During dispatch this gives the recorded event position. Otherwise it gives QCursor::pos(),
  // which is in global screen coordinates.
  if (g_haveEventMouse && Dispatching()) {
    *Point = g_eventMouse;
  } else {
    QPoint p = QCursor::pos();
    *Point = {p.x(), p.y()};
  }
  return TRUE;
}

// Only Shift, Ctrl, Alt and the three mouse buttons are mapped; every other key reads as up. A
// pressed key returns -128, which is negative, so callers testing the sign see it as down. No
// toggle bit is ever set.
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

// Hidden windows are looked up first, then controls through FindControl. A null or unknown handle
// yields 0.
LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (!Wnd) return 0;
  auto& hidden = HiddenWindows();
  auto it = hidden.find(Wnd);
  if (it != hidden.end()) {
    TMessage m;
    m.Msg = Msg;
    m.WParam = WParam;
    m.LParam = LParam;
    // The handler is copied before the call. This lets it call DeallocateHWnd on its own window
    // without destroying the function that is running.
    auto method = it.value();
    method(m);
    return m.Result;
  }
  if (TWinControl* c = FindControl(Wnd)) return c->Perform(Msg, WParam, LParam);
  return 0;
}

HWND AllocateHWnd(std::function<void(TMessage& Message)> Method) {
  // The widget has no parent and is never shown. Its pointer is the handle, and it stays
  // registered until DeallocateHWnd.
  auto* w = new QWidget();
  w->setAttribute(Qt::WA_DontShowOnScreen);
  HiddenWindows().insert(w, std::move(Method));
  return w;
}

void DeallocateHWnd(HWND Wnd) {
  if (!Wnd) return;
  // The entry is removed before disposal, so a later SendMessage to this handle no longer reaches
  // the handler.
  HiddenWindows().remove(Wnd);
  DisposeWidget(Wnd);
}

int SetWindowRgn(HWND Wnd, HRGN Rgn, BOOL Redraw) {
  if (!Wnd) return 0;
  // The previous region is freed before the new one is checked. On success the window owns Rgn and
  // frees it when the window goes or when a later call replaces it. When RegionOf fails, 0 is
  // returned and Rgn is not taken.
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

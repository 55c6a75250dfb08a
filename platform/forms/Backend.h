#pragma once
// What the component model asks of its Qt back end (platform/forms/qt), for the forms and
// controls libraries' own sources. Nothing here names a Qt type.
#include <exception>
#include <functional>
#include <vector>

#include "platform/forms/Controls.h"

namespace forms_detail {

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

// Mouse events while a drag runs; true when the drag used the event.
bool DragMouseEvent(UINT Msg, const TPoint& ScreenPos);
void CancelDrag();
// Forgets a control that goes as the drag's source or target.
void DragControlGone(const TControl* Control);

// The application-wide cursor a drag shows: Replace changes the one set before.
void SetOverrideCursor(TCursor Cursor, bool Replace);
void RestoreOverrideCursor();

// The shift state of the modifier keys of the event being handled.
TShiftState KeyShiftState();

// Takes a child's window out of its parent's window, hidden.
void DetachWindow(HWND Wnd);
// Brings a top-level window to the front where the platform can.
void RaiseWindow(HWND Wnd);
// The size of the primary screen (0 x 0 without one).
TSize PrimaryScreenSize();
// What every screen leaves to windows beside its panels and docks, primary first.
std::vector<TRect> ScreenWorkAreas();

// The Shift-JIS message of an error: an Exception's own, else what() read as UTF-8.
AnsiString MessageOf(const std::exception& E);
// The program file's name without its extension.
AnsiString ProgramTitle();

}  // namespace forms_detail

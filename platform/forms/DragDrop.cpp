// Drag and drop inside the program: one drag at a time, from a control's BeginDrag to the drop.
#include <cmath>
#include <vector>

#include "platform/forms/Backend.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Forms.h"

using namespace forms_detail;

namespace {
// Source is the control that called BeginDrag. Started becomes true once the pointer moves
// Threshold pixels or more on either axis from Start, or at once for an immediate drag. Target,
// TargetPos and Accepted hold the last DragOver answer; CursorSet records that an override cursor
// was set and must be restored.
struct DragState {
  TControl* Source = nullptr;
  bool Started = false;
  TPoint Start;
  int Threshold = 5;
  TControl* Target = nullptr;
  TPoint TargetPos;
  bool Accepted = false;
  bool CursorSet = false;
} g_drag;
}  // namespace

namespace {
TPoint MousePos() {
  TPoint p;
  GetCursorPos(&p);
  return p;
}

void SetDragCursor(TCursor Cursor) {
  SetOverrideCursor(Cursor, g_drag.CursorSet);
  g_drag.CursorSet = true;
}

// When the target changes, the old target gets dsDragLeave, with its answer ignored; the control
// under the point gets dsDragEnter, or dsDragMove if it is unchanged, with coordinates in its own
// client space.
void DragTo(const TPoint& ScreenPos) {
  TControl* source = g_drag.Source;
  TControl* t = FindDragTarget(ScreenPos, false);
  if (t != g_drag.Target && g_drag.Target && TComponent::Exists(g_drag.Target)) {
    bool ignored = false;
    TPoint p = g_drag.Target->ScreenToClient(ScreenPos);
    g_drag.Target->DragOver(source, p.X, p.Y, dsDragLeave, ignored);
  }
  bool accept = false;
  if (t && TComponent::Exists(t)) {
    TPoint p = t->ScreenToClient(ScreenPos);
    t->DragOver(source, p.X, p.Y, t == g_drag.Target ? dsDragMove : dsDragEnter, accept);
    g_drag.TargetPos = p;
  }
  // A DragOver handler may have ended the drag and reset g_drag; then nothing more is stored.
  if (!g_drag.Source) return;
  g_drag.Target = t;
  g_drag.Accepted = accept;
  SetDragCursor(accept ? source->DragCursor() : crNoDrop);
}

void DragDone(bool Drop) {
  // The state is copied and reset before any handler runs, so DragDrop and EndDrag handlers see no
  // drag in progress.
  DragState d = g_drag;
  g_drag = DragState();
  if (d.CursorSet) RestoreOverrideCursor();
  if (d.Source && GetCaptureControl() == d.Source) d.Source->SetMouseCapture(false);
  TObject* target = nullptr;
  // The drop is delivered only when the drag had started, the last DragOver accepted it and the
  // target still exists; EndDrag then gets that target, or null, with the last target position.
  if (Drop && d.Started && d.Accepted && d.Target && TComponent::Exists(d.Target)) {
    target = d.Target;
    d.Target->DragDrop(d.Source, d.TargetPos.X, d.TargetPos.Y);
  }
  if (d.Started && TComponent::Exists(d.Source)) d.Source->DoEndDrag(target, d.TargetPos.X, d.TargetPos.Y);
}
}  // namespace

// Ignored while any drag is in progress.
void TControl::BeginDrag(bool Immediate, int Threshold) {
  if (g_drag.Source) return;
  g_drag = DragState();
  g_drag.Source = this;
  g_drag.Start = MousePos();
  // A negative Threshold means the default of 5 pixels.
  g_drag.Threshold = Threshold < 0 ? 5 : Threshold;
  SetMouseCapture(true);
  if (Immediate) {
    g_drag.Started = true;
    TObject* obj = nullptr;
    DoStartDrag(obj);
    // OnStartDrag may end the drag, so the first DragTo at the press point runs only if this
    // control is still the source.
    if (g_drag.Source == this) DragTo(g_drag.Start);
  }
}

void TControl::EndDrag(bool Drop) {
  if (g_drag.Source == this) DragDone(Drop);
}

bool TControl::Dragging() const { return g_drag.Source == this; }

// Accept starts true only when OnDragOver is set, so a control without a handler refuses every
// drop.
void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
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
// Returns true when the drag consumes the mouse event and normal handling should skip it.
bool DragMouseEvent(UINT Msg, const TPoint& ScreenPos) {
  if (!g_drag.Source) return false;
  if (Msg == WM_MOUSEMOVE) {
    if (!g_drag.Started) {
      int dx = ScreenPos.X - g_drag.Start.X, dy = ScreenPos.Y - g_drag.Start.Y;
      // E.g. threshold 5 with the press at (100,100): a move to (104,103) passes through, while
      // (105,100) starts the drag.
      if (std::abs(dx) < g_drag.Threshold && std::abs(dy) < g_drag.Threshold) return false;
      g_drag.Started = true;
      TObject* obj = nullptr;
      g_drag.Source->DoStartDrag(obj);
      if (!g_drag.Source) return true;
    }
    DragTo(ScreenPos);
    return true;
  }
  if (Msg == WM_LBUTTONUP || Msg == WM_RBUTTONUP || Msg == WM_MBUTTONUP) {
    if (!g_drag.Started) {
      // A release before the drag started forgets it with no start or end event and lets the event
      // through.
      g_drag = DragState();
      return false;
    }
    DragTo(ScreenPos);
    DragDone(true);
    return true;
  }
  // Other messages are consumed only once the drag has started.
  return g_drag.Started;
}
void CancelDrag() {
  if (g_drag.Source) DragDone(false);
}

// Losing the source drops the whole drag with no events; losing the target only forgets it, so the
// next move enters a fresh one without a leave.
void DragControlGone(const TControl* Control) {
  if (g_drag.Source == Control) g_drag = DragState();
  if (g_drag.Target == Control) g_drag.Target = nullptr;
}
}  // namespace forms_detail

// Tries the active form first, then the others in Screen order; inside the first showing form
// whose client area holds the point, it descends through windowed children with ControlAtPos and
// returns the deepest control hit, or the windowed control itself when no child is there. Returns
// null when no form holds the point.
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled) {
  if (!Screen) return nullptr;
  std::vector<TCustomForm*> forms;
  if (Screen->ActiveForm()) forms.push_back(Screen->ActiveForm());
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (Screen->Forms(i) != Screen->ActiveForm()) forms.push_back(Screen->Forms(i));
  for (TCustomForm* f : forms) {
    if (!f->Showing() || !f->HandleAllocated()) continue;
    TWinControl* w = f;
    TPoint p = w->ScreenToClient(Pos);
    if (!w->ClientRect().Contains(p)) continue;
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

// Drag and drop inside the program: one drag at a time, from a control's BeginDrag to the drop.
#include <cmath>
#include <vector>

#include "platform/forms/Backend.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Forms.h"

using namespace forms_detail;

namespace {
struct DragState {
  TControl* source = nullptr;
  bool started = false;
  TPoint start;
  int threshold = 5;
  TControl* target = nullptr;
  TPoint targetPos;
  bool accepted = false;
  bool cursorSet = false;
} g_drag;
}  // namespace

namespace {
TPoint MousePos() {
  TPoint p;
  GetCursorPos(&p);
  return p;
}

void SetDragCursor(TCursor c) {
  SetOverrideCursor(c, g_drag.cursorSet);
  g_drag.cursorSet = true;
}

void DragTo(const TPoint& pos) {
  TControl* source = g_drag.source;
  TControl* t = FindDragTarget(pos, false);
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
  if (!g_drag.source) return;
  g_drag.target = t;
  g_drag.accepted = accept;
  SetDragCursor(accept ? source->DragCursor() : crNoDrop);
}

void DragDone(bool drop) {
  DragState d = g_drag;
  g_drag = DragState();
  if (d.cursorSet) RestoreOverrideCursor();
  if (d.source && GetCaptureControl() == d.source) d.source->SetMouseCapture(false);
  TObject* target = nullptr;
  if (drop && d.started && d.accepted && d.target && TComponent::Exists(d.target)) {
    target = d.target;
    d.target->DragDrop(d.source, d.targetPos.X, d.targetPos.Y);
  }
  if (d.started && TComponent::Exists(d.source)) d.source->DoEndDrag(target, d.targetPos.X, d.targetPos.Y);
}
}  // namespace

void TControl::BeginDrag(bool Immediate, int Threshold) {
  if (g_drag.source) return;
  g_drag = DragState();
  g_drag.source = this;
  g_drag.start = MousePos();
  g_drag.threshold = Threshold < 0 ? 5 : Threshold;
  SetMouseCapture(true);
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
bool DragMouseEvent(UINT msg, const TPoint& screen) {
  if (!g_drag.source) return false;
  if (msg == WM_MOUSEMOVE) {
    if (!g_drag.started) {
      int dx = screen.X - g_drag.start.X, dy = screen.Y - g_drag.start.Y;
      if (std::abs(dx) < g_drag.threshold && std::abs(dy) < g_drag.threshold) return false;
      g_drag.started = true;
      TObject* obj = nullptr;
      g_drag.source->DoStartDrag(obj);
      if (!g_drag.source) return true;
    }
    DragTo(screen);
    return true;
  }
  if (msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_MBUTTONUP) {
    if (!g_drag.started) {
      g_drag = DragState();
      return false;
    }
    DragTo(screen);
    DragDone(true);
    return true;
  }
  return g_drag.started;
}
void CancelDrag() {
  if (g_drag.source) DragDone(false);
}

void DragControlGone(const TControl* Control) {
  if (g_drag.source == Control) g_drag = DragState();
  if (g_drag.target == Control) g_drag.target = nullptr;
}
}  // namespace forms_detail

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

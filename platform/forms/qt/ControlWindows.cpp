// The Qt widgets behind the controls: a windowed control's window from its creation to its
// disposal, its geometry, cursor, font, hint and painting; a windowless control's repaints on
// its parent's window.
#include <QHash>
#include <QPainter>
#include <QWidget>

#include <algorithm>

#include "platform/forms/Controls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/qt/QtBridge.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

using namespace forms_detail;

namespace {
// Maps each widget made by CreateWnd to its control. FindControl reads it, and DestroyHandle
// removes every entry that points at the control being destroyed.
QHash<QWidget*, TWinControl*>& ControlMap() {
  static QHash<QWidget*, TWinControl*> map;
  return map;
}
}  // namespace

// A windowless control has no widget of its own, so it is repainted as a rectangle of its parent's
// widget. The rectangle is shifted by the parent's frame width because the client area starts
// inside the frame: with Left 10 and a 2-pixel frame, the update starts at x 12. Nothing is queued
// without a parent widget or while the control is hidden.
void TControl::Invalidate() {
  if (!FParent || !FParent->FHandle || !FVisible) return;
  int fw = FParent->FrameWidthNow();
  FParent->FHandle->update(FLeft + fw, FTop + fw, FWidth, FHeight);
}

void TControl::Repaint() {
  if (!FParent || !FParent->FHandle || !FVisible) return;
  int fw = FParent->FrameWidthNow();
  // Inside the parent's own paint, a synchronous repaint would re-enter painting, so the update is
  // only queued there.
  if (FParent->FInPaint)
    FParent->FHandle->update(FLeft + fw, FTop + fw, FWidth, FHeight);
  else
    FParent->FHandle->repaint(FLeft + fw, FTop + fw, FWidth, FHeight);
}

// PaintControls walks FControls in order, so the control moved to the end is painted last and lies
// on top. A windowed control's widget is also raised among its sibling widgets.
void TControl::BringToFront() {
  if (!FParent) return;
  auto& v = FParent->FControls;
  // The erase-remove drops every occurrence, so the control is in the list exactly once after the
  // push.
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  v.push_back(this);
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->FHandle) w->FHandle->raise();
  Invalidate();
}

// The mirror of BringToFront: first in FControls is painted first, so the control ends up under
// its siblings.
void TControl::SendToBack() {
  if (!FParent) return;
  auto& v = FParent->FControls;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  v.insert(v.begin(), this);
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->FHandle) w->FHandle->lower();
  Invalidate();
}

// Unlike Invalidate, this does not check FVisible, so a control that has just been hidden still
// has the area it covered redrawn.
void TControl::CMVisibleChanged(TMessage&) {
  if (!FParent || !FParent->FHandle) return;
  int fw = FParent->FrameWidthNow();
  FParent->FHandle->update(FLeft + fw, FTop + fw, FWidth, FHeight);
}

TWinControl* FindControl(HWND Handle) { return ControlMap().value(Handle, nullptr); }

// A parent's widget is created first, since the child's widget is made inside it. The parent's
// HandleNeeded also creates the handles of its windowed children, so this control may already have
// one afterwards, hence the second check. Only a form may lack a parent; any other control throws
// EInvalidOperation.
void TWinControl::HandleNeeded() {
  if (FHandle) return;
  if (FParent) {
    FParent->HandleNeeded();
    if (FHandle) return;
  } else if (!dynamic_cast<TCustomForm*>(this)) {
    throw EInvalidOperation(Format("コントロール '%s' には親ウィンドウがありません"_sj, Name()));
  }
  // The Done guard clears FCreatingHandle on return or on a throw. While the flag is set, the
  // Resize and Move events raised during setup are not copied back into the bounds fields.
  FCreatingHandle = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{FCreatingHandle};
  CreateWnd();
  UpdateWidgetGeometry();
  FHandle->setEnabled(FEnabled);
  Perform(WM_SETFONT, 0, 0);
  ApplyColorToWidget();
  if (FCursor != crDefault) FHandle->setCursor(CursorShapeOf(FCursor));
  UpdateHint();
  WidgetCreated();
  // Child widgets are made before WM_SIZE and before visibility is applied, so the size message
  // already finds the children with widgets.
  CreateChildHandles();
  TRect r = ClientRect();
  // MAKELPARAM puts the width in the low word and the height in the high word, so a 200 x 100
  // client area is sent as both halves.
  Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.Width(), r.Height()));
  UpdateWidgetVisibility();
}

void TWinControl::CreateChildHandles() {
  for (TControl* c : FControls)
    if (auto* w = dynamic_cast<TWinControl*>(c)) AttachChildWindow(w);
}

// A child that already has a widget is moved into this widget, and its geometry and visibility are
// applied again. Otherwise the child's HandleNeeded creates its widget under this one.
void TWinControl::AttachChildWindow(TWinControl* Child) {
  if (Child->FHandle) {
    Child->FHandle->setParent(FHandle);
    Child->UpdateWidgetGeometry();
    Child->UpdateWidgetVisibility();
  } else {
    Child->HandleNeeded();
  }
}

// Gives a widget whose events go straight to the control through TControlWidget::event.
QWidget* TWinControl::CreateWidget(QWidget* ParentWidget, const TCreateParams&) {
  return new TControlWidget(this, ParentWidget);
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  QWidget* parentWidget = FParent ? FParent->FHandle : nullptr;
  FHandle = CreateWidget(parentWidget, params);
  ControlMap().insert(FHandle, this);
  // A widget that is not a TControlWidget does not pass its events to the control, so the shared
  // TEventBridge filter is installed on it.
  if (!dynamic_cast<TControlWidget*>(FHandle)) WatchWidget(FHandle);
  FHandle->setMouseTracking(true);
}

void TWinControl::WatchWidget(QWidget* Widget) {
  if (!Widget) return;
  // One bridge is made per control, on first need, and shared by every widget watched. It has no
  // QObject parent, so DestroyHandle deletes it.
  if (!FBridge) FBridge = new TEventBridge(this, nullptr);
  Widget->installEventFilter(FBridge);
  Widget->setMouseTracking(true);
}

void TWinControl::DestroyHandle() {
  if (FBridge) {
    // The bridge is detached before its deferred deletion, so events that arrive before then reach
    // no control.
    static_cast<TEventBridge*>(FBridge)->Detach();
    FBridge->deleteLater();
    FBridge = nullptr;
  }
  if (!FHandle) return;
  // Every entry pointing at this control is removed, including any other widgets registered for
  // it, not only FHandle.
  for (auto it = ControlMap().begin(); it != ControlMap().end();) {
    if (it.value() == this)
      it = ControlMap().erase(it);
    else
      ++it;
  }
  if (auto* cw = dynamic_cast<TControlWidget*>(FHandle)) cw->Detach();
  QWidget* w = FHandle;
  // FHandle is cleared before disposal, so code run while the widget goes away sees no handle.
  FHandle = nullptr;
  DisposeWidget(w);
}

void TWinControl::UpdateWidgetGeometry() {
  if (!FHandle) return;
  if (FHandle->isWindow()) {
    FHandle->move(FLeft, FTop);
    // Each side is at least 1 pixel, so a 0 x 50 window is sized 1 x 50.
    int w = std::max(FWidth, 1), h = std::max(FHeight, 1);
    auto* form = dynamic_cast<TCustomForm*>(this);
    // A windowed control that is not a form is treated as sizeable.
    TFormBorderStyle style = form ? form->BorderStyle() : bsSizeable;
    if (style == bsSingle || style == bsDialog || style == bsToolWindow) {
      FHandle->setFixedSize(w, h);  // the user cannot resize it; the program still can
    } else {
      // Limits left by an earlier fixed size are cleared first, or resize would be clamped to
      // them.
      FHandle->setMinimumSize(0, 0);
      FHandle->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      FHandle->resize(w, h);
    }
  } else {
    // A child widget sits inside its parent's frame: Left 5 with a 2-pixel frame lands at x 7.
    int pf = FParent ? FParent->FrameWidthNow() : 0;
    FHandle->setGeometry(FLeft + pf, FTop + pf, FWidth, FHeight);
  }
}

void TWinControl::UpdateWidgetVisibility() {
  // A top-level window's visibility is left to the form's own showing and hiding.
  if (!FHandle || FHandle->isWindow()) return;
  FHandle->setVisible(FVisible);
}

void TWinControl::SetCursor(TCursor Value) {
  TControl::SetCursor(Value);
  if (FHandle) {
    // crDefault unsets the widget's cursor instead of setting an arrow, so the widget falls back
    // to its parent's cursor.
    if (Value == crDefault)
      FHandle->unsetCursor();
    else
      FHandle->setCursor(CursorShapeOf(Value));
  }
}

void TWinControl::Invalidate() {
  if (FHandle) FHandle->update();
}

void TWinControl::Update() {
  // Skipped while painting, where a synchronous repaint would recurse, and while the widget is
  // hidden.
  if (FHandle && !FInPaint && FHandle->isVisible()) FHandle->repaint();
}

void TWinControl::WMEraseBkgnd(TMessage& Message) {
  // Does anything only inside a paint, where HandleQtEvent has set FPainter with the origin
  // already at the client area. The area is filled with FColor, and then each background painter
  // draws through a canvas bound to the same painter. Result 1 marks the background as erased.
  if (FPainter) {
    TRect r = ClientRect();
    FPainter->fillRect(QRect(0, 0, r.Width(), r.Height()), ColorToQColor(FColor));
    if (!FBackgroundPainters.empty()) {
      TCanvas canvas;
      struct Unbind {
        TCanvas& c;
        ~Unbind() { c.EndPaint(); }
      };
      FPainter->save();
      struct Restore {
        QPainter* p;
        ~Restore() { p->restore(); }
      } restore{FPainter};
      canvas.BeginPaint(FPainter, r.Width(), r.Height());
      Unbind unbind{canvas};
      // A copy is iterated so that a painter that adds or removes background painters does not
      // disturb the loop.
      auto painters = FBackgroundPainters;
      for (auto& p : painters) p.second(&canvas, Rect(0, 0, r.Width(), r.Height()));
    }
  }
  Message.Result = 1;
}

void TWinControl::ApplyFontToWidget() {
  if (!FHandle) return;
  // Sets the font, then writes the font colour into the text roles of the active and inactive
  // palette groups.
  FHandle->setFont(Font()->ToQFont());
  QPalette pal = FHandle->palette();
  QColor c = ColorToQColor(Font()->Color());
  // The disabled group keeps the system's grey text, so a disabled control looks disabled.
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) pal.setColor(g, r, c);
  FHandle->setPalette(pal);
}

void TWinControl::CMEnabledChanged(TMessage& Message) {
  if (FHandle) FHandle->setEnabled(FEnabled);
  Invalidate();
}

void TWinControl::UpdateHint() {
  // An empty tooltip clears any earlier one. The walk then recurses through the windowed children
  // so the whole subtree is updated.
  if (FHandle) FHandle->setToolTip(HintShowing() && !FHint.empty() ? ToolTipText(FHint) : QString());
  for (TControl* c : FControls)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->UpdateHint();
}

void TWinControl::PaintControls(QPainter& Painter) {
  // A copy is iterated because a paint handler may reorder or free controls. Windowed controls are
  // skipped, since they paint in their own widgets.
  for (TControl* c : std::vector<TControl*>(FControls)) {
    auto* g = dynamic_cast<TGraphicControl*>(c);
    if (!g || !g->FVisible || g->FWidth <= 0 || g->FHeight <= 0) continue;
    Painter.save();
    Painter.translate(g->FLeft, g->FTop);
    // The clip is intersected with the current one, so a graphic control cannot draw over its
    // siblings or outside the parent's client area.
    Painter.setClipRect(0, 0, g->FWidth, g->FHeight, Qt::IntersectClip);
    TCanvas* canvas = g->Canvas();
    canvas->BeginPaint(&Painter, g->FWidth, g->FHeight);
    try {
      TMessage m;
      m.Msg = WM_PAINT;
      m.WParam = reinterpret_cast<WPARAM>(canvas);
      g->WndProc(m);
    } catch (const std::exception& e) {
      // The error is reported later from the event loop instead of escaping the paint.
      ReportLater(e);
    }
    // A paint handler may have freed the control, which would leave no canvas to unbind.
    if (TComponent::Exists(g)) canvas->EndPaint();
    Painter.restore();
  }
}

/*
 * Lays out docks, toolbars and flat image buttons as one chain of size updates. A button that
 * changes size, visibility or parent asks its bar to re-lay its buttons. The bar then sizes itself
 * to them and asks its dock to place every visible bar and set its own thickness. Per-object
 * FArranging flags, set by Flag for one scope, stop the calls coming back round into a layout
 * already running. Nothing is arranged while a component is loading or being destroyed; Loaded
 * runs the layout once loading ends. A watcher on each bar's widget clears the hot button when the
 * mouse leaves the bar.
 */
#include "platform/toolbar/TB97.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "platform/forms/Streaming.h"

namespace {
// Sets the bool for the lifetime of the object and clears it on scope exit, even when an exception
// leaves the scope.
struct Flag {
  bool& f;
  explicit Flag(bool& F) : f(F) { f = true; }
  ~Flag() { f = false; }
};

bool Busy(const TComponent* C) {
  return C->ComponentState().Contains(csLoading) || C->ComponentState().Contains(csDestroying);
}

// Tells the bar when the mouse leaves its window, so that no button stays framed.
class LeaveWatcher : public QObject {
 public:
  LeaveWatcher(TToolbar97* Bar, QObject* Parent) : QObject(Parent), FBar(Bar) {}
  // Returns false, so the Leave event still reaches the widget. Exists is checked so that no call
  // reaches a bar that is gone.
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Leave && TComponent::Exists(FBar) &&
        !FBar->ComponentState().Contains(csDestroying))
      FBar->HotChanged(nullptr);
    return false;
  }

 private:
  TToolbar97* FBar;
};

// Draws a shadow line and then a highlight line one pixel below it (or to its right), two pixels
// in all, which is LineWidth.
void EtchedLine(TCanvas* C, int X1, int Y1, int X2, int Y2, bool Horizontal) {
  C->Pen()->SetColor(clBtnShadow);
  C->MoveTo(X1, Y1);
  C->LineTo(X2, Y2);
  C->Pen()->SetColor(clBtnHighlight);
  if (Horizontal) {
    C->MoveTo(X1, Y1 + 1);
    C->LineTo(X2, Y2 + 1);
  } else {
    C->MoveTo(X1 + 1, Y1);
    C->LineTo(X2 + 1, Y2);
  }
}

// A frame of one pixel: raised (light top-left) or sunken (dark top-left).
void Frame(TCanvas* C, int W, int H, bool Sunken) {
  C->Pen()->SetColor(Sunken ? clBtnShadow : clBtnHighlight);
  C->MoveTo(0, H - 1);
  C->LineTo(0, 0);
  C->LineTo(W - 1, 0);
  C->Pen()->SetColor(Sunken ? clBtnHighlight : clBtnShadow);
  C->LineTo(W - 1, H - 1);
  C->LineTo(-1, H - 1);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// TDock97.

TDock97::TDock97(TComponent* AOwner) : TCustomControl(AOwner) {
  FAlign = alTop;
  FWidth = 150;
  FHeight = 0;
  FControlStyle = FControlStyle + csAcceptsControls;
  SetShowHint(true);
}

TDock97::~TDock97() = default;

void TDock97::SetPosition(TDockPosition Value) {
  if (Value == FPosition) return;
  FPosition = Value;
  static constexpr TAlign kAlign[] = {alTop, alBottom, alLeft, alRight};
  // The table follows the order of TDockPosition, dpTop to dpRight, so the enum value indexes it
  // directly.
  SetAlign(kAlign[Value]);
  ArrangeToolbars();
}

void TDock97::SetBoundLines(TDockBoundLines Value) {
  if (Value == FBoundLines) return;
  FBoundLines = Value;
  ArrangeToolbars();
  Invalidate();
}

void TDock97::ArrangeToolbars() {
  if (FArranging || Busy(this)) return;
  Flag busy(FArranging);
  std::vector<TToolbar97*> bars;
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* b = dynamic_cast<TToolbar97*>(Controls(i)); b && b->Visible()) bars.push_back(b);
  // Sorting by row and then by DockPos gives each row's bars in order along it; stable_sort keeps
  // control order for equal keys.
  std::stable_sort(bars.begin(), bars.end(), [](const TToolbar97* a, const TToolbar97* b) {
    return a->DockRow() != b->DockRow() ? a->DockRow() < b->DockRow() : a->DockPos() < b->DockPos();
  });
  const bool vert = Vertical();
  // For a top dock with lines at top and bottom: lead and trail are 2 and start is 0.
  const int lead = FBoundLines.Contains(vert ? blLeft : blTop) ? LineWidth : 0;
  const int trail = FBoundLines.Contains(vert ? blRight : blBottom) ? LineWidth : 0;
  const int start = FBoundLines.Contains(vert ? blTop : blLeft) ? LineWidth : 0;
  int across = lead;
  for (size_t i = 0; i < bars.size();) {
    const int row = bars[i]->DockRow();
    int end = 0, thick = 0;
    for (; i < bars.size() && bars[i]->DockRow() == row; ++i) {
      TToolbar97* bar = bars[i];
      bar->ArrangeControls();
      TPoint size = bar->ContentSize();
      // A bar never covers the one before it in its row.
      int pos = std::max({bar->DockPos(), end, 0});
      if (vert) {
        bar->SetBounds(across, start + pos, size.X, size.Y);
        end = pos + size.Y;
        thick = std::max(thick, size.X);
      } else {
        bar->SetBounds(start + pos, across, size.X, size.Y);
        end = pos + size.X;
        thick = std::max(thick, size.Y);
      }
    }
    // Each row is as thick as its thickest bar. Continuing the example with rows 26 high, across
    // becomes 2 + 26 = 28 and FThickness 30.
    across += thick;
  }
  FThickness = across + trail;
  // SetBounds replaces the thickness side with FThickness, so passing the current bounds is enough
  // to resize the dock.
  SetBounds(FLeft, FTop, FWidth, FHeight);
  Invalidate();
}

void TDock97::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // While loading, the stored size is kept, because FThickness is only known after the first
  // arrangement.
  if (!ComponentState().Contains(csLoading)) (Vertical() ? AWidth : AHeight) = FThickness;
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TDock97::Loaded() {
  TCustomControl::Loaded();
  ArrangeToolbars();
}

void TDock97::Paint() {
  TCanvas* c = Canvas();
  const int w = ClientWidth(), h = ClientHeight();
  if (FBoundLines.Contains(blTop)) EtchedLine(c, 0, 0, w, 0, true);
  // Bottom and right lines start LineWidth inside the edge, because EtchedLine's second line is
  // drawn one pixel further on.
  if (FBoundLines.Contains(blBottom)) EtchedLine(c, 0, h - LineWidth, w, h - LineWidth, true);
  if (FBoundLines.Contains(blLeft)) EtchedLine(c, 0, 0, 0, h, false);
  if (FBoundLines.Contains(blRight)) EtchedLine(c, w - LineWidth, 0, w - LineWidth, h, false);
}

// ---------------------------------------------------------------------------------------------
// TToolbar97.

TToolbar97::TToolbar97(TComponent* AOwner) : TCustomControl(AOwner) {
  FWidth = 0;
  FHeight = 0;
  FControlStyle = FControlStyle + csAcceptsControls;
  SetShowHint(true);
}

TToolbar97::~TToolbar97() {
  if (FLeaveWatcher) delete FLeaveWatcher.data();
}

TDock97* TToolbar97::DockedTo() const { return dynamic_cast<TDock97*>(FParent); }

void TToolbar97::SetDockPos(int Value) {
  if (Value == FDockPos) return;
  FDockPos = Value;
  DockChanged();
}

void TToolbar97::SetDockRow(int Value) {
  if (Value == FDockRow) return;
  FDockRow = Value;
  DockChanged();
}

void TToolbar97::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  // Any value other than bsNone is stored as bsSingle, so Margin is only ever 0 or 1.
  FBorderStyle = Value == bsNone ? bsNone : bsSingle;
  ArrangeControls();
  Invalidate();
}

TPoint TToolbar97::ContentSize() const {
  const bool vert = DockedTo() && DockedTo()->Vertical();
  int along = 0, across = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!c->Visible()) continue;
    along += vert ? c->Height() : c->Width();
    across = std::max(across, vert ? c->Width() : c->Height());
  }
  const int m = 2 * Margin();
  // With three visible 23x22 buttons and a single border: along = 69 + 2 = 71 and across = 22 + 2
  // = 24.
  return vert ? Point(across + m, along + m) : Point(along + m, across + m);
}

void TToolbar97::ArrangeControls() {
  if (FArranging || Busy(this)) return;
  {
    Flag busy(FArranging);
    const bool vert = DockedTo() && DockedTo()->Vertical();
    int pos = Margin();
    for (int i = 0; i < ControlCount(); ++i) {
      TControl* c = Controls(i);
      if (!c->Visible()) continue;
      if (vert) {
        c->SetBounds(Margin(), pos, c->Width(), c->Height());
        pos += c->Height();
      } else {
        c->SetBounds(pos, Margin(), c->Width(), c->Height());
        pos += c->Width();
      }
    }
    TPoint size = ContentSize();
    // The base SetBounds is called directly, because this class's own SetBounds would run
    // DockChanged in the middle of the layout.
    TCustomControl::SetBounds(FLeft, FTop, size.X, size.Y);
  }
  // Runs after the guard is released, so that the dock's ArrangeToolbars can call back into
  // ArrangeControls for this bar.
  DockChanged();
}

void TToolbar97::DockChanged() {
  if (Busy(this)) return;
  if (TDock97* d = DockedTo()) d->ArrangeToolbars();
}

// Outside loading, the bar's size always comes from its buttons and the given width and height are
// ignored.
void TToolbar97::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (!ComponentState().Contains(csLoading)) {
    TPoint size = ContentSize();
    AWidth = size.X;
    AHeight = size.Y;
  }
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // The dock puts the bar back where its row and position say.
  DockChanged();
}

void TToolbar97::SetVisible(bool Value) {
  if (Value == FVisible) return;
  // Clears the hot frame first, so that no button still shows it when the bar is shown again.
  if (!Value) HotChanged(nullptr);
  TCustomControl::SetVisible(Value);
  DockChanged();
}

void TToolbar97::SetParent(TWinControl* AParent) {
  TDock97* old = DockedTo();
  TCustomControl::SetParent(AParent);
  // The dock the bar left is re-arranged so that the gap closes. ArrangeControls then notifies the
  // new dock through DockChanged.
  if (old && old != DockedTo() && !Busy(old)) old->ArrangeToolbars();
  // In a dock along the left or right the buttons stand one under the other.
  ArrangeControls();
}

void TToolbar97::Loaded() {
  TCustomControl::Loaded();
  ArrangeControls();
}

void TToolbar97::HotChanged(TControl* Hot) {
  // Only the button equal to Hot keeps its frame; passing nullptr clears every button.
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* b = dynamic_cast<TToolbarButton97*>(Controls(i))) b->SetMouseIn(b == Hot);
}

void TToolbar97::Paint() {
  if (FBorderStyle != bsNone) Frame(Canvas(), ClientWidth(), ClientHeight(), false);
}

void TToolbar97::WidgetCreated() {
  TCustomControl::WidgetCreated();
  // A new widget needs a new watcher. The QPointer is null when the old watcher was freed together
  // with its old parent widget.
  if (FLeaveWatcher) delete FLeaveWatcher.data();
  FLeaveWatcher = new LeaveWatcher(this, FHandle);
  FHandle->installEventFilter(FLeaveWatcher);
}

// ---------------------------------------------------------------------------------------------
// TToolbarButton97.

TToolbarButton97::TToolbarButton97(TComponent* AOwner) : TGraphicControl(AOwner) {
  FWidth = 23;
  FHeight = 22;
  // Two quick clicks are two clicks.
  FControlStyle = TControlStyle{csCaptureMouse, csClickEvents};
}

TToolbarButton97::~TToolbarButton97() {
  // Stops the image list from notifying a button that no longer exists.
  if (FImages) FImages->RemoveFreeNotification(this);
}

void TToolbarButton97::SetImages(TImageList* Value) {
  if (Value == FImages) return;
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (FImages) FImages->FreeNotification(this);
  Invalidate();
}

void TToolbarButton97::SetImageIndex(int Value) {
  if (Value == FImageIndex) return;
  FImageIndex = Value;
  Invalidate();
}

void TToolbarButton97::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  // When the image list is freed first, the pointer is dropped so that Paint never draws from it.
  if (Operation == opRemove && AComponent == FImages) {
    FImages = nullptr;
    Invalidate();
  }
}

void TToolbarButton97::SetMouseIn(bool Value) {
  if (Value == FMouseIn) return;
  FMouseIn = Value;
  Invalidate();
}

void TToolbarButton97::BarChanged() {
  if (Busy(this)) return;
  if (auto* bar = dynamic_cast<TToolbar97*>(FParent)) bar->ArrangeControls();
}

void TToolbarButton97::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Only a change of size re-lays the bar; a move alone does not, which also keeps the bar's own
  // placement of its buttons from calling back into itself.
  const bool resized = AWidth != FWidth || AHeight != FHeight;
  TGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (resized) BarChanged();
}

void TToolbarButton97::SetVisible(bool Value) {
  if (Value == FVisible) return;
  TGraphicControl::SetVisible(Value);
  if (!Value) {
    FPressed = false;
    FMouseIn = false;
  }
  BarChanged();
}

void TToolbarButton97::SetParent(TWinControl* AParent) {
  auto* old = dynamic_cast<TToolbar97*>(FParent);
  TGraphicControl::SetParent(AParent);
  if (old && old != FParent && !Busy(old)) old->ArrangeControls();
  BarChanged();
}

void TToolbarButton97::SetEnabled(bool Value) {
  if (!Value) {
    FPressed = false;
    FMouseIn = false;
  }
  TGraphicControl::SetEnabled(Value);
  Invalidate();
}

void TToolbarButton97::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft) {
    FPressed = true;
    FMouseIn = true;
    Invalidate();
  }
}

void TToolbarButton97::MouseMove(TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  const bool inside = X >= 0 && Y >= 0 && X < FWidth && Y < FHeight;
  // Reporting the hot button to the bar clears the frame of any other button that still showed it.
  if (inside)
    if (auto* bar = dynamic_cast<TToolbar97*>(FParent)) bar->HotChanged(this);
  SetMouseIn(inside);
}

void TToolbarButton97::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  // Exists is checked after the base call so that no field is touched once the button is gone.
  if (Button != mbLeft || !TComponent::Exists(this)) return;
  FPressed = false;
  SetMouseIn(X >= 0 && Y >= 0 && X < FWidth && Y < FHeight);
  Invalidate();
}

void TToolbarButton97::Paint() {
  TCanvas* c = Canvas();
  const bool down = Down();
  if (Enabled() && (FMouseIn || FPressed)) Frame(c, FWidth, FHeight, down);
  if (!FImages || FImageIndex < 0 || FImageIndex >= FImages->Count()) return;
  const int shift = down ? 1 : 0;
  // The image is centred and moved one pixel right and down while the button is down: a 16x16
  // image on a 23x22 button goes to (3, 3), or (4, 4) when down.
  FImages->Draw(c, (FWidth - FImages->Width()) / 2 + shift, (FHeight - FImages->Height()) / 2 + shift,
                FImageIndex, Enabled());
}

// ---------------------------------------------------------------------------------------------

void RegisterToolbarClasses() {
  RegisterClass<TDock97, TCustomControl>("TDock97")
      .Enum("Position", &TDock97::SetPosition)
      .Set("BoundLines", &TDock97::SetBoundLines);
  RegisterClass<TToolbar97, TCustomControl>("TToolbar97")
      .Property("DockPos", &TToolbar97::SetDockPos)
      .Property("DockRow", &TToolbar97::SetDockRow)
      .Enum("BorderStyle", &TToolbar97::SetBorderStyle, {"bsNone", "bsSingle"});
  RegisterClass<TToolbarButton97, TGraphicControl>("TToolbarButton97")
      .Property("Images", &TToolbarButton97::SetImages)
      .Property("ImageIndex", &TToolbarButton97::SetImageIndex);
}

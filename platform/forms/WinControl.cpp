#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <type_traits>

#include "platform/forms/Controls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Menus.h"
#include "platform/forms/QtBridge.h"
#include "platform/rtl/Guard.h"
#include "platform/rtl/Sjis.h"

using namespace forms_detail;

namespace {
QHash<QWidget*, TWinControl*>& ControlMap() {
  static QHash<QWidget*, TWinControl*> map;
  return map;
}

QHash<const QEvent*, QObject*>& NativeReceivers() {
  static QHash<const QEvent*, QObject*> map;
  return map;
}

// Passes the events of a Qt control's widgets to the control.
class Bridge : public QObject {
 public:
  Bridge(TWinControl* control, QObject* parent) : QObject(parent), control_(control) {}
  void Detach() { control_ = nullptr; }

  bool eventFilter(QObject* watched, QEvent* event) override {
    auto it = NativeReceivers().find(event);
    if (it != NativeReceivers().end()) {
      if (it.value() == watched) return false;
      // The widget's own handling ignored it: it goes no further up.
      event->accept();
      return true;
    }
    if (!control_) return false;
    return control_->HandleQtEvent(watched, event);
  }

 private:
  TWinControl* control_;
};

// Reports an error raised while painting after the paint, from the event loop.
void ReportLater(const std::exception& e) {
  AnsiString message = MessageOf(e);
  QTimer::singleShot(0, QCoreApplication::instance(), [message] { HandleException(Exception(message)); });
}

}  // namespace

namespace forms_detail {
TControlWidget::TControlWidget(TWinControl* Control, QWidget* Parent) : QWidget(Parent), control_(Control) {
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

bool TControlWidget::event(QEvent* Event) {
  auto it = NativeReceivers().find(Event);
  if (it != NativeReceivers().end() && it.value() != this) {
    Event->accept();
    return true;
  }
  if (control_ && control_->HandleQtEvent(this, Event)) return true;
  return QWidget::event(Event);
}
}  // namespace forms_detail

bool forms_detail::SendNative(QObject* Receiver, QEvent* Event) {
  NativeReceivers().insert(Event, Receiver);
  bool r = QCoreApplication::sendEvent(Receiver, Event);
  NativeReceivers().remove(Event);
  return r;
}

bool forms_detail::IsNativeDelivery(const QEvent* Event) { return NativeReceivers().contains(Event); }

TWinControl* FindControl(HWND Handle) { return ControlMap().value(Handle, nullptr); }

// ---------------------------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  if (!ComponentState().Contains(csDestroying)) Destroying();
  LeaveParentForm();
  while (!FControls.empty()) FControls.back()->Free();
  DestroyHandle();
}

void TWinControl::BeforeDestruction() {
  LeaveParentForm();
  TControl::BeforeDestruction();
}

void TWinControl::LeaveParentForm() {
  if (TCustomForm* f = GetParentForm(this); f && f != this) {
    if (f->FActiveControl == this) f->FActiveControl = nullptr;
    if (f->FFocusedControl == this) f->FFocusedControl = nullptr;
  }
}

TControl* TWinControl::Controls(int Index) const {
  if (Index < 0 || Index >= ControlCount()) ListIndexError(Index);
  return FControls[static_cast<size_t>(Index)];
}

void TWinControl::InsertControl(TControl* AControl) {
  AControl->FParent = this;
  FControls.push_back(AControl);
  auto* w = dynamic_cast<TWinControl*>(AControl);
  if (w) {
    FTabList.push_back(w);
    if (FHandle) AttachChildWindow(w);
    w->UpdateHint();
  }
  AControl->ParentFontChanged();
  AControl->ParentColorChanged();
  AControl->Invalidate();
  if (AControl->FAlign != alNone) AControl->RequestAlign();
}

void TWinControl::RemoveControl(TControl* AControl) {
  auto it = std::find(FControls.begin(), FControls.end(), AControl);
  if (it == FControls.end()) return;
  AControl->Invalidate();
  FControls.erase(it);
  if (FAlignControl == AControl) FAlignControl = nullptr;
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), w), FTabList.end());
    if (TCustomForm* f = GetParentForm(this)) {
      if (f->FActiveControl && (f->FActiveControl == w || w->ContainsControl(f->FActiveControl))) f->FActiveControl = nullptr;
      if (f->FFocusedControl && (f->FFocusedControl == w || w->ContainsControl(f->FFocusedControl)))
        f->FFocusedControl = nullptr;
    }
    if (w->FHandle && !w->ComponentState().Contains(csDestroying)) {
      w->FHandle->hide();
      w->FHandle->setParent(nullptr);
    }
  }
  AControl->FParent = nullptr;
  if (AControl->FAlign != alNone && !ComponentState().Contains(csDestroying)) Realign();
}

bool TWinControl::ContainsControl(const TControl* Control) const {
  for (const TControl* c = Control; c; c = c->FParent)
    if (c == this) return true;
  return false;
}

TControl* TWinControl::ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls) const {
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = *it;
    bool windowed = dynamic_cast<TWinControl*>(c) != nullptr;
    if (windowed && !AllowWinControls) continue;
    if (!c->FVisible || (!c->FEnabled && !AllowDisabled)) continue;
    if (c->BoundsRect().Contains(Pos)) return c;
  }
  return nullptr;
}

// ---- the window

HWND TWinControl::Handle() {
  HandleNeeded();
  return FHandle;
}

void TWinControl::HandleNeeded() {
  if (FHandle) return;
  if (FParent) {
    FParent->HandleNeeded();
    if (FHandle) return;
  } else if (!dynamic_cast<TCustomForm*>(this)) {
    throw EInvalidOperation(Format("コントロール '%s' には親ウィンドウがありません"_sj, Name()));
  }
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
  CreateChildHandles();
  TRect r = ClientRect();
  Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.Width(), r.Height()));
  UpdateWidgetVisibility();
}

void TWinControl::CreateChildHandles() {
  for (TControl* c : FControls)
    if (auto* w = dynamic_cast<TWinControl*>(c)) AttachChildWindow(w);
}

void TWinControl::AttachChildWindow(TWinControl* Child) {
  if (Child->FHandle) {
    Child->FHandle->setParent(FHandle);
    Child->UpdateWidgetGeometry();
    Child->UpdateWidgetVisibility();
  } else {
    Child->HandleNeeded();
  }
}

void TWinControl::CreateParams(TCreateParams& Params) {
  Params.Caption = FText;
  Params.Style = WS_CHILD;
  if (FVisible) Params.Style |= WS_VISIBLE;
  if (FTabStop) Params.Style |= WS_TABSTOP;
  Params.X = FLeft;
  Params.Y = FTop;
  Params.Width = FWidth;
  Params.Height = FHeight;
  Params.WndParent = FParent ? FParent->FHandle : nullptr;
}

QWidget* TWinControl::CreateWidget(QWidget* ParentWidget, const TCreateParams&) {
  return new TControlWidget(this, ParentWidget);
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  QWidget* parentWidget = FParent ? FParent->FHandle : nullptr;
  FHandle = CreateWidget(parentWidget, params);
  ControlMap().insert(FHandle, this);
  if (!dynamic_cast<TControlWidget*>(FHandle)) WatchWidget(FHandle);
  FHandle->setMouseTracking(true);
}

void TWinControl::WatchWidget(QWidget* Widget) {
  if (!Widget) return;
  if (!FBridge) FBridge = new Bridge(this, nullptr);
  Widget->installEventFilter(FBridge);
  Widget->setMouseTracking(true);
}

void TWinControl::DestroyHandle() {
  if (FBridge) {
    static_cast<Bridge*>(FBridge)->Detach();
    FBridge->deleteLater();
    FBridge = nullptr;
  }
  if (!FHandle) return;
  for (auto it = ControlMap().begin(); it != ControlMap().end();) {
    if (it.value() == this)
      it = ControlMap().erase(it);
    else
      ++it;
  }
  if (auto* cw = dynamic_cast<TControlWidget*>(FHandle)) cw->Detach();
  QWidget* w = FHandle;
  FHandle = nullptr;
  DisposeWidget(w);
}

void TWinControl::UpdateWidgetGeometry() {
  if (!FHandle) return;
  if (FHandle->isWindow()) {
    FHandle->move(FLeft, FTop);
    int w = std::max(FWidth, 1), h = std::max(FHeight, 1);
    auto* form = dynamic_cast<TCustomForm*>(this);
    TFormBorderStyle style = form ? form->BorderStyle() : bsSizeable;
    if (style == bsSingle || style == bsDialog || style == bsToolWindow) {
      FHandle->setFixedSize(w, h);  // the user cannot resize it; the program still can
    } else {
      FHandle->setMinimumSize(0, 0);
      FHandle->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      FHandle->resize(w, h);
    }
  } else {
    int pf = FParent ? FParent->FrameWidthNow() : 0;
    FHandle->setGeometry(FLeft + pf, FTop + pf, FWidth, FHeight);
  }
}

void TWinControl::FrameChanged() {
  for (TControl* c : FControls)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->UpdateWidgetGeometry();
  Realign();
  Invalidate();
}

void TWinControl::UpdateWidgetVisibility() {
  if (!FHandle || FHandle->isWindow()) return;
  FHandle->setVisible(FVisible);
}

int TWinControl::FrameWidthNow() const {
  TCreateParams p;
  const_cast<TWinControl*>(this)->CreateParams(p);
  return (p.ExStyle & WS_EX_CLIENTEDGE) ? 2 : (p.Style & WS_BORDER) ? 1 : 0;
}

TPoint TWinControl::ClientSizeFor(int AWidth, int AHeight) const {
  int fw = FrameWidthNow();
  return {AWidth - 2 * fw, AHeight - 2 * fw};
}

TRect TWinControl::ClientRect() const { return TControl::ClientRect(); }

TPoint TWinControl::ClientOrigin() const {
  int fw = FrameWidthNow();
  if (!FParent) return {FLeft + fw, FTop + fw};
  TPoint p = FParent->ClientOrigin();
  return {p.X + FLeft + fw, p.Y + FTop + fw};
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (AWidth < 0) AWidth = 0;
  if (AHeight < 0) AHeight = 0;
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  bool resized = AWidth != FWidth || AHeight != FHeight;
  UpdateBoundsFields(ALeft, ATop, AWidth, AHeight);
  if (FHandle) UpdateWidgetGeometry();
  if (resized) {
    if (FHandle) {
      TRect r = ClientRect();
      Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.Width(), r.Height()));
    } else {
      Realign();
    }
  }
  RequestAlign();
}

void TWinControl::SetEnabled(bool Value) { TControl::SetEnabled(Value); }

void TWinControl::SetCursor(TCursor Value) {
  TControl::SetCursor(Value);
  if (FHandle) {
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
  if (FHandle && !FInPaint && FHandle->isVisible()) FHandle->repaint();
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

// ---- alignment

void TWinControl::DisableAlign() { ++FAlignLevel; }

void TWinControl::EnableAlign() {
  if (FAlignLevel > 0) --FAlignLevel;
  if (FAlignLevel == 0 && FAlignPending) Realign();
}

bool TWinControl::AlignDisabled() const {
  return FAlignLevel > 0 || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying);
}

void TWinControl::Realign() { AlignControl(nullptr); }

void TWinControl::AlignControl(TControl* AControl) {
  if (FAligning) return;
  if (AlignDisabled()) {
    FAlignPending = true;
    if (AControl && !FAlignControl) FAlignControl = AControl;
    return;
  }
  if (!AControl) AControl = FAlignControl;
  FAlignPending = false;
  FAlignControl = nullptr;
  FAligning = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{FAligning};
  TRect r = ClientRect();
  AdjustClientRect(r);
  AlignControls(AControl, r);
}

void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
  auto insertBefore = [](TControl* c1, TControl* c2, TAlign a) {
    switch (a) {
      case alTop: return c1->Top() < c2->Top();
      case alBottom: return c1->Top() + c1->Height() >= c2->Top() + c2->Height();
      case alLeft: return c1->Left() < c2->Left();
      case alRight: return c1->Left() + c1->Width() >= c2->Left() + c2->Width();
      default: return false;
    }
  };
  auto doPosition = [&Rect](TControl* c, TAlign a) {
    int w = Rect.Right - Rect.Left;
    if (w < 0 || a == alLeft || a == alRight) w = c->Width();
    int h = Rect.Bottom - Rect.Top;
    if (h < 0 || a == alTop || a == alBottom) h = c->Height();
    int l = Rect.Left, t = Rect.Top;
    switch (a) {
      case alTop: Rect.Top += h; break;
      case alBottom:
        Rect.Bottom -= h;
        t = Rect.Bottom;
        break;
      case alLeft: Rect.Left += w; break;
      case alRight:
        Rect.Right -= w;
        l = Rect.Right;
        break;
      default: break;
    }
    c->SetBounds(l, t, w, h);
    if (c->Width() != w || c->Height() != h) {
      switch (a) {
        case alTop: Rect.Top -= h - c->Height(); break;
        case alBottom: Rect.Bottom += h - c->Height(); break;
        case alLeft: Rect.Left -= w - c->Width(); break;
        case alRight: Rect.Right += w - c->Width(); break;
        default: break;
      }
    }
  };
  for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
    std::vector<TControl*> list;
    if (AControl && AControl->FParent == this && AControl->FAlign == a && AControl->FVisible) list.push_back(AControl);
    for (TControl* c : FControls) {
      if (c == AControl || c->FAlign != a || !c->FVisible) continue;
      size_t j = 0;
      while (j < list.size() && !insertBefore(c, list[j], a)) ++j;
      list.insert(list.begin() + static_cast<long>(j), c);
    }
    std::vector<TControl*> copy = list;
    for (TControl* c : copy)
      if (TComponent::Exists(c) && c->FParent == this) doPosition(c, a);
  }
}

void TWinControl::Loaded() {
  TControl::Loaded();
  // Tab orders read from a description count now that every sibling exists.
  std::stable_sort(FTabList.begin(), FTabList.end(), [](const TWinControl* a, const TWinControl* b) {
    int x = a->FStoredTabOrder < 0 ? 1 << 30 : a->FStoredTabOrder;
    int y = b->FStoredTabOrder < 0 ? 1 << 30 : b->FStoredTabOrder;
    return x < y;
  });
  for (TWinControl* w : FTabList) w->FStoredTabOrder = -1;
  Realign();
}

// ---- focus

bool TWinControl::CanFocus() const {
  TCustomForm* form = GetParentForm(this);
  if (!form) return false;
  for (const TControl* c = this; c && c != form; c = c->FParent)
    if (!c->FVisible || !c->FEnabled) return false;
  return true;
}

bool TWinControl::Focused() const {
  TCustomForm* form = GetParentForm(this);
  return form && form->FActiveControl == this && form->Active();
}

void TWinControl::SetFocus() {
  TCustomForm* form = GetParentForm(this);
  if (form == this) {
    if (Screen && form->Showing()) Screen->SetActiveForm(form, false);
    return;
  }
  if (!CanFocus()) throw EInvalidOperation("無効または非表示のウィンドウにはフォーカスを設定できません"_sj);
  form->FocusControl(this);
}

void TWinControl::SetTabStop(bool Value) { FTabStop = Value; }

int TWinControl::TabOrder() const {
  if (!FParent) return -1;
  auto& v = FParent->FTabList;
  auto it = std::find(v.begin(), v.end(), this);
  return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

void TWinControl::SetTabOrder(int Value) {
  if (ComponentState().Contains(csLoading)) FStoredTabOrder = Value;
  if (!FParent) return;
  auto& v = FParent->FTabList;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  if (Value < 0) Value = 0;
  if (Value > static_cast<int>(v.size())) Value = static_cast<int>(v.size());
  v.insert(v.begin() + Value, this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const {
  for (TWinControl* w : FTabList) {
    List.push_back(w);
    w->GetTabOrderList(List);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  int n = static_cast<int>(list.size());
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (list[static_cast<size_t>(i)] == CurControl) start = i;
  if (start < 0) start = GoForward ? n - 1 : 0;
  int i = start;
  do {
    if (GoForward) {
      if (++i == n) i = 0;
    } else {
      if (i == 0) i = n;
      --i;
    }
    TWinControl* c = list[static_cast<size_t>(i)];
    if (c != CurControl && (!CheckTabStop || c->FTabStop) && (!CheckParent || c->FParent == this) && c->CanFocus())
      return c;
  } while (i != start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  if (TWinControl* c = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop)) c->SetFocus();
}

void TWinControl::SelectFirst() {
  TCustomForm* form = GetParentForm(this);
  if (!form) return;
  if (TWinControl* c = form->FindNextControl(nullptr, true, true, false)) c->SetFocus();
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

// ---- keys

void TWinControl::KeyDown(Word& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(Word& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}

namespace {
// Offers the message's key to the form first when it previews keys, then to Control, through
// Step(control, key); the key left over goes back into the message. True when it was used up.
template <class Key, class KeyStep>
bool PreviewedKey(TWinControl* Control, TMessage& Message, KeyStep Step) {
  Key key = static_cast<Key>(Message.WParam);
  TCustomForm* form = GetParentForm(Control);
  if (form && form != Control && form->KeyPreview()) {
    Step(*form, key);
    if (key == 0) {
      Message.WParam = 0;
      return true;
    }
  }
  Step(*Control, key);
  Message.WParam = static_cast<std::make_unsigned_t<Key>>(key);
  return key == 0;
}
}  // namespace

bool TWinControl::DoKeyDown(TMessage& Message) {
  TShiftState shift = ShiftStateOf(CurrentModifiers(), Qt::NoButton);
  return PreviewedKey<Word>(this, Message, [shift](TWinControl& c, Word& key) { c.KeyDown(key, shift); });
}

bool TWinControl::DoKeyUp(TMessage& Message) {
  TShiftState shift = ShiftStateOf(CurrentModifiers(), Qt::NoButton);
  return PreviewedKey<Word>(this, Message, [shift](TWinControl& c, Word& key) { c.KeyUp(key, shift); });
}

bool TWinControl::DoKeyPress(TMessage& Message) {
  return PreviewedKey<char>(this, Message, [](TWinControl& c, char& key) { c.KeyPress(key); });
}

void TWinControl::WMKeyDown(TMessage& Message) {
  if (!DoKeyDown(Message)) DefaultHandler(Message);
}

void TWinControl::WMKeyUp(TMessage& Message) {
  if (!DoKeyUp(Message)) DefaultHandler(Message);
}

void TWinControl::WMChar(TMessage& Message) {
  if (!DoKeyPress(Message)) DefaultHandler(Message);
}

// ---- messages

void TWinControl::WndProc(TMessage& Message) {
  if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST) {
    TControl* target = nullptr;
    TPoint p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
    TControl* cap = GetCaptureControl();
    if (cap && cap != this) {
      if (cap->FParent == this && !dynamic_cast<TWinControl*>(cap)) target = cap;
    } else if (!cap) {
      target = ControlAtPos(p, false);
    }
    if (target) {
      TMessage m = Message;
      m.LParam = MAKELPARAM(p.X - target->Left(), p.Y - target->Top());
      target->WndProc(m);
      Message.Result = m.Result;
      return;
    }
  }
  TControl::WndProc(Message);
}

void TWinControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PAINT: WMPaint(Message); return;
    case WM_ERASEBKGND: WMEraseBkgnd(Message); return;
    case WM_SIZE: WMSize(Message); return;
    case WM_SETFONT: WMSetFont(Message); return;
    case WM_SETFOCUS: WMSetFocus(Message); return;
    case WM_KILLFOCUS: WMKillFocus(Message); return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: WMKeyDown(Message); return;
    case WM_KEYUP:
    case WM_SYSKEYUP: WMKeyUp(Message); return;
    case WM_CHAR: WMChar(Message); return;
    case CM_ENTER: DoEnter(); return;
    case CM_EXIT: DoExit(); return;
    default: TControl::Dispatch(Message);
  }
}

void TWinControl::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE: Message.Result = 0; break;
    default: FDefaultRequested = true; break;
  }
}

void TWinControl::WMPaint(TMessage& Message) {
  PaintWindow(reinterpret_cast<HDC>(Message.WParam));
  if (FPainter) PaintControls(*FPainter);
}

void TWinControl::WMEraseBkgnd(TMessage& Message) {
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
      auto painters = FBackgroundPainters;
      for (auto& p : painters) p.second(&canvas, Rect(0, 0, r.Width(), r.Height()));
    }
  }
  Message.Result = 1;
}

void TWinControl::AddBackgroundPainter(const void* Key, TBackgroundPainter Painter) {
  for (auto& p : FBackgroundPainters)
    if (p.first == Key) {
      p.second = std::move(Painter);
      Invalidate();
      return;
    }
  FBackgroundPainters.emplace_back(Key, std::move(Painter));
  Invalidate();
}

void TWinControl::RemoveBackgroundPainter(const void* Key) {
  auto it = std::remove_if(FBackgroundPainters.begin(), FBackgroundPainters.end(),
                           [Key](const auto& p) { return p.first == Key; });
  if (it == FBackgroundPainters.end()) return;
  FBackgroundPainters.erase(it, FBackgroundPainters.end());
  if (!ComponentState().Contains(csDestroying)) Invalidate();
}

void TWinControl::WMSize(TMessage& Message) {
  Realign();
  if (!FCreatingHandle && !ComponentState().Contains(csLoading)) Resize();
}

void TWinControl::WMSetFont(TMessage& Message) {
  if (FHandle) ApplyFontToWidget();
}

void TWinControl::WMSetFocus(TMessage& Message) {}
void TWinControl::WMKillFocus(TMessage& Message) {}

void TWinControl::ApplyFontToWidget() {
  if (!FHandle) return;
  FHandle->setFont(Font()->ToQFont());
  QPalette pal = FHandle->palette();
  QColor c = ColorToQColor(Font()->Color());
  // The disabled group keeps the system's grey text, so a disabled control looks disabled.
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) pal.setColor(g, r, c);
  FHandle->setPalette(pal);
}

void TWinControl::ApplyColorToWidget() {}

void TWinControl::CMFontChanged(TMessage& Message) {
  if (FHandle) Perform(WM_SETFONT, 0, 1);
  Invalidate();
  for (TControl* c : std::vector<TControl*>(FControls)) c->ParentFontChanged();
}

void TWinControl::CMColorChanged(TMessage& Message) {
  ApplyColorToWidget();
  Invalidate();
  for (TControl* c : std::vector<TControl*>(FControls)) c->ParentColorChanged();
}

void TWinControl::CMTextChanged(TMessage& Message) { Invalidate(); }

void TWinControl::CMEnabledChanged(TMessage& Message) {
  if (FHandle) FHandle->setEnabled(FEnabled);
  Invalidate();
}

void TWinControl::CMVisibleChanged(TMessage& Message) { UpdateWidgetVisibility(); }

void TWinControl::UpdateHint() {
  if (FHandle) FHandle->setToolTip(HintShowing() && !FHint.empty() ? SjisToQString(FHint) : QString());
  for (TControl* c : FControls)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->UpdateHint();
}

void TWinControl::PaintControls(QPainter& Painter) {
  for (TControl* c : std::vector<TControl*>(FControls)) {
    auto* g = dynamic_cast<TGraphicControl*>(c);
    if (!g || !g->FVisible || g->FWidth <= 0 || g->FHeight <= 0) continue;
    Painter.save();
    Painter.translate(g->FLeft, g->FTop);
    Painter.setClipRect(0, 0, g->FWidth, g->FHeight, Qt::IntersectClip);
    TCanvas* canvas = g->Canvas();
    canvas->BeginPaint(&Painter, g->FWidth, g->FHeight);
    try {
      TMessage m;
      m.Msg = WM_PAINT;
      m.WParam = reinterpret_cast<WPARAM>(canvas);
      g->WndProc(m);
    } catch (const std::exception& e) {
      ReportLater(e);
    }
    if (TComponent::Exists(g)) canvas->EndPaint();
    Painter.restore();
  }
}

// ---- Qt events

bool TWinControl::HandleQtEvent(QObject* Watched, QEvent* Event) {
  switch (Event->type()) {
    case QEvent::Paint: {
      if (Watched != FHandle || !dynamic_cast<TControlWidget*>(FHandle)) return false;
      DispatchScope scope;
      QPainter painter(FHandle);
      FPainter = &painter;
      FInPaint = true;
      try {
        int fw = FrameWidthNow();
        TRect r = ClientRect();
        if (fw > 0) {
          QRect all(0, 0, FHandle->width(), FHandle->height());
          if (fw >= 2) {
            painter.setPen(ColorToQColor(clBtnShadow));
            painter.drawLine(0, 0, all.width() - 2, 0);
            painter.drawLine(0, 0, 0, all.height() - 2);
            painter.setPen(ColorToQColor(clBtnHighlight));
            painter.drawLine(all.width() - 1, 0, all.width() - 1, all.height() - 1);
            painter.drawLine(0, all.height() - 1, all.width() - 1, all.height() - 1);
            painter.setPen(ColorToQColor(cl3DDkShadow));
            painter.drawLine(1, 1, all.width() - 3, 1);
            painter.drawLine(1, 1, 1, all.height() - 3);
            painter.setPen(ColorToQColor(cl3DLight));
            painter.drawLine(all.width() - 2, 1, all.width() - 2, all.height() - 2);
            painter.drawLine(1, all.height() - 2, all.width() - 2, all.height() - 2);
          } else {
            painter.setPen(ColorToQColor(clWindowFrame));
            painter.drawRect(0, 0, all.width() - 1, all.height() - 1);
          }
          painter.translate(fw, fw);
        }
        painter.setClipRect(0, 0, r.Width(), r.Height(), Qt::IntersectClip);
        Perform(WM_ERASEBKGND, 0, 0);
        Perform(WM_PAINT, 0, 0);
      } catch (const std::exception& e) {
        ReportLater(e);
      }
      if (TComponent::Exists(this)) {
        FPainter = nullptr;
        FInPaint = false;
      }
      return true;
    }
    case QEvent::Resize: {
      if (Watched != FHandle || FCreatingHandle) return false;
      QSize s = FHandle->size();
      if (s.width() == FWidth && s.height() == FHeight) return false;
      if (!FHandle->isWindow()) return false;
      DispatchScope scope;
      UpdateBoundsFields(FLeft, FTop, s.width(), s.height());
      RunGuarded([&] {
        TRect r = ClientRect();
        Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.Width(), r.Height()));
      });
      return false;
    }
    case QEvent::Move: {
      if (Watched == FHandle && FHandle->isWindow() && !FCreatingHandle) {
        QPoint p = FHandle->pos();
        FLeft = p.x();
        FTop = p.y();
      }
      return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      auto* me = static_cast<QMouseEvent*>(Event);
      auto* w = static_cast<QWidget*>(Watched);
      if (!FHandle || !FHandle->isEnabled() || !FEnabled) return true;
      DispatchScope scope;
      QPoint local = w == FHandle ? me->position().toPoint() : w->mapTo(FHandle, me->position().toPoint());
      local -= QPoint(FrameWidthNow(), FrameWidthNow());
      QPoint global = me->globalPosition().toPoint();
      SetCurrentInput(me->modifiers(), me->buttons());
      SetCurrentMousePos({global.x(), global.y()});
      UINT msg = WM_MOUSEMOVE;
      int base = me->button() == Qt::RightButton ? WM_RBUTTONDOWN : me->button() == Qt::MiddleButton ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
      switch (Event->type()) {
        case QEvent::MouseButtonPress: msg = static_cast<UINT>(base); break;
        case QEvent::MouseButtonRelease: msg = static_cast<UINT>(base + 1); break;
        case QEvent::MouseButtonDblClick: msg = static_cast<UINT>(base + 2); break;
        default: break;
      }
      bool used = false;
      RunGuarded([&] { used = DragMouseEvent(msg, {global.x(), global.y()}); });
      if (used || !TComponent::Exists(this)) return true;
      if (OnFrame(Event->type(), me->button(), me->buttons(), local)) {
        Event->accept();
        return true;
      }
      WPARAM keys = 0;
      if (me->buttons() & Qt::LeftButton) keys |= MK_LBUTTON;
      if (me->buttons() & Qt::RightButton) keys |= MK_RBUTTON;
      if (me->buttons() & Qt::MiddleButton) keys |= MK_MBUTTON;
      if (me->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
      if (me->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
      bool gone;
      bool native = RunAskingDefault([&] { Perform(msg, keys, MAKELPARAM(local.x(), local.y())); }, gone);
      if (gone) return true;
      if (native && !dynamic_cast<TControlWidget*>(w)) SendNative(Watched, Event);
      Event->accept();
      return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: return QtKey(Watched, static_cast<QKeyEvent*>(Event));
    case QEvent::FocusIn: {
      auto reason = static_cast<QFocusEvent*>(Event)->reason();
      if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
      TCustomForm* form = GetParentForm(this);
      if (form && form != this && form->FFocusedControl != this && CanFocus()) {
        DispatchScope scope;
        RunGuarded([&] { form->SetFocusedControl(this); });
      }
      return false;
    }
    case QEvent::ToolTip: {
      auto* he = static_cast<QHelpEvent*>(Event);
      auto* w = static_cast<QWidget*>(Watched);
      QPoint local = (w == FHandle ? he->pos() : w->mapTo(FHandle, he->pos())) - QPoint(FrameWidthNow(), FrameWidthNow());
      if (TControl* g = ControlAtPos({local.x(), local.y()}, true)) {
        if (g->HintShowing() && !g->Hint().empty()) {
          QRect rect(g->Left() + FrameWidthNow(), g->Top() + FrameWidthNow(), g->Width(), g->Height());
          QToolTip::showText(he->globalPos(), SjisToQString(g->Hint()), FHandle, rect);
        } else {
          QToolTip::hideText();
        }
        return true;
      }
      return false;
    }
    case QEvent::ContextMenu: return FPopupMenu != nullptr || dynamic_cast<TControlWidget*>(Watched) != nullptr;
    case QEvent::Close: {
      if (auto* form = dynamic_cast<TCustomForm*>(this); form && Watched == FHandle) {
        Event->ignore();
        DispatchScope scope;
        RunGuarded([&] { form->QtClose(); });
        return true;
      }
      return false;
    }
    default: return false;
  }
}

bool TWinControl::OnFrame(int Type, int Button, int Buttons, const QPoint& Local) {
  FFramePresses &= Buttons | Button;
  const bool inside = ClientRect().Contains(Point(Local.x(), Local.y()));
  switch (Type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (inside) return false;
      FFramePresses |= Button;
      return true;
    case QEvent::MouseButtonRelease:
      if (!(FFramePresses & Button)) return false;
      FFramePresses &= ~Button;
      return true;
    default: {
      // Outside the client area only a press that began inside it, or a capture, follows.
      if (inside) return false;
      TControl* cap = GetCaptureControl();
      bool captured = cap && (cap == this || cap->Parent() == this);
      return !captured && !(Buttons & ~FFramePresses);
    }
  }
}

bool TWinControl::RunAskingDefault(const std::function<void()>& Work, bool& Gone) {
  const bool saved = FDefaultRequested;
  FDefaultRequested = false;
  RunGuarded(Work);
  Gone = !TComponent::Exists(this);
  if (Gone) return false;
  const bool requested = FDefaultRequested;
  FDefaultRequested = saved;
  return requested;
}

bool TWinControl::QtKey(QObject* Watched, QKeyEvent* Event) {
  Event->accept();
  if (!FHandle || !FHandle->isEnabled() || !FEnabled) return true;
  DispatchScope scope;
  bool press = Event->type() == QEvent::KeyPress;
  Qt::KeyboardModifiers mods = Event->modifiers();
  SetCurrentInput(mods, QGuiApplication::mouseButtons());
  int qk = Event->key();
  if (qk == Qt::Key_Backtab) mods |= Qt::ShiftModifier;
  WORD vk = VirtualKeyOf(qk, mods);
  bool custom = dynamic_cast<TControlWidget*>(Watched) != nullptr;
  bool alt = (mods & Qt::AltModifier) != 0;

  bool gone;
  if (!press) {
    bool native = RunAskingDefault([&] { Perform(alt ? WM_SYSKEYUP : WM_KEYUP, vk, 0); }, gone);
    if (gone) return true;
    if (native && !custom) SendNative(Watched, Event);
    return true;
  }

  // Dialog keys: Tab and the arrows move the focus unless the control wants them.
  if (vk == VK_TAB || vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN) {
    LRESULT code = 0;
    RunGuarded([&] { code = Perform(WM_GETDLGCODE, 0, 0); });
    if (!TComponent::Exists(this)) return true;
    LRESULT mask = vk == VK_TAB ? DLGC_WANTTAB : DLGC_WANTARROWS;
    if (!(code & (mask | DLGC_WANTALLKEYS)) && !alt && !(vk == VK_TAB && (mods & Qt::ControlModifier))) {
      if (TCustomForm* form = GetParentForm(this)) {
        bool forward = vk == VK_TAB ? !(mods & Qt::ShiftModifier) : (vk == VK_RIGHT || vk == VK_DOWN);
        RunGuarded([&] { form->SelectNext(this, forward, vk == VK_TAB); });
      }
      return true;
    }
  }

  LPARAM keyData = Event->isAutoRepeat() ? (1 | (1 << 30)) : 1;
  bool passKey = RunAskingDefault([&] { Perform(alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, keyData); }, gone);
  if (gone) return true;

  // The characters, as Shift-JIS bytes.
  QString text = Event->text();
  AnsiString bytes;
  bool refused = false;
  if (text.isEmpty()) {
    switch (qk) {
      case Qt::Key_Escape: bytes = "\x1b"; break;
      case Qt::Key_Return:
      case Qt::Key_Enter: bytes = "\r"; break;
      case Qt::Key_Backspace: bytes = "\b"; break;
      case Qt::Key_Tab: bytes = "\t"; break;
      default: break;
    }
  } else {
    try {
      bytes = QStringToSjis(text);
    } catch (const Exception&) {
      refused = true;  // CP932 cannot hold it: the character is dropped
    }
  }
  if (alt) bytes.clear();
  AnsiString out;
  bool changed = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    bool lead = IsSjisLeadByte(static_cast<Byte>(bytes[i])) && i + 1 < bytes.size();
    size_t n = lead ? 2 : 1;
    AnsiString got;
    bool keep = true;
    for (size_t k = 0; k < n; ++k) {
      Byte b = static_cast<Byte>(bytes[i + k]);
      TMessage m;
      m.Msg = WM_CHAR;
      m.WParam = b;
      bool passed = RunAskingDefault([&] { WndProc(m); }, gone);
      if (gone) return true;
      if (!passed || m.WParam == 0) keep = false;
      else got += static_cast<char>(m.WParam);
      if (m.WParam != b) changed = true;
    }
    if (keep) out += got;
    i += n - 1;
  }
  if (custom) return true;
  if (!refused && passKey && !changed && out == bytes) {
    SendNative(Watched, Event);
    return true;
  }
  if (!out.empty() || passKey) {
    bool controlChar = out.size() == 1 && static_cast<Byte>(out[0]) < 0x20;
    QString newText = controlChar ? QString(QChar(out[0])) : SjisToQString(out);
    int key = passKey ? qk : (controlChar ? qk : Qt::Key_unknown);
    if (!passKey && !controlChar && out.empty()) return true;
    QKeyEvent again(QEvent::KeyPress, key, Event->modifiers(), newText, Event->isAutoRepeat());
    SendNative(Watched, &again);
  }
  return true;
}

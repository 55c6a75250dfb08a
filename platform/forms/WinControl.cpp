/*
 * Implements a windowed control that owns child controls. FControls holds the children in
 * insertion order, where the last one is topmost for hit testing. FTabList holds only the windowed
 * children, in tab order. Alignment can be deferred through FAlignLevel, FAlignPending and
 * FAlignControl, and it lays children out by carving up the client rectangle. Focus navigation
 * flattens the nested tab lists. Keys are routed through the parent form's key preview before
 * reaching the control. Children that leave the container clear the parent form's FActiveControl
 * and FFocusedControl so those pointers never outlive them.
 */
#include <algorithm>
#include <type_traits>

#include "platform/forms/Backend.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Forms.h"
#include "platform/rtl/Guard.h"
#include "platform/rtl/SysUtils.h"

using namespace forms_detail;

// ---------------------------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  // Marks destruction first if needed, so AlignDisabled holds and RemoveControl skips realigning
  // and detaching while the children below are freed.
  if (!ComponentState().Contains(csDestroying)) Destroying();
  LeaveParentForm();
  while (!FControls.empty()) FControls.back()->Free();
  DestroyHandle();
}

void TWinControl::BeforeDestruction() {
  LeaveParentForm();
  TControl::BeforeDestruction();
}

// Clears the form's pointers only when they name this control exactly. A form never clears its own
// entries here, and descendants are handled in RemoveControl.
void TWinControl::LeaveParentForm() {
  if (TCustomForm* f = GetParentForm(this); f && f != this) {
    if (f->FActiveControl == this) f->FActiveControl = nullptr;
    if (f->FFocusedControl == this) f->FFocusedControl = nullptr;
  }
}

TControl* TWinControl::Controls(int Index) const {
  // An out-of-range index goes to ListIndexError before the vector is touched.
  if (Index < 0 || Index >= ControlCount()) ListIndexError(Index);
  return FControls[static_cast<size_t>(Index)];
}

// Appending makes the new child topmost for ControlAtPos and last in tab order. Its native window
// is attached only if this control already has a handle.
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

// Unknown controls are ignored. The child is invalidated before it is erased, so the area it
// covered still gets repainted.
void TWinControl::RemoveControl(TControl* AControl) {
  auto it = std::find(FControls.begin(), FControls.end(), AControl);
  if (it == FControls.end()) return;
  AControl->Invalidate();
  FControls.erase(it);
  // This keeps a deferred realign from naming a child that has already left.
  if (FAlignControl == AControl) FAlignControl = nullptr;
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), w), FTabList.end());
    if (TCustomForm* f = GetParentForm(this)) {
      // ContainsControl walks up the FParent chain, so focus held anywhere inside the removed
      // subtree is cleared as well.
      if (f->FActiveControl && (f->FActiveControl == w || w->ContainsControl(f->FActiveControl))) f->FActiveControl = nullptr;
      if (f->FFocusedControl && (f->FFocusedControl == w || w->ContainsControl(f->FFocusedControl)))
        f->FFocusedControl = nullptr;
    }
    if (w->FHandle && !w->ComponentState().Contains(csDestroying)) DetachWindow(w->FHandle);
  }
  AControl->FParent = nullptr;
  if (AControl->FAlign != alNone && !ComponentState().Contains(csDestroying)) Realign();
}

// A control counts as containing itself, and a null Control gives false.
bool TWinControl::ContainsControl(const TControl* Control) const {
  for (const TControl* c = Control; c; c = c->FParent)
    if (c == this) return true;
  return false;
}

// Children are scanned from last to first, so the topmost one wins. For example, if A is inserted
// and then B, and both contain Pos, the result is B. Pos is in this control's client coordinates.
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

HWND TWinControl::Handle() {
  HandleNeeded();
  return FHandle;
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
  // The parent window is null when there is no parent, or when the parent has no handle yet.
  Params.WndParent = FParent ? FParent->FHandle : nullptr;
}

// A frame change moves the client area, so the windowed children's widget geometry is refreshed
// before the realign.
void TWinControl::FrameChanged() {
  for (TControl* c : FControls)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->UpdateWidgetGeometry();
  Realign();
  Invalidate();
}

int TWinControl::FrameWidthNow() const {
  TCreateParams p;
  const_cast<TWinControl*>(this)->CreateParams(p);
  // The frame width is recomputed from CreateParams on each call: 2 for a client edge, 1 for a
  // plain border, and 0 otherwise.
  return (p.ExStyle & WS_EX_CLIENTEDGE) ? 2 : (p.Style & WS_BORDER) ? 1 : 0;
}

TPoint TWinControl::ClientSizeFor(int AWidth, int AHeight) const {
  int fw = FrameWidthNow();
  // For example, 100x50 with WS_BORDER gives a 98x48 client area.
  return {AWidth - 2 * fw, AHeight - 2 * fw};
}

TRect TWinControl::ClientRect() const { return TControl::ClientRect(); }

// Sums offsets up the parent chain. For example, with the parent's origin at (10,20) and this
// control at Left 5, Top 7 with a client edge, the result is (17,29).
TPoint TWinControl::ClientOrigin() const {
  int fw = FrameWidthNow();
  if (!FParent) return {FLeft + fw, FTop + fw};
  TPoint p = FParent->ClientOrigin();
  return {p.X + FLeft + fw, p.Y + FTop + fw};
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (AWidth < 0) AWidth = 0;
  if (AHeight < 0) AHeight = 0;
  // Negative sizes are clamped to zero first. Identical bounds return before any realign or
  // repaint.
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  bool resized = AWidth != FWidth || AHeight != FHeight;
  UpdateBoundsFields(ALeft, ATop, AWidth, AHeight);
  if (FHandle) UpdateWidgetGeometry();
  if (resized) {
    if (FHandle) {
      TRect r = ClientRect();
      // With a handle, a resize goes through WM_SIZE, so WMSize both realigns and fires Resize.
      // Without a handle, it only realigns.
      Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.Width(), r.Height()));
    } else {
      Realign();
    }
  }
  RequestAlign();
}

void TWinControl::SetEnabled(bool Value) { TControl::SetEnabled(Value); }

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

// ---- alignment

void TWinControl::DisableAlign() { ++FAlignLevel; }

void TWinControl::EnableAlign() {
  // The counter never drops below zero. For example, two DisableAlign calls and one EnableAlign
  // call still leave alignment deferred.
  if (FAlignLevel > 0) --FAlignLevel;
  if (FAlignLevel == 0 && FAlignPending) Realign();
}

bool TWinControl::AlignDisabled() const {
  return FAlignLevel > 0 || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying);
}

void TWinControl::Realign() { AlignControl(nullptr); }

void TWinControl::AlignControl(TControl* AControl) {
  // Alignment is not reentered while children are being positioned. When alignment is disabled,
  // only a pending flag and the first requesting control are kept.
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
  // Resets FAligning even if AlignControls throws.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{FAligning};
  TRect r = ClientRect();
  AdjustClientRect(r);
  AlignControls(AControl, r);
}

// Runs one pass per alignment, in the order top, bottom, left, right, client. Each pass carves
// space out of Rect, so later passes get what remains.
void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
  auto insertBefore = [](TControl* c1, TControl* c2, TAlign a) {
    switch (a) {
      case alTop: return c1->Top() < c2->Top();
      // Bottom and right compare far edges with >=, so the control nearest the edge comes first
      // and takes the outermost slot.
      case alBottom: return c1->Top() + c1->Height() >= c2->Top() + c2->Height();
      case alLeft: return c1->Left() < c2->Left();
      case alRight: return c1->Left() + c1->Width() >= c2->Left() + c2->Width();
      default: return false;
    }
  };
  // Top and bottom keep the control's height and span the rect's width. Left and right keep its
  // width. Client takes the whole remaining rect. A negative span falls back to the control's own
  // size. For example, in (0,0,200,100), an alTop control of height 30 gets (0,0,200,30) and
  // Rect.Top becomes 30; an alBottom control of height 20 then gets top 80.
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
    // If SetBounds did not accept the requested size, Rect is corrected by the difference so the
    // next control starts right at this one's edge.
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
    // The requesting control is placed first, but it still yields to controls that insertBefore
    // ranks ahead of it.
    if (AControl && AControl->FParent == this && AControl->FAlign == a && AControl->FVisible) list.push_back(AControl);
    for (TControl* c : FControls) {
      if (c == AControl || c->FAlign != a || !c->FVisible) continue;
      size_t j = 0;
      while (j < list.size() && !insertBefore(c, list[j], a)) ++j;
      list.insert(list.begin() + static_cast<long>(j), c);
    }
    // SetBounds can run code that frees or reparents controls, so the loop iterates over a copy
    // and rechecks each control before positioning it.
    std::vector<TControl*> copy = list;
    for (TControl* c : copy)
      if (TComponent::Exists(c) && c->FParent == this) doPosition(c, a);
  }
}

void TWinControl::Loaded() {
  TControl::Loaded();
  // Tab orders read from a description count now that every sibling exists.
  std::stable_sort(FTabList.begin(), FTabList.end(), [](const TWinControl* a, const TWinControl* b) {
    // Controls with no stored order (-1) sort after every stored one, and stable_sort keeps their
    // insertion order.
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
  // The form itself is not checked. Every control between this one and the form must be visible
  // and enabled.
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
    // Focusing a form means activating it, and that happens only while it is showing.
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
  // While loading, the value is remembered for Loaded, because later siblings do not exist yet. It
  // is still applied now, clamped. For example, with 3 other entries, 10 becomes position 3.
  if (ComponentState().Contains(csLoading)) FStoredTabOrder = Value;
  if (!FParent) return;
  auto& v = FParent->FTabList;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  if (Value < 0) Value = 0;
  if (Value > static_cast<int>(v.size())) Value = static_cast<int>(v.size());
  v.insert(v.begin() + Value, this);
}

// Depth-first: each windowed child is followed by its own flattened list, which gives the tab
// sequence across nesting levels.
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
  // When CurControl is absent, the start is placed so that the first step lands on index 0 going
  // forward, or on the last index going backward.
  if (start < 0) start = GoForward ? n - 1 : 0;
  int i = start;
  // Each index is visited once and the loop stops back at the start. For example, with n=4 and
  // start=2 going forward, it visits 3, 0, 1 and 2.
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
  // Without the tab-stop check, the search is limited to direct children.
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
    // A key zeroed by the form is consumed and is never offered to the control.
    if (key == 0) {
      Message.WParam = 0;
      return true;
    }
  }
  Step(*Control, key);
  // Converting through the unsigned type stops a negative char from sign-extending into WParam.
  Message.WParam = static_cast<std::make_unsigned_t<Key>>(key);
  return key == 0;
}
}  // namespace

bool TWinControl::DoKeyDown(TMessage& Message) {
  TShiftState shift = KeyShiftState();
  return PreviewedKey<Word>(this, Message, [shift](TWinControl& c, Word& key) { c.KeyDown(key, shift); });
}

bool TWinControl::DoKeyUp(TMessage& Message) {
  TShiftState shift = KeyShiftState();
  return PreviewedKey<Word>(this, Message, [shift](TWinControl& c, Word& key) { c.KeyUp(key, shift); });
}

bool TWinControl::DoKeyPress(TMessage& Message) {
  return PreviewedKey<char>(this, Message, [](TWinControl& c, char& key) { c.KeyPress(key); });
}

void TWinControl::WMKeyDown(TMessage& Message) {
  // DefaultHandler runs only when the handlers left a nonzero key.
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
  // Mouse messages go to a non-windowed child: the capturing child if it is a direct one,
  // otherwise the child hit by ControlAtPos when nothing holds capture. Capture held elsewhere
  // leaves the message with this control.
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
      // Coordinates become local to the target. For example, point (50,40) on a child at (30,10)
      // becomes (20,30).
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
    // Any message other than WM_GETDLGCODE sets a flag, which RunAskingDefault reads back.
    default: FDefaultRequested = true; break;
  }
}

void TWinControl::WMPaint(TMessage& Message) {
  PaintWindow(reinterpret_cast<HDC>(Message.WParam));
  // The children without a window of their own are painted after this control's own surface, and
  // only when a painter is present.
  if (FPainter) PaintControls(*FPainter);
}

// Painters are keyed by pointer. An existing key is replaced in place and keeps its position. A
// new key is appended. Both cases repaint.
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
  // Nothing is repainted when no entry matched, or when this control is being destroyed.
  if (it == FBackgroundPainters.end()) return;
  FBackgroundPainters.erase(it, FBackgroundPainters.end());
  if (!ComponentState().Contains(csDestroying)) Invalidate();
}

void TWinControl::WMSize(TMessage& Message) {
  Realign();
  // Resize is suppressed while the handle is being created or while loading, but the realign still
  // runs.
  if (!FCreatingHandle && !ComponentState().Contains(csLoading)) Resize();
}

void TWinControl::WMSetFont(TMessage& Message) {
  if (FHandle) ApplyFontToWidget();
}

void TWinControl::WMSetFocus(TMessage& Message) {}

void TWinControl::WMKillFocus(TMessage& Message) {}

void TWinControl::ApplyColorToWidget() {}

void TWinControl::CMFontChanged(TMessage& Message) {
  // WM_SETFONT reaches WMSetFont, which applies the font to the widget.
  if (FHandle) Perform(WM_SETFONT, 0, 1);
  Invalidate();
  // The handlers iterate over a copy of the child list, because they may change it.
  for (TControl* c : std::vector<TControl*>(FControls)) c->ParentFontChanged();
}

void TWinControl::CMColorChanged(TMessage& Message) {
  ApplyColorToWidget();
  Invalidate();
  for (TControl* c : std::vector<TControl*>(FControls)) c->ParentColorChanged();
}

void TWinControl::CMTextChanged(TMessage& Message) { Invalidate(); }

void TWinControl::CMVisibleChanged(TMessage& Message) { UpdateWidgetVisibility(); }

// Returns whether Work reached DefaultHandler. The previous flag is restored afterwards, so nested
// calls don't clobber each other. If Work destroyed this control, Gone is set and no member is
// touched afterwards.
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

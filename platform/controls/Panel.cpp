/*
 * Paints a panel as up to three nested frames (outer bevel, a border in the panel's own color,
 * inner bevel) around a filled face with its caption. AdjustClientRect shrinks the client area by
 * the same insets Paint draws, so the bevel and border setters go through Changed.
 */
#include "platform/controls/ExtCtrls.h"

#include <algorithm>

namespace {
// A 3-D frame of Width pixels inside Rect, which shrinks by it.
void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopLeft, TColor BottomRight, int Width) {
  // Each pass draws one ring and moves every side in by a pixel: a Rect of 0,0,10,10 with Width 2
  // ends as 2,2,8,8. Once the rect is empty it stops, and Rect keeps the size it had then.
  for (int i = 0; i < Width; ++i) {
    if (Rect.Width() <= 0 || Rect.Height() <= 0) return;
    Canvas->Pen()->SetColor(TopLeft);
    Canvas->MoveTo(Rect.Left, Rect.Bottom - 1);
    Canvas->LineTo(Rect.Left, Rect.Top);
    Canvas->LineTo(Rect.Right, Rect.Top);
    Canvas->Pen()->SetColor(BottomRight);
    Canvas->MoveTo(Rect.Right - 1, Rect.Top);
    Canvas->LineTo(Rect.Right - 1, Rect.Bottom - 1);
    Canvas->LineTo(Rect.Left - 1, Rect.Bottom - 1);
    Rect.Left += 1;
    Rect.Top += 1;
    Rect.Right -= 1;
    Rect.Bottom -= 1;
  }
}
}  // namespace

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  FWidth = 185;
  FHeight = 41;
  FColor = clBtnFace;
  FParentColor = false;
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks,
                   csReplicatable};
}

// Bevels and borders change the inset AdjustClientRect gives, so aligned children are placed again
// before the repaint.
void TCustomPanel::Changed() {
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut Value) {
  FBevelInner = Value;
  Changed();
}

void TCustomPanel::SetBevelOuter(TBevelCut Value) {
  FBevelOuter = Value;
  Changed();
}

// A width below 1 becomes 1, so a bevel that is not bvNone is at least one pixel wide.
void TCustomPanel::SetBevelWidth(int Value) {
  FBevelWidth = std::max(1, Value);
  Changed();
}

void TCustomPanel::SetBorderWidth(int Value) {
  FBorderWidth = std::max(0, Value);
  Changed();
}

void TCustomPanel::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  FrameChanged();
}

void TCustomPanel::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  Invalidate();
}

void TCustomPanel::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

// A border of 2 with both bevels 1 wide gives an inset of 4 on every side, the sum of the rings
// Paint draws.
void TCustomPanel::AdjustClientRect(TRect& Rect) const {
  int inset = FBorderWidth;
  if (FBevelOuter != bvNone) inset += FBevelWidth;
  if (FBevelInner != bvNone) inset += FBevelWidth;
  Rect.Left += inset;
  Rect.Top += inset;
  Rect.Right -= inset;
  Rect.Bottom -= inset;
}

void TCustomPanel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  auto colors = [](TBevelCut cut, TColor& tl, TColor& br) {
    // Lowered puts the shadow on the top and left, and any other cut puts the highlight there.
    tl = cut == bvLowered ? clBtnShadow : clBtnHighlight;
    br = cut == bvLowered ? clBtnHighlight : clBtnShadow;
  };
  TColor tl, br;
  if (FBevelOuter != bvNone) {
    colors(FBevelOuter, tl, br);
    Frame3D(c, r, tl, br, FBevelWidth);
  }
  Frame3D(c, r, Color(), Color(), FBorderWidth);
  if (FBevelInner != bvNone) {
    colors(FBevelInner, tl, br);
    Frame3D(c, r, tl, br, FBevelWidth);
  }
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  AnsiString text = Caption();
  if (text.empty()) return;
  c->SetFont(Font());
  // The caption is drawn over the filled face without a background of its own; with no
  // DT_NOPREFIX, DrawText treats an & as an accelerator prefix.
  c->Brush()->SetStyle(bsClear);
  UINT flags = DT_VCENTER | DT_SINGLELINE | AlignmentFlag(FAlignment);
  DrawText(c->Handle(), text, &r, flags);
}

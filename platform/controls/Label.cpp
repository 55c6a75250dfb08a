/*
 * Draws a caption straight onto its parent's canvas. With AutoSize the bounds follow the measured
 * caption; this is recomputed after caption, font and accelerator changes and after loading, but
 * not during loading. Paint fills the background unless the label is transparent, and draws a
 * disabled caption embossed.
 */
#include "platform/controls/StdCtrls.h"

#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle = FControlStyle + csReplicatable;
  FWidth = 65;
  FHeight = 17;
}

void TCustomLabel::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  Invalidate();
}

void TCustomLabel::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  FAutoSize = Value;
  AdjustBounds();
}

void TCustomLabel::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  // A transparent label is not opaque, so what lies behind it shows through.
  if (Value)
    FControlStyle = FControlStyle - csOpaque;
  else
    FControlStyle = FControlStyle + csOpaque;
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
  if (Value == FShowAccelChar) return;
  FShowAccelChar = Value;
  // Showing "&" as a prefix changes the measured width, so the bounds are recomputed before the
  // repaint.
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}

void TCustomLabel::CMTextChanged(TMessage& Message) {
  TGraphicControl::CMTextChanged(Message);
  AdjustBounds();
}

void TCustomLabel::CMFontChanged(TMessage& Message) {
  TGraphicControl::CMFontChanged(Message);
  AdjustBounds();
}

void TCustomLabel::AdjustBounds() {
  if (!FAutoSize || ComponentState().Contains(csLoading)) return;
  TCanvas* c = Canvas();
  c->SetFont(Font());
  AnsiString text = Caption();
  // An empty caption, or a lone "&" read as a prefix, would measure as nothing, so a space is
  // measured to keep a line's height.
  if (text.empty() || (FShowAccelChar && text == "&")) text += ' ';
  TRect r{0, 0, 0, 0};
  // Without accelerator characters DT_NOPREFIX makes "&" count as plain text.
  UINT flags = DT_CALCRECT | (FShowAccelChar ? 0 : DT_NOPREFIX);
  DrawText(c->Handle(), text, &r, flags);
  int x = FLeft;
  // A right-justified label keeps its right edge: left 10 and width 65 with text 40 wide give left
  // 35.
  if (FAlignment == taRightJustify) x += FWidth - r.Right;
  SetBounds(x, FTop, r.Right, r.Bottom);
}

void TCustomLabel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  if (!FTransparent) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(r);
  }
  c->Brush()->SetStyle(bsClear);
  c->SetFont(Font());
  UINT flags = AlignmentFlag(FAlignment) | (FShowAccelChar ? 0 : DT_NOPREFIX);
  AnsiString text = Caption();
  if (!Enabled()) {
    // A disabled caption is drawn twice: a highlight copy one pixel down and right, then the
    // caption in the shadow colour.
    TRect shifted{r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
    c->Font()->SetColor(clBtnHighlight);
    DrawText(c->Handle(), text, &shifted, flags);
    c->Font()->SetColor(clBtnShadow);
  }
  DrawText(c->Handle(), text, &r, flags);
}

/*
 * Draws a group box as an etched frame whose top edge runs through the middle of the caption line,
 * with the caption painted over a patch of the box's colour. AdjustClientRect keeps child controls
 * below the caption line and 2 pixels inside the frame.
 */
#include "platform/controls/StdCtrls.h"

#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
  FWidth = 185;
  FHeight = 105;
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csReplicatable};
}

void TCustomGroupBox::AdjustClientRect(TRect& Rect) const {
  TCanvas* c = Canvas();
  c->SetFont(Font());
  // The child area starts a text line down plus the 2-pixel margin: with a text height of 12 its
  // top is 14.
  Rect.Top += c->TextHeight("0");
  Rect.Left += 2;
  Rect.Top += 2;
  Rect.Right -= 2;
  Rect.Bottom -= 2;
}

void TCustomGroupBox::Paint() {
  TCanvas* c = Canvas();
  c->SetFont(Font());
  int h = c->TextHeight("0");
  TRect r = ClientRect();
  // The frame's top sits at half the text height less one: h 12 gives 5.
  int top = h / 2 - 1;
  c->Brush()->SetStyle(bsClear);
  c->Pen()->SetColor(clBtnHighlight);
  // A light rectangle one pixel right and down of the dark one gives the etched edge.
  c->Rectangle(r.Left + 1, top + 1, r.Right, r.Bottom);
  c->Pen()->SetColor(clBtnShadow);
  c->Rectangle(r.Left, top, r.Right - 1, r.Bottom - 1);
  AnsiString text = Caption();
  if (!text.empty()) {
    // The caption starts 8 pixels in; DT_CALCRECT widens tr to the text's extent.
    TRect tr{8, 0, 8, h};
    DrawText(c->Handle(), text, &tr, DT_CALCRECT | DT_SINGLELINE);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    // Filling with the box colour hides the frame line behind the caption.
    c->FillRect(tr);
    c->Brush()->SetStyle(bsClear);
    DrawText(c->Handle(), text, &tr, DT_LEFT | DT_SINGLELINE);
  }
}

/*
 * Paints a status bar either as one plain text panel or as a row of panels laid left to right,
 * each with an optional one-pixel bevel and aligned text. The panels and the TStatusPanels list
 * invalidate the owning bar whenever they change.
 */
#include "platform/controls/ComCtrls.h"

#include <algorithm>

#include "platform/rtl/Sjis.h"

// A panel without an owner only stores the value.
void TStatusPanel::SetText(const AnsiString& Value) {
  if (Value == FText) return;
  FText = Value;
  if (FOwner) FOwner->Invalidate();
}

void TStatusPanel::SetWidth(int Value) {
  FWidth = Value;
  if (FOwner) FOwner->Invalidate();
}

void TStatusPanel::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  if (FOwner) FOwner->Invalidate();
}

void TStatusPanel::SetBevel(TStatusPanelBevel Value) {
  FBevel = Value;
  if (FOwner) FOwner->Invalidate();
}

// Indexes outside 0 to Count()-1 go to ListIndexError.
TStatusPanel* TStatusPanels::Items(int Index) const {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  return FItems[static_cast<size_t>(Index)].get();
}

// The new panel gets this list's owner, so its setters repaint that bar.
TStatusPanel* TStatusPanels::Add() {
  FItems.push_back(std::make_unique<TStatusPanel>(FOwner));
  FOwner->Invalidate();
  return FItems.back().get();
}

void TStatusPanels::Delete(int Index) {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  FItems.erase(FItems.begin() + Index);
  FOwner->Invalidate();
}

void TStatusPanels::Clear() {
  FItems.clear();
  FOwner->Invalidate();
}

TStatusBar::TStatusBar(TComponent* AOwner) : TCustomControl(AOwner), FPanels(std::make_unique<TStatusPanels>(this)) {
  FWidth = 185;
  FHeight = 19;
  FAlign = alBottom;
  FColor = clBtnFace;
  FParentColor = false;
  FControlStyle = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::SetSimplePanel(bool Value) {
  FSimplePanel = Value;
  Invalidate();
}

void TStatusBar::SetSimpleText(const AnsiString& Value) {
  if (Value == FSimpleText) return;
  FSimpleText = Value;
  // The text shows only in simple mode, so in other modes a change needs no repaint.
  if (FSimplePanel) Invalidate();
}

void TStatusBar::SetSizeGrip(bool Value) {
  FSizeGrip = Value;
  Invalidate();
}

void TStatusBar::Paint() {
  TCanvas* c = Canvas();
  TRect all = ClientRect();
  c->SetFont(Font());
  auto panel = [&](TRect r, const AnsiString& text, TAlignment align, TStatusPanelBevel bevel) {
    // A panel one pixel wide or less gets no bevel.
    if (bevel != pbNone && r.Width() > 1) {
      c->Pen()->SetColor(bevel == pbLowered ? clBtnShadow : clBtnHighlight);
      c->MoveTo(r.Left, r.Bottom - 1);
      c->LineTo(r.Left, r.Top);
      c->LineTo(r.Right, r.Top);
      c->Pen()->SetColor(bevel == pbLowered ? clBtnHighlight : clBtnShadow);
      c->MoveTo(r.Right - 1, r.Top + 1);
      c->LineTo(r.Right - 1, r.Bottom - 1);
      c->LineTo(r.Left, r.Bottom - 1);
    }
    // The text sits 2 pixels in from the sides and 1 from the top and bottom; DT_NOPREFIX shows &
    // as itself.
    TRect t{r.Left + 2, r.Top + 1, r.Right - 2, r.Bottom - 1};
    c->Brush()->SetStyle(bsClear);
    UINT flags = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | AlignmentFlag(align);
    DrawText(c->Handle(), text, &t, flags);
  };
  // The top two pixels of the client area are left out of every panel.
  TRect body{all.Left, all.Top + 2, all.Right, all.Bottom};
  if (FSimplePanel) {
    panel(body, FSimpleText, taLeftJustify, pbNone);
    return;
  }
  int x = 0;
  for (int i = 0; i < FPanels->Count(); ++i) {
    TStatusPanel* p = FPanels->Items(i);
    bool last = i == FPanels->Count() - 1;
    // In a 200-pixel bar with widths 50, 60 and 30, the panels span 0-50, 52-112 and 114-200. The
    // last one fills to the right edge, a negative width counts as 0, and a 2-pixel gap follows
    // each panel.
    int right = last ? all.Right : std::min(all.Right, x + std::max(0, p->Width()));
    panel(TRect{x, body.Top, right, body.Bottom}, p->Text(), p->Alignment(), p->Bevel());
    x = right + 2;
    // Panels that would start at or past the right edge are not drawn.
    if (x >= all.Right) break;
  }
}

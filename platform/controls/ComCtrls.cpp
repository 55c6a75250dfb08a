/*
 * Implements the status bar and the date picker. Each panel setter stores its value and asks the
 * owning bar to repaint, and Paint draws every panel from the stored values. The picker keeps its
 * date in FDate and mirrors it into a QDateEdit. ShowDate pushes FDate out to the widget, and the
 * dateChanged handler pulls user edits back in and calls Change.
 */
#include "platform/controls/ComCtrls.h"

#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

#include "platform/forms/qt/QtBridge.h"
#include "platform/rtl/Sjis.h"

// ---------------------------------------------------------------------------------------------
// Status bar.

void TStatusPanel::SetText(const AnsiString& Value) {
  // An unchanged text returns before the repaint, and a panel without a bar skips the repaint.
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

TStatusPanel* TStatusPanels::Items(int Index) const {
  // Indexes run from 0 to Count() - 1; any other index raises through ListIndexError before the
  // vector is touched.
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  return FItems[static_cast<size_t>(Index)].get();
}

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
  // Draws one panel: a two-tone bevel, with the shadow at left and top when lowered and the
  // highlight there when raised, then its text with a clear brush so the bar's colour shows
  // through.
  auto panel = [&](TRect r, const AnsiString& text, TAlignment align, TStatusPanelBevel bevel) {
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
    // The text sits 2 pixels in from each side and 1 from the top and bottom, on one line centred
    // vertically, with & drawn as itself.
    TRect t{r.Left + 2, r.Top + 1, r.Right - 2, r.Bottom - 1};
    c->Brush()->SetStyle(bsClear);
    UINT flags = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | AlignmentFlag(align);
    DrawText(c->Handle(), text, &t, flags);
  };
  TRect body{all.Left, all.Top + 2, all.Right, all.Bottom};
  if (FSimplePanel) {
    panel(body, FSimpleText, taLeftJustify, pbNone);
    return;
  }
  // Panels run left to right with 2 pixels between them. Each is clipped to the bar, a negative
  // width counts as 0 and the last runs to the right edge. For a bar 185 wide with three panels of
  // width 50 this gives 0–50, 52–102 and 104–185. Once x reaches the right edge, the remaining
  // panels are not drawn.
  int x = 0;
  for (int i = 0; i < FPanels->Count(); ++i) {
    TStatusPanel* p = FPanels->Items(i);
    bool last = i == FPanels->Count() - 1;
    int right = last ? all.Right : std::min(all.Right, x + std::max(0, p->Width()));
    panel(TRect{x, body.Top, right, body.Bottom}, p->Text(), p->Alignment(), p->Bevel());
    x = right + 2;
    if (x >= all.Right) break;
  }
}

// ---------------------------------------------------------------------------------------------
// Date picker.

namespace {
// The dates the picker shows.
const QDate kFirstDate(1601, 1, 1);
const QDate kLastDate(9999, 12, 31);

QDate ToQDate(TDateTime v) {
  int y, m, d;
  DecodeDate(v, y, m, d);
  QDate q(y, m, d);
  // Dates before 1601-01-01 or after 9999-12-31 are shown at the nearer end; FDate itself keeps
  // its value.
  return q < kFirstDate ? kFirstDate : q > kLastDate ? kLastDate : q;
}

QString DisplayFormat(TDTDateFormat Format) {
  // The short format comes from the program's ShortDateFormat, the long one from the system
  // locale.
  return Format == dfShort ? SjisToQString(ShortDateFormat()) : QLocale::system().dateFormat(QLocale::LongFormat);
}
}  // namespace

TDateTimePicker::TDateTimePicker(TComponent* AOwner) : TWinControl(AOwner) {
  FWidth = 186;
  FHeight = 21;
  FTabStop = true;
  FColor = clWindow;
  FParentColor = false;
  FDate = ::Date();
}

QDateEdit* TDateTimePicker::Picker() const { return static_cast<QDateEdit*>(FHandle); }

QWidget* TDateTimePicker::CreateWidget(QWidget* ParentWidget, const TCreateParams&) {
  auto* p = new QDateEdit(ParentWidget);
  // Only dmComboBox gives the drop-down calendar.
  p->setCalendarPopup(FDateMode == dmComboBox);
  p->setDateRange(kFirstDate, kLastDate);
  return p;
}

void TDateTimePicker::WidgetCreated() {
  QDateEdit* p = Picker();
  p->setLocale(QLocale::system());
  p->setDisplayFormat(DisplayFormat(FDateFormat));
  if (QLineEdit* e = p->findChild<QLineEdit*>()) WatchWidget(e);
  ShowDate();
  QObject::connect(p, &QDateEdit::dateChanged, [this](const QDate& d) {
    // ShowDate sets FSyncing while it writes the widget, so only a date the user picks updates
    // FDate and calls Change.
    if (FSyncing) return;
    forms_detail::Guarded([&] {
      FDate = EncodeDate(d.year(), d.month(), d.day());
      Change();
    });
  });
}

void TDateTimePicker::ShowDate() {
  if (QDateEdit* p = Picker()) {
    FSyncing = true;
    QSignalBlocker b(p);
    p->setDate(ToQDate(FDate));
    FSyncing = false;
  }
}

void TDateTimePicker::SetDate(TDateTime Value) {
  int y, m, d;
  DecodeDate(Value, y, m, d);
  // Decoding and encoding again drops any time part, so Date() always holds a whole day.
  FDate = EncodeDate(y, m, d);
  ShowDate();
}

void TDateTimePicker::SetDateFormat(TDTDateFormat Value) {
  FDateFormat = Value;
  if (QDateEdit* p = Picker()) p->setDisplayFormat(DisplayFormat(Value));
}

void TDateTimePicker::SetDateMode(TDTDateMode Value) {
  FDateMode = Value;
  if (QDateEdit* p = Picker()) p->setCalendarPopup(Value == dmComboBox);
}

void TDateTimePicker::ApplyColorToWidget() { forms_detail::SetBaseColor(FHandle, Color()); }

void TDateTimePicker::Change() {
  if (OnChange) OnChange(this);
}

void TDateTimePicker::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_GETDLGCODE) {
    // Arrow keys and characters go to the picker instead of moving focus between controls.
    Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
    return;
  }
  TWinControl::Dispatch(Message);
}

/*
 * Wraps a QDateEdit as a date picker whose value is kept in FDate (date part only) and pushed to
 * the widget by ShowDate. Dates the user picks arrive through dateChanged, are stored in FDate and
 * raise Change. ShowDate sets FSyncing and blocks signals so its own updates do not come back.
 * Dates outside kFirstDate..kLastDate are clamped for display only, and FDate keeps the value it
 * was given.
 */
#include "platform/controls/ComCtrls.h"

#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>

#include "platform/forms/qt/QtBridge.h"
#include "platform/rtl/Sjis.h"

namespace {
// The dates the picker shows.
const QDate kFirstDate(1601, 1, 1);
// Given to the widget as its date range in CreateWidget and used by ToQDate to clamp.
const QDate kLastDate(9999, 12, 31);

QDate ToQDate(TDateTime v) {
  int y, m, d;
  DecodeDate(v, y, m, d);
  QDate q(y, m, d);
  // A date in the year 1500 is shown as 1601-01-01 and one past 9999 as 9999-12-31; FDate itself
  // is not changed.
  return q < kFirstDate ? kFirstDate : q > kLastDate ? kLastDate : q;
}

QString DisplayFormat(TDTDateFormat Format) {
  // dfShort uses the program's short date format; otherwise the system's long date format is used.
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
  // The calendar pops up only in dmComboBox mode.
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
    if (FSyncing) return;
    forms_detail::Guarded([&] {
      // Only year, month and day come back from the widget.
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
  // Decoding and re-encoding year, month and day drops any time part: noon on a day is stored as
  // that day's start.
  FDate = EncodeDate(y, m, d);
  ShowDate();
}

void TDateTimePicker::SetDateFormat(TDTDateFormat Value) {
  FDateFormat = Value;
  // A live widget gets the new format at once; otherwise WidgetCreated applies it.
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
    Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
    return;
  }
  TWinControl::Dispatch(Message);
}

// The main window's schedule commands: new entry, delete, modify, jump to an entry's day, the
// two view switches and the day synchronisation of the three calendars.
#include "calendar/Julius.h"
#include "client/ScheduleProtocol.h"
#include "client/ScheduleStore.h"
#include "client/Unit1.h"
#include "client/Unit2.h"
#include "client/Unit5.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

namespace korinta {

namespace {

// The selected list line taken apart; false when no line is selected.
bool SelectedEntry(int& Position, TData& Data) {
  // ItemIndex is below zero when no line is selected; Data is then left as it was.
  Position = Form1->ListBox1->ItemIndex();
  if (Position < 0) return false;
  Data = ParseScheduleListLine(Form1->ListBox1->Items()->Strings(Position));
  return true;
}

// The entry's day, built from the three date texts of the parsed list line.
TDateTime EntryDate(const TData& Data) {
  return EncodeDate(StrToInt(Data.YearText), StrToInt(Data.MonthText), StrToInt(Data.DayText));
}

}  // namespace

void TForm1::MonthlyCalendar1DblClick(TObject*) {
  TForm2* d = Form2;
  // Cleared so that no entry from an earlier modify is left for the dialog's apply to replace.
  ModifiedEntry.clear();
  d->SetCaption("予定入力"_sj);
  TStrings* persons = d->ComboBox1->Items();
  // The first person in the list is preselected; with an empty list the text is empty.
  d->ComboBox1->SetText(persons->Count() > 0 ? persons->Get(0) : AnsiString());
  d->Edit1->SetText(AnsiString());
  d->DateTimePicker1->SetDate(JulianToDateTime(MonthlyCalendar1->JuliusDay()));
  // The new-entry dialog enables Button2, Label4 and the system menu; U1Click turns all three off
  // for a modify.
  d->Button2->SetEnabled(true);
  d->Label4->SetEnabled(true);
  d->SetBorderIcons(d->BorderIcons() + biSystemMenu);
  d->ShowModal();
}

void TForm1::Delete1Click(TObject*) {
  int position;
  TData data;
  if (!SelectedEntry(position, data)) return;
  // Unless CheckBox1 is checked, the delete goes to the server as a request with the list position
  // and the entry line, and the store is not touched here.
  if (!Form5->CheckBox1->Checked()) {
    SendRequest(DeleteEntryRequest(position, data.EntryLine));
    return;
  }
  TLocalChange change;
  // -1 when the store has no exact copy; nothing is removed then, but the change is still saved.
  const int found = FindScheduleEntryExactFirst(data.EntryLine);
  if (found >= 0) RemoveScheduleEntry(found, position);
  change.Save();
}

void TForm1::U1Click(TObject*) {
  TForm2* d = Form2;
  ModifiedEntry.clear();
  d->Button2->SetEnabled(false);
  d->Label4->SetEnabled(false);
  d->SetBorderIcons(d->BorderIcons() - biSystemMenu);
  d->SetCaption("予定修正"_sj);
  d->ComboBox1->SetText(AnsiString());

  // The dialog is set up before the selection check, so with nothing selected it is left prepared
  // but not shown.
  int position;
  TData data;
  if (!SelectedEntry(position, data)) return;
  const AnsiString& bracket = data.BracketText;
  // The brackets are stripped: "[abc]" gives "abc", and a text shorter than two bytes gives an
  // empty edit.
  d->Edit1->SetText(bracket.size() >= 2 ? bracket.substr(1, bracket.size() - 2) : AnsiString());
  d->DateTimePicker1->SetDate(EntryDate(data));
  // The old entry stays in the store and the list until the dialog's apply replaces it.
  ModifiedEntry = data.EntryLine;
  d->ShowModal();
}

void TForm1::N1Click(TObject*) {
  int position;
  TData data;
  if (!SelectedEntry(position, data)) return;
  // The entry's day goes to the monthly calendar first; the weekly and daily calendars then take
  // its Julian day.
  MonthlyCalendar1->SetJuliusDay(ToJulian(StrToInt(data.YearText), static_cast<Byte>(StrToInt(data.MonthText)),
                                          static_cast<Byte>(StrToInt(data.DayText))));
  WeeklyCalendar1->SetJuliusDay(MonthlyCalendar1->JuliusDay());
  DailyCalendar1->SetJuliusDay(MonthlyCalendar1->JuliusDay());
  RefreshMonthCaption();
}

void TForm1::ToolbarButton971Click(TObject*) {
  // The daily calendar and the list share one place; the caption names whichever is shown.
  if (DailyCalendar1->Visible()) {
    DailyCalendar1->SetVisible(false);
    ListBox1->SetVisible(true);
    Panel4->SetCaption("予定一覧"_sj);
  } else {
    DailyCalendar1->SetVisible(true);
    ListBox1->SetVisible(false);
    Panel4->SetCaption("日めくりカレンダ"_sj);
  }
}

void TForm1::Panel4DblClick(TObject*) {
  if (Panel1->Visible()) {
    Panel1->SetVisible(false);
    Panel2->SetVisible(false);
    Panel6->SetVisible(false);
  } else {
    Panel1->SetVisible(true);
    Panel2->SetVisible(true);
    // Panel6 comes back only when CheckBox2 is checked.
    if (Form5->CheckBox2->Checked()) Panel6->SetVisible(true);
  }
}

void TForm1::MonthlyCalendar1DayChange(TObject*, int, Byte, Byte) {
  WeeklyCalendar1->SetJuliusDay(MonthlyCalendar1->JuliusDay());
  DailyCalendar1->SetJuliusDay(MonthlyCalendar1->JuliusDay());
  RefreshMonthCaption();
}

void TForm1::WeeklyCalendar1DayChange(TObject*, int, Byte, Byte) {
  DailyCalendar1->SetJuliusDay(WeeklyCalendar1->JuliusDay());
  MonthlyCalendar1->SetJuliusDay(WeeklyCalendar1->JuliusDay());
}

void TForm1::ToolbarButton974Click(TObject*) {
  // Runs the same handler as a double click on the monthly calendar, and only when one is
  // assigned.
  if (MonthlyCalendar1->OnDblClick) MonthlyCalendar1->OnDblClick(this);
}

void TForm1::ToolbarButton975Click(TObject*) {
  if (Delete1->OnClick) Delete1->OnClick(this);
}

void TForm1::ToolbarButton976Click(TObject*) {
  if (U1->OnClick) U1->OnClick(this);
}

}  // namespace korinta

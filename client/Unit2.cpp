// Unit2, TForm2 (Form2): the entry dialog, "予定入力", which adds an entry or modifies one.
#include "client/Unit2.h"

#include "client/ScheduleProtocol.h"
#include "client/ScheduleStore.h"
#include "client/Unit1.h"
#include "client/Unit5.h"
#include "platform/forms/Dialogs.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

namespace korinta {

// Collects a person, a text and a date, and turns them into one comma-separated schedule line. The
// person combo box is refilled from "User.dat" on each activation; picking a name moves it to the
// top, and leaving the box with a new name appends it and rewrites the file. Button1Click checks
// the text, puts the person in front of it and builds the line. It then either writes the line
// through the store functions, when the settings dialog's CheckBox1 is checked, or sends it
// through Form1. A disabled Button2 marks the modify mode, in which Form1->ModifiedEntry names the
// entry being replaced.
TForm2* Form2 = nullptr;

TForm2::TForm2(TComponent* AOwner) : TForm(AOwner) { ReadComponentResource(this, ":/client/Unit2.desc"); }

void TForm2::DeclarePublished(TPublishedTable& P) {
  TForm::DeclarePublished(P);
  P.Field("MDIWallpaper1", MDIWallpaper1)
      .Field("Label5", Label5)
      .Field("ComboBox1", ComboBox1)
      .Field("Label6", Label6)
      .Field("RgnBtn1", RgnBtn1)
      .Field("RgnBtn2", RgnBtn2)
      .Field("RgnBtn3", RgnBtn3)
      .Field("RgnBtn4", RgnBtn4)
      .Field("RgnBtn5", RgnBtn5)
      .Field("RgnBtn6", RgnBtn6)
      .Field("Label2", Label2)
      .Field("Edit1", Edit1)
      .Field("Label1", Label1)
      .Field("DateTimePicker1", DateTimePicker1)
      .Field("Button1", Button1)
      .Field("Label3", Label3)
      .Field("Button2", Button2)
      .Field("Label4", Label4)
      .Field("PopupMenu1", PopupMenu1)
      .Field("Delete1", Delete1);
  P.Method("FormActivate", &TForm2::FormActivate)
      .Method("ComboBox1Click", &TForm2::ComboBox1Click)
      .Method("ComboBox1Exit", &TForm2::ComboBox1Exit)
      .Method("ComboBox1KeyUp", &TForm2::ComboBox1KeyUp)
      .Method("ComboBox1KeyPress", &TForm2::ComboBox1KeyPress)
      .Method("Delete1Click", &TForm2::Delete1Click)
      .Method("RgnBtn1Click", &TForm2::RgnBtn1Click)
      .Method("RgnBtn2Click", &TForm2::RgnBtn2Click)
      .Method("RgnBtn3Click", &TForm2::RgnBtn3Click)
      .Method("RgnBtn4Click", &TForm2::RgnBtn4Click)
      .Method("RgnBtn5Click", &TForm2::RgnBtn5Click)
      .Method("RgnBtn6Click", &TForm2::RgnBtn6Click)
      .Method("Button1Click", &TForm2::Button1Click)
      .Method("Button2Click", &TForm2::Button2Click);
}

namespace {

// The quick texts 1 to 6 of the settings dialog.
TEdit* QuickText(int Number) {
  // Number must be 1 to 6: 1 gives Form5->Edit4 and 6 gives Form5->Edit9.
  TEdit* texts[] = {Form5->Edit4, Form5->Edit5, Form5->Edit6, Form5->Edit7, Form5->Edit8, Form5->Edit9};
  return texts[Number - 1];
}

// Pads a single digit only, so 7 becomes "07" and 12 stays "12"; this suits months and days.
AnsiString TwoDigits(int Value) { return (Value < 10 ? "0" : "") + IntToStr(Value); }

AnsiString PersonFilePath() { return JoinPath(ProgramFolder(), "User.dat"); }

}  // namespace

// Hints are set again on each activation, so edits made in the settings dialog show up. The box
// text is kept across the reload of the items and then set back.
void TForm2::FormActivate(TObject*) {
  TRgnBtn* quick[] = {RgnBtn1, RgnBtn2, RgnBtn3, RgnBtn4, RgnBtn5, RgnBtn6};
  for (int i = 0; i < 6; ++i) quick[i]->SetHint(QuickText(i + 1)->Text());
  const AnsiString person = ComboBox1->Text();
  ComboBox1->Items()->LoadFromFile(PersonFilePath());
  ComboBox1->SetText(person);
  FocusControl(ComboBox1);
}

void TForm2::ComboBox1Click(TObject*) {
  const int picked = ComboBox1->ItemIndex();
  // ItemIndex -1 (nothing picked) and 0 (already on top) leave the list alone.
  if (picked <= 0) return;
  TStrings* names = ComboBox1->Items();
  const AnsiString name = names->Get(picked);
  names->Delete(picked);
  // With A,B,C,D, picking C gives C,A,B,D with index 0 selected. The new order is not saved here;
  // it reaches the file only if a later exit saves the list.
  names->Insert(0, name);
  ComboBox1->SetItemIndex(0);
}

void TForm2::ComboBox1Exit(TObject*) {
  const AnsiString name = ComboBox1->Text();
  TStrings* names = ComboBox1->Items();
  // An empty name or one already listed changes nothing, and the file is not written.
  if (name.empty() || names->IndexOf(name) >= 0) return;
  names->Add(name);
  // Adding to the list may select nothing; the typed name stays in the box.
  ComboBox1->SetText(name);
  // The whole list is written, so reorders and deletions made since activation are saved with the
  // new name.
  names->SaveToFile(PersonFilePath());
}

void TForm2::ComboBox1KeyUp(TObject*, Word& Key, TShiftState) {
  if (Key == 13) FocusControl(Edit1);
}

void TForm2::ComboBox1KeyPress(TObject*, char& Key) {
  if (Key == 27) Close();
}

void TForm2::Delete1Click(TObject*) {
  const int selected = ComboBox1->ItemIndex();
  // Removes the name from the in-memory list only; "User.dat" changes when a later exit saves the
  // list.
  if (selected >= 0) ComboBox1->Items()->Delete(selected);
}

void TForm2::RgnBtn1Click(TObject*) { Edit1->SetText(QuickText(1)->Text()); }
void TForm2::RgnBtn2Click(TObject*) { Edit1->SetText(QuickText(2)->Text()); }
void TForm2::RgnBtn3Click(TObject*) { Edit1->SetText(QuickText(3)->Text()); }
void TForm2::RgnBtn4Click(TObject*) { Edit1->SetText(QuickText(4)->Text()); }
void TForm2::RgnBtn5Click(TObject*) { Edit1->SetText(QuickText(5)->Text()); }
void TForm2::RgnBtn6Click(TObject*) { Edit1->SetText(QuickText(6)->Text()); }

void TForm2::Button1Click(TObject*) {
  // Only the typed text is tested, before the person is put in front of it.
  if (Edit1->Text().empty()) {
    ShowMessage("内容が記述されてませんよ？"_sj);
    FocusControl(Edit1);
    return;
  }
  const AnsiString typed = Edit1->Text();
  // The person is joined straight onto the text with no separator: "Sato" and "meeting" give
  // "Satomeeting".
  Edit1->SetText(ComboBox1->Text() + typed);
  const AnsiString text = Edit1->Text();
  // The scan covers the person name as well, since it reads the joined text. A comma would split
  // the field, because the entry line uses commas between fields.
  for (const char c : text) {
    if (c == ',') {
      ShowMessage("\",\"記号は使えません。"_sj);
      Edit1->SetText(AnsiString());
      return;
    }
    if (c == ' ') {
      ShowMessage("半角空白は使えません。"_sj);
      Edit1->SetText(AnsiString());
      return;
    }
  }

  int year, month, day;
  DecodeDate(DateTimePicker1->Date(), year, month, day);
  TData d;
  d.YearText = IntToStr(year);
  d.MonthText = TwoDigits(month);
  d.DayText = TwoDigits(day);
  d.BracketText = "[" + text + "]";
  // With month 3, day 5 and text "Satomeeting", the line is year,year,03,05,,,[Satomeeting], with
  // the year written twice and two fields left empty.
  d.EntryLine = d.YearText + "," + d.YearText + "," + d.MonthText + "," + d.DayText + ",,," + d.BracketText;
  // The server cuts a request longer than one receive: such an entry could never be sent whole,
  // nor deleted later.
  if (!EntryRequestsFit(d.EntryLine)) {
    ShowMessage("内容が長すぎます。"_sj);
    // The box gets back the text without the person, so a retry does not add the person twice.
    Edit1->SetText(typed);
    return;
  }

  // The modify mode replaces the entry the command took from the list.
  const AnsiString replaced = Button2->Enabled() ? AnsiString() : Form1->ModifiedEntry;
  try {
    // CheckBox1 of the settings dialog chooses the store path over sending a request.
    if (Form5->CheckBox1->Checked()) {
      TLocalChange change;
      if (!replaced.empty()) RemoveStoredEntry(replaced);
      AddScheduleEntry(d.EntryLine);
      // Save runs only after both the removal and the addition have returned; an exception skips
      // it.
      change.Save();
    } else {
      // -1 when nothing is replaced or the replaced entry's list line is not found; the new line
      // is then sent as a plain add.
      const int listed = replaced.empty() ? -1 : FindScheduleListLine(ScheduleListLineOf(replaced));
      if (listed >= 0)
        Form1->SendRequestsInTurn(DeleteEntryRequest(listed, replaced), AddEntryRequest(d.EntryLine));
      else
        Form1->SendRequest(AddEntryRequest(d.EntryLine));
    }
  } catch (...) {
    // On any failure the typed text comes back without the person and the exception goes on.
    // ModifiedEntry is kept and the dialog stays open.
    Edit1->SetText(typed);
    throw;
  }
  // Cleared only after the entry was stored or sent.
  Form1->ModifiedEntry.clear();
  Close();
}

void TForm2::Button2Click(TObject*) {
  // In the modify mode Button2 is disabled, so this closes nothing then.
  if (Button2->Enabled()) Close();
}

}  // namespace korinta

// Unit3, TForm3 (Form3): the jump dialog, "ジャンプ", which moves the monthly calendar to a date.
#include "client/Unit3.h"

#include "calendar/Julius.h"
#include "client/Unit1.h"

namespace korinta {

// Moves Form1's monthly calendar to a chosen date. The picker's date is turned into a Julian day
// number, handed to the calendar, and the dialog closes. Enter in the picker does the same, while
// Esc or the cancel button closes without moving the calendar.
TForm3* Form3 = nullptr;

TForm3::TForm3(TComponent* AOwner) : TForm(AOwner) { ReadComponentResource(this, ":/client/Unit3.desc"); }

void TForm3::DeclarePublished(TPublishedTable& P) {
  TForm::DeclarePublished(P);
  P.Field("MDIWallpaper1", MDIWallpaper1)
      .Field("Label1", Label1)
      .Field("DateTimePicker1", DateTimePicker1)
      .Field("Button1", Button1)
      .Field("Label3", Label3)
      .Field("Button2", Button2)
      .Field("Label2", Label2);
  P.Method("Button1Click", &TForm3::Button1Click)
      .Method("Button2Click", &TForm3::Button2Click)
      .Method("DateTimePicker1KeyDown", &TForm3::DateTimePicker1KeyDown);
}

void TForm3::Button1Click(TObject*) {
  Form1->MonthlyCalendar1->SetJuliusDay(DateTimeToJulian(DateTimePicker1->Date()));
  Close();
}

void TForm3::Button2Click(TObject*) { Close(); }

void TForm3::DateTimePicker1KeyDown(TObject*, Word& Key, TShiftState) {
  if (Key == 13) {
    // Enter goes through the Jump handler, so it also closes the dialog.
    Button1Click(this);
  } else if (Key == 27) {
    Close();
  }
}

}  // namespace korinta

#include "client/Unit2.h"

namespace korinta {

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

// The dialog's behaviour comes with the schedule commands.
void TForm2::FormActivate(TObject*) {}
void TForm2::ComboBox1Click(TObject*) {}
void TForm2::ComboBox1Exit(TObject*) {}
void TForm2::ComboBox1KeyUp(TObject*, Word&, TShiftState) {}
void TForm2::ComboBox1KeyPress(TObject*, char&) {}
void TForm2::Delete1Click(TObject*) {}
void TForm2::RgnBtn1Click(TObject*) {}
void TForm2::RgnBtn2Click(TObject*) {}
void TForm2::RgnBtn3Click(TObject*) {}
void TForm2::RgnBtn4Click(TObject*) {}
void TForm2::RgnBtn5Click(TObject*) {}
void TForm2::RgnBtn6Click(TObject*) {}
void TForm2::Button1Click(TObject*) {}
void TForm2::Button2Click(TObject*) {}

}  // namespace korinta

#include "client/Unit4.h"

#include "client/Unit5.h"
#include "platform/rtl/SysUtils.h"

namespace korinta {

TForm4* Form4 = nullptr;

AnsiString SkinFolder(const AnsiString& Name) {
  const AnsiString base = Form5->CheckBox4->Checked() ? Form5->Edit3->Text() : ProgramFolder();
  return base + "/skin/" + Name + "/";
}

TForm4::TForm4(TComponent* AOwner) : TForm(AOwner) { ReadComponentResource(this, ":/client/Unit4.desc"); }

void TForm4::DeclarePublished(TPublishedTable& P) {
  TForm::DeclarePublished(P);
  P.Field("MDIWallpaper1", MDIWallpaper1)
      .Field("Image1", Image1)
      .Field("RgnBtn1", RgnBtn1)
      .Field("RgnBtn2", RgnBtn2)
      .Field("RgnBtn3", RgnBtn3)
      .Field("Label4", Label4)
      .Field("GroupBox1", GroupBox1)
      .Field("MDIWallpaper2", MDIWallpaper2)
      .Field("Button2", Button2)
      .Field("Button3", Button3)
      .Field("Button4", Button4)
      .Field("Button5", Button5)
      .Field("GroupBox2", GroupBox2)
      .Field("MDIWallpaper3", MDIWallpaper3)
      .Field("Button6", Button6)
      .Field("Button7", Button7)
      .Field("Button8", Button8)
      .Field("Button9", Button9)
      .Field("GroupBox3", GroupBox3)
      .Field("MDIWallpaper4", MDIWallpaper4)
      .Field("Button10", Button10)
      .Field("Button11", Button11)
      .Field("Button12", Button12)
      .Field("Button13", Button13)
      .Field("GroupBox4", GroupBox4)
      .Field("MDIWallpaper5", MDIWallpaper5)
      .Field("ComboBox1", ComboBox1)
      .Field("RgnBtn6", RgnBtn6)
      .Field("Label2", Label2)
      .Field("GroupBox5", GroupBox5)
      .Field("MDIWallpaper6", MDIWallpaper6)
      .Field("RgnBtn7", RgnBtn7)
      .Field("Label5", Label5)
      .Field("RgnBtn8", RgnBtn8)
      .Field("Label6", Label6)
      .Field("RgnBtn4", RgnBtn4)
      .Field("Label3", Label3)
      .Field("RgnBtn5", RgnBtn5)
      .Field("Label1", Label1)
      .Field("ColorDialog1", ColorDialog1)
      .Field("ColorDialog2", ColorDialog2);
  P.Method("FormActivate", &TForm4::FormActivate)
      .Method("FormClose", &TForm4::FormClose)
      .Method("RgnBtn6Click", &TForm4::RgnBtn6Click)
      .Method("RgnBtn4Click", &TForm4::RgnBtn4Click)
      .Method("RgnBtn5Click", &TForm4::RgnBtn5Click)
      .Method("RgnBtn7Click", &TForm4::RgnBtn7Click)
      .Method("RgnBtn8Click", &TForm4::RgnBtn8Click)
      .Method("RgnBtn1MouseDown", &TForm4::RgnBtn1MouseDown)
      .Method("RgnBtn2MouseDown", &TForm4::RgnBtn2MouseDown)
      .Method("RgnBtn3MouseDown", &TForm4::RgnBtn3MouseDown)
      .Method("Image1DragOver", &TForm4::Image1DragOver)
      .Method("Image1DragDrop", &TForm4::Image1DragDrop)
      .Method("Button2Click", &TForm4::Button2Click)
      .Method("Button3Click", &TForm4::Button3Click)
      .Method("Button4Click", &TForm4::Button4Click)
      .Method("Button5Click", &TForm4::Button5Click)
      .Method("Button6Click", &TForm4::Button6Click)
      .Method("Button7Click", &TForm4::Button7Click)
      .Method("Button8Click", &TForm4::Button8Click)
      .Method("Button9Click", &TForm4::Button9Click)
      .Method("Button10Click", &TForm4::Button10Click)
      .Method("Button11Click", &TForm4::Button11Click)
      .Method("Button12Click", &TForm4::Button12Click)
      .Method("Button13Click", &TForm4::Button13Click)
      .Method("Button3KeyDown", &TForm4::Button3KeyDown)
      .Method("ComboBox1KeyPress", &TForm4::ComboBox1KeyPress);
}

// The dialog's behaviour comes with the skins.
void TForm4::FormActivate(TObject*) {}
void TForm4::FormClose(TObject*, TCloseAction&) {}
void TForm4::RgnBtn6Click(TObject*) {}
void TForm4::RgnBtn4Click(TObject*) {}
void TForm4::RgnBtn5Click(TObject*) {}
void TForm4::RgnBtn7Click(TObject*) {}
void TForm4::RgnBtn8Click(TObject*) {}
void TForm4::RgnBtn1MouseDown(TObject*, TMouseButton, TShiftState, int, int) {}
void TForm4::RgnBtn2MouseDown(TObject*, TMouseButton, TShiftState, int, int) {}
void TForm4::RgnBtn3MouseDown(TObject*, TMouseButton, TShiftState, int, int) {}
void TForm4::Image1DragOver(TObject*, TObject*, int, int, TDragState, bool&) {}
void TForm4::Image1DragDrop(TObject*, TObject*, int, int) {}
void TForm4::Button2Click(TObject*) {}
void TForm4::Button3Click(TObject*) {}
void TForm4::Button4Click(TObject*) {}
void TForm4::Button5Click(TObject*) {}
void TForm4::Button6Click(TObject*) {}
void TForm4::Button7Click(TObject*) {}
void TForm4::Button8Click(TObject*) {}
void TForm4::Button9Click(TObject*) {}
void TForm4::Button10Click(TObject*) {}
void TForm4::Button11Click(TObject*) {}
void TForm4::Button12Click(TObject*) {}
void TForm4::Button13Click(TObject*) {}
void TForm4::Button3KeyDown(TObject*, Word&, TShiftState) {}
void TForm4::ComboBox1KeyPress(TObject*, char&) {}

}  // namespace korinta

// Unit5, TForm5 (Form5): the settings dialog, "設定", which holds and writes the settings.
#include "client/Unit5.h"

#include "client/Unit1.h"
#include "platform/controls/CommonDialogs.h"
#include "platform/rtl/SysUtils.h"

namespace korinta {

// The single dialog instance. It stays null until the start creates Form5, which is the only way
// Form1's toolbar reaches it.
TForm5* Form5 = nullptr;

// The description read here has to name its components and handlers exactly as DeclarePublished
// lists them below.
TForm5::TForm5(TComponent* AOwner) : TForm(AOwner) { ReadComponentResource(this, ":/client/Unit5.desc"); }

void TForm5::DeclarePublished(TPublishedTable& P) {
  TForm::DeclarePublished(P);
  P.Field("MDIWallpaper1", MDIWallpaper1)
      .Field("Label1", Label1)
      .Field("Edit1", Edit1)
      .Field("Label2", Label2)
      .Field("Edit2", Edit2)
      .Field("CheckBox2", CheckBox2)
      .Field("Label4", Label4)
      .Field("CheckBox3", CheckBox3)
      .Field("Label7", Label7)
      .Field("CheckBox1", CheckBox1)
      .Field("Label3", Label3)
      .Field("CheckBox4", CheckBox4)
      .Field("Label8", Label8)
      .Field("Edit3", Edit3)
      .Field("RgnBtn3", RgnBtn3)
      .Field("Label9", Label9)
      .Field("GroupBox1", GroupBox1)
      .Field("MDIWallpaper2", MDIWallpaper2)
      .Field("Label10", Label10)
      .Field("Label11", Label11)
      .Field("Label12", Label12)
      .Field("Label13", Label13)
      .Field("Label14", Label14)
      .Field("Label15", Label15)
      .Field("Edit4", Edit4)
      .Field("Edit5", Edit5)
      .Field("Edit6", Edit6)
      .Field("Edit7", Edit7)
      .Field("Edit8", Edit8)
      .Field("Edit9", Edit9)
      .Field("RgnBtn1", RgnBtn1)
      .Field("Label5", Label5)
      .Field("RgnBtn2", RgnBtn2)
      .Field("Label6", Label6);
  P.Method("RgnBtn1Click", &TForm5::RgnBtn1Click)
      .Method("RgnBtn2Click", &TForm5::RgnBtn2Click)
      .Method("Label3Click", &TForm5::Label3Click)
      .Method("Label4Click", &TForm5::Label4Click)
      .Method("Label7Click", &TForm5::Label7Click)
      .Method("Label8Click", &TForm5::Label8Click)
      .Method("CheckBox4Click", &TForm5::CheckBox4Click)
      .Method("RgnBtn3Click", &TForm5::RgnBtn3Click)
      .Method("Edit2KeyPress", &TForm5::Edit2KeyPress)
      .Method("FormActivate", &TForm5::FormActivate);
}

void TForm5::RgnBtn1Click(TObject*) {
  // Everything goes through Form1's settings object. The "NetWork" section takes the server, the
  // port, the four flags and the skin folder; the "Tansyuku" section takes the six quick entries.
  TIniKw* ini = Form1->IniKw1;
  ini->WriteFencedString("NetWork", "Server", Edit1->Text());
  ini->WriteFencedString("NetWork", "Port", Edit2->Text());
  ini->WriteBool("NetWork", "Local", CheckBox1->Checked());
  ini->WriteBool("NetWork", "Tokei", CheckBox2->Checked());
  ini->WriteBool("NetWork", "Rokuyou", CheckBox3->Checked());
  ini->WriteBool("NetWork", "Skin", CheckBox4->Checked());
  ini->WriteFencedString("NetWork", "SkinPath", Edit3->Text());
  TEdit* quick[] = {Edit4, Edit5, Edit6, Edit7, Edit8, Edit9};
  // Keys are "1" to "6" in the order Edit4 to Edit9, so Edit6 is written under key "3".
  for (int i = 0; i < 6; ++i) ini->WriteFencedString("Tansyuku", IntToStr(i + 1), quick[i]->Text());

  // Of the values just written, only these two are pushed onto the main window here.
  Form1->Panel6->SetVisible(CheckBox2->Checked());
  Form1->MonthlyCalendar1->SetShowRokuyo(CheckBox3->Checked());
  Close();
}

void TForm5::RgnBtn2Click(TObject*) { Close(); }

void TForm5::Label3Click(TObject*) { CheckBox1->Toggle(); }
void TForm5::Label4Click(TObject*) { CheckBox2->Toggle(); }
void TForm5::Label7Click(TObject*) { CheckBox3->Toggle(); }

// The caption sets CheckBox4 directly instead of toggling it, and repeats CheckBox4Click's work by
// hand. Unticking empties the skin folder, so Apply then writes an empty "SkinPath".
void TForm5::Label8Click(TObject*) {
  if (CheckBox4->Checked()) {
    CheckBox4->SetChecked(false);
    EnableFolderControls(false);
    Edit3->SetText(AnsiString());
  } else {
    CheckBox4->SetChecked(true);
    EnableFolderControls(true);
  }
}

// Keeps the folder edit, picker and caption enabled only while the skin folder is ticked. An
// unticked box also leaves an empty "SkinPath" to be saved.
void TForm5::CheckBox4Click(TObject*) {
  EnableFolderControls(CheckBox4->Checked());
  if (!CheckBox4->Checked()) Edit3->SetText(AnsiString());
}

void TForm5::EnableFolderControls(bool Enabled) {
  Edit3->SetEnabled(Enabled);
  RgnBtn3->SetEnabled(Enabled);
  Label9->SetEnabled(Enabled);
}

void TForm5::RgnBtn3Click(TObject*) {
  // The picker does nothing while the skin folder is off, even if it is somehow invoked.
  if (!CheckBox4->Checked()) return;
  AnsiString folder;
  // Edit3 changes only when the picker is confirmed; cancelling it leaves the previous folder. The
  // options let the user type a folder that does not exist and have it created after a prompt.
  if (SelectDirectory(folder, {sdAllowCreate, sdPerformCreate, sdPrompt}, 0)) Edit3->SetText(folder);
}

void TForm5::Edit2KeyPress(TObject*, char& Key) {
  // 27 is Esc. Key is left as it is, so every key, Esc included, still reaches the edit.
  if (Key == 27) Close();
}

// Every activation resets the folder controls' enabled state to whatever CheckBox4 holds at that
// moment.
void TForm5::FormActivate(TObject*) { EnableFolderControls(CheckBox4->Checked()); }

}  // namespace korinta

#pragma once
// The settings dialog. Its edit and check boxes are the live settings the other windows read;
// "反映" writes them to the settings file and applies the clock panel and the rokuyo display.
#include "components/Region.h"
#include "platform/controls/StdCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Streaming.h"
#include "platform/wallpaper/MDIWallpaper.h"

namespace korinta {

class TForm5 : public TForm {
 public:
  explicit TForm5(TComponent* AOwner);

  TMDIWallpaper* MDIWallpaper1 = nullptr;
  TLabel* Label1 = nullptr;
  TEdit* Edit1 = nullptr;
  TLabel* Label2 = nullptr;
  TEdit* Edit2 = nullptr;
  TCheckBox* CheckBox2 = nullptr;
  TLabel* Label4 = nullptr;
  TCheckBox* CheckBox3 = nullptr;
  TLabel* Label7 = nullptr;
  TCheckBox* CheckBox1 = nullptr;
  TLabel* Label3 = nullptr;
  TCheckBox* CheckBox4 = nullptr;
  TLabel* Label8 = nullptr;
  TEdit* Edit3 = nullptr;
  TRgnBtn* RgnBtn3 = nullptr;
  TLabel* Label9 = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TMDIWallpaper* MDIWallpaper2 = nullptr;
  TLabel* Label10 = nullptr;
  TLabel* Label11 = nullptr;
  TLabel* Label12 = nullptr;
  TLabel* Label13 = nullptr;
  TLabel* Label14 = nullptr;
  TLabel* Label15 = nullptr;
  TEdit* Edit4 = nullptr;
  TEdit* Edit5 = nullptr;
  TEdit* Edit6 = nullptr;
  TEdit* Edit7 = nullptr;
  TEdit* Edit8 = nullptr;
  TEdit* Edit9 = nullptr;
  TRgnBtn* RgnBtn1 = nullptr;
  TLabel* Label5 = nullptr;
  TRgnBtn* RgnBtn2 = nullptr;
  TLabel* Label6 = nullptr;

  // Apply: every setting written, the clock panel and the rokuyo display set, the dialog closed.
  void RgnBtn1Click(TObject* Sender);
  // Closes without writing.
  void RgnBtn2Click(TObject* Sender);
  // The check boxes' captions toggle them.
  void Label3Click(TObject* Sender);
  void Label4Click(TObject* Sender);
  void Label7Click(TObject* Sender);
  void Label8Click(TObject* Sender);
  // The skin-folder controls follow CheckBox4.
  void CheckBox4Click(TObject* Sender);
  // The folder picker for the skin folder.
  void RgnBtn3Click(TObject* Sender);
  // Esc closes the dialog.
  void Edit2KeyPress(TObject* Sender, char& Key);
  void FormActivate(TObject* Sender);

 protected:
  void DeclarePublished(TPublishedTable& P) override;

 private:
  void EnableFolderControls(bool Enabled);
};

extern TForm5* Form5;

}  // namespace korinta

#pragma once
// The skin dialog: the installed skins, a preview of the title strip with its three buttons,
// their places and the two text colours; its apply re-faces every window.
#include "components/Region.h"
#include "platform/controls/CommonDialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Streaming.h"
#include "platform/wallpaper/MDIWallpaper.h"

namespace korinta {

class TForm4 : public TForm {
 public:
  explicit TForm4(TComponent* AOwner);

  TMDIWallpaper* MDIWallpaper1 = nullptr;
  TImage* Image1 = nullptr;
  TRgnBtn* RgnBtn1 = nullptr;
  TRgnBtn* RgnBtn2 = nullptr;
  TRgnBtn* RgnBtn3 = nullptr;
  TLabel* Label4 = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TMDIWallpaper* MDIWallpaper2 = nullptr;
  TButton* Button2 = nullptr;
  TButton* Button3 = nullptr;
  TButton* Button4 = nullptr;
  TButton* Button5 = nullptr;
  TGroupBox* GroupBox2 = nullptr;
  TMDIWallpaper* MDIWallpaper3 = nullptr;
  TButton* Button6 = nullptr;
  TButton* Button7 = nullptr;
  TButton* Button8 = nullptr;
  TButton* Button9 = nullptr;
  TGroupBox* GroupBox3 = nullptr;
  TMDIWallpaper* MDIWallpaper4 = nullptr;
  TButton* Button10 = nullptr;
  TButton* Button11 = nullptr;
  TButton* Button12 = nullptr;
  TButton* Button13 = nullptr;
  TGroupBox* GroupBox4 = nullptr;
  TMDIWallpaper* MDIWallpaper5 = nullptr;
  TComboBox* ComboBox1 = nullptr;
  TRgnBtn* RgnBtn6 = nullptr;
  TLabel* Label2 = nullptr;
  TGroupBox* GroupBox5 = nullptr;
  TMDIWallpaper* MDIWallpaper6 = nullptr;
  TRgnBtn* RgnBtn7 = nullptr;
  TLabel* Label5 = nullptr;
  TRgnBtn* RgnBtn8 = nullptr;
  TLabel* Label6 = nullptr;
  TRgnBtn* RgnBtn4 = nullptr;
  TLabel* Label3 = nullptr;
  TRgnBtn* RgnBtn5 = nullptr;
  TLabel* Label1 = nullptr;
  TColorDialog* ColorDialog1 = nullptr;
  TColorDialog* ColorDialog2 = nullptr;

  // The skin name as it was when the dialog last opened.
  AnsiString SavedSkinName;

  // Reads the nine lines of a "skin.dat" into the name, the preview buttons' places and the two
  // colour dialogs; a line that is missing or no integer raises the conversion error there. A
  // first line that is no skin name is reported and nothing is read: false.
  bool ReadSkinData(const AnsiString& File);

  // Opening: the skin list and the preview of the current skin. Without its folder, the
  // settings dialog comes once; still without it, the dialog closes with the name it opened with.
  void FormActivate(TObject* Sender);
  // An empty name goes back to the one at opening.
  void FormClose(TObject* Sender, TCloseAction& Action);
  // Load: the named skin into the preview and the dialogs' push buttons.
  void RgnBtn6Click(TObject* Sender);
  // Apply: the skin onto every window, then "skin.dat" written.
  void RgnBtn4Click(TObject* Sender);
  // Cancel: the name goes back to the one at opening.
  void RgnBtn5Click(TObject* Sender);
  // The title text colour and the button text colour.
  void RgnBtn7Click(TObject* Sender);
  void RgnBtn8Click(TObject* Sender);
  // A press on a preview title button starts dragging it.
  void RgnBtn1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void RgnBtn2MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void RgnBtn3MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  // The preview strip takes dropped title buttons.
  void Image1DragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
  void Image1DragDrop(TObject* Sender, TObject* Source, int X, int Y);
  // The arrow buttons move a preview title button by one pixel.
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void Button4Click(TObject* Sender);
  void Button5Click(TObject* Sender);
  void Button6Click(TObject* Sender);
  void Button7Click(TObject* Sender);
  void Button8Click(TObject* Sender);
  void Button9Click(TObject* Sender);
  void Button10Click(TObject* Sender);
  void Button11Click(TObject* Sender);
  void Button12Click(TObject* Sender);
  void Button13Click(TObject* Sender);
  // Esc on an arrow button closes the dialog.
  void Button3KeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  // Esc closes the dialog, Enter loads the typed skin.
  void ComboBox1KeyPress(TObject* Sender, char& Key);

 protected:
  void DeclarePublished(TPublishedTable& P) override;

 private:
  // The preview title buttons: 0 close, 1 roll-up, 2 toolbar.
  TRgnBtn* PreviewButton(int Index) const;
  // The skin's title strip, title button faces and wallpaper into the preview.
  void LoadPreview(const AnsiString& Folder);
  // The caption labels of the dialog's own push buttons.
  void SetButtonTextColour(TColor Colour);
};

extern TForm4* Form4;

// The folder of the installed skins: the base folder ("SkinPath" when "Skin" is ticked, else
// the program's folder), one "/" and "skin/"; an empty "SkinPath" gives "/skin/" at the root.
AnsiString SkinListFolder();
// The folder of the skin Name: the skin list folder, Name and "/".
AnsiString SkinFolder(const AnsiString& Name);
// True for a name that can only name a folder directly below the skin list folder: not empty,
// not "." or "..", no "/" and no NUL byte.
bool IsSkinName(const AnsiString& Name);
// Shows that Name is no skin name; Where, when given, tells where it was read ("<file> の…の").
void ReportBadSkinName(const AnsiString& Name, const AnsiString& Where = AnsiString());
// Replaces List's lines by the names of Folder's sub-folders, in the order the system lists them.
void ListSubfolders(const AnsiString& Folder, TStrings* List);

}  // namespace korinta

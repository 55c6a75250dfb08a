#pragma once
// The entry dialog: the person (from "User.dat"), the text and the date of one schedule entry.
#include "components/Region.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Menus.h"
#include "platform/forms/Streaming.h"
#include "platform/wallpaper/MDIWallpaper.h"

namespace korinta {

class TForm2 : public TForm {
 public:
  explicit TForm2(TComponent* AOwner);

  TMDIWallpaper* MDIWallpaper1 = nullptr;
  TLabel* Label5 = nullptr;
  TComboBox* ComboBox1 = nullptr;
  TLabel* Label6 = nullptr;
  TRgnBtn* RgnBtn1 = nullptr;
  TRgnBtn* RgnBtn2 = nullptr;
  TRgnBtn* RgnBtn3 = nullptr;
  TRgnBtn* RgnBtn4 = nullptr;
  TRgnBtn* RgnBtn5 = nullptr;
  TRgnBtn* RgnBtn6 = nullptr;
  TLabel* Label2 = nullptr;
  TEdit* Edit1 = nullptr;
  TLabel* Label1 = nullptr;
  TDateTimePicker* DateTimePicker1 = nullptr;
  TRgnBtn* Button1 = nullptr;
  TLabel* Label3 = nullptr;
  TRgnBtn* Button2 = nullptr;
  TLabel* Label4 = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;
  TMenuItem* Delete1 = nullptr;

  // Opening: the quick buttons' tool-tips, the person list from "User.dat", focus to the person.
  void FormActivate(TObject* Sender);
  // A picked name moves to the top of the list.
  void ComboBox1Click(TObject* Sender);
  // A new name joins the list and "User.dat".
  void ComboBox1Exit(TObject* Sender);
  // Enter moves on to the text.
  void ComboBox1KeyUp(TObject* Sender, Word& Key, TShiftState Shift);
  // Esc closes the dialog.
  void ComboBox1KeyPress(TObject* Sender, char& Key);
  // The selected name leaves the list.
  void Delete1Click(TObject* Sender);
  // The quick texts 1 to 6 into the text box.
  void RgnBtn1Click(TObject* Sender);
  void RgnBtn2Click(TObject* Sender);
  void RgnBtn3Click(TObject* Sender);
  void RgnBtn4Click(TObject* Sender);
  void RgnBtn5Click(TObject* Sender);
  void RgnBtn6Click(TObject* Sender);
  // Apply: the entry checked, built and stored or sent.
  void Button1Click(TObject* Sender);
  // Close, in the new-entry mode.
  void Button2Click(TObject* Sender);

 protected:
  void DeclarePublished(TPublishedTable& P) override;
};

extern TForm2* Form2;

}  // namespace korinta

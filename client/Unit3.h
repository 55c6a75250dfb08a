#pragma once
// The jump dialog: a date for the monthly calendar to go to.
#include "components/Region.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Streaming.h"
#include "platform/wallpaper/MDIWallpaper.h"

namespace korinta {

class TForm3 : public TForm {
 public:
  explicit TForm3(TComponent* AOwner);

  TMDIWallpaper* MDIWallpaper1 = nullptr;
  TLabel* Label1 = nullptr;
  TDateTimePicker* DateTimePicker1 = nullptr;
  TRgnBtn* Button1 = nullptr;
  TLabel* Label3 = nullptr;
  TRgnBtn* Button2 = nullptr;
  TLabel* Label2 = nullptr;

  // Jump: the monthly calendar goes to the picker's date.
  void Button1Click(TObject* Sender);
  // Cancel.
  void Button2Click(TObject* Sender);
  // Enter jumps, Esc closes.
  void DateTimePicker1KeyDown(TObject* Sender, Word& Key, TShiftState Shift);

 protected:
  void DeclarePublished(TPublishedTable& P) override;
};

extern TForm3* Form3;

}  // namespace korinta

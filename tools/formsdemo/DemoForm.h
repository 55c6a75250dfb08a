#pragma once
// A small form read from its description: panels, a label, an edit box, a check box, a sorted
// list box, a button and a status bar. The button adds the edit box's text to the list.
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Streaming.h"

namespace formsdemo {

class TDemoForm : public TForm {
 public:
  explicit TDemoForm(TComponent* AOwner);

  TPanel* Panel1 = nullptr;
  TPanel* Panel2 = nullptr;
  TStatusBar* StatusBar1 = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TEdit* Edit1 = nullptr;
  TButton* Button1 = nullptr;
  TCheckBox* CheckBox1 = nullptr;
  TListBox* ListBox1 = nullptr;

  void FormCreate(TObject* Sender);
  void Edit1Change(TObject* Sender);
  void Edit1KeyPress(TObject* Sender, char& Key);
  void Button1Click(TObject* Sender);
  void CheckBox1Click(TObject* Sender);

 protected:
  void DeclarePublished(TPublishedTable& P) override;

 private:
  void ShowCount();
};

// Registers the classes the form needs (once per program).
void RegisterDemoClasses();

}  // namespace formsdemo

/*
 * Builds the demo form from a description stored as a Qt resource and runs its handlers.
 * RegisterDemoClasses must run before the constructor, because it loads the resource and registers
 * the classes the reader creates. DeclarePublished binds the description's component and handler
 * names to this class.
 */
#include "tools/formsdemo/DemoForm.h"

#include <QtGlobal>

#include "platform/controls/Register.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

// Q_INIT_RESOURCE must be used outside any namespace, hence this free function.
static void InitDemoResources() { Q_INIT_RESOURCE(formsdemo); }

namespace formsdemo {

void RegisterDemoClasses() {
  InitDemoResources();
  RegisterStandardControls();
  RegisterClass<TDemoForm, TForm>("TDemoForm");
}

TDemoForm::TDemoForm(TComponent* AOwner) : TForm(AOwner) {
  ReadComponentResource(this, ":/formsdemo/DemoForm.desc");
}

void TDemoForm::DeclarePublished(TPublishedTable& P) {
  TForm::DeclarePublished(P);
  P.Field("Panel1", Panel1).Field("Panel2", Panel2).Field("StatusBar1", StatusBar1);
  P.Field("Label1", Label1).Field("Label2", Label2).Field("Edit1", Edit1).Field("Button1", Button1);
  P.Field("CheckBox1", CheckBox1).Field("ListBox1", ListBox1);
  P.Method("FormCreate", &TDemoForm::FormCreate)
      .Method("Edit1Change", &TDemoForm::Edit1Change)
      .Method("Edit1KeyPress", &TDemoForm::Edit1KeyPress)
      .Method("Button1Click", &TDemoForm::Button1Click)
      .Method("CheckBox1Click", &TDemoForm::CheckBox1Click);
}

void TDemoForm::FormCreate(TObject*) { ShowCount(); }

// Panel 0 shows the list's count; for example, three items give "3 件".
void TDemoForm::ShowCount() {
  StatusBar1->Panels()->Items(0)->SetText(IntToStr(ListBox1->Items()->Count()) + " 件"_sj);
}

void TDemoForm::Edit1Change(TObject*) { Button1->SetEnabled(!Edit1->Text().empty()); }

// Setting Key to 0 consumes the key. Escape (27) clears the edit box, and Enter (13) adds its text
// just as a button click would.
void TDemoForm::Edit1KeyPress(TObject*, char& Key) {
  if (Key == 27) {
    Edit1->SetText("");
    Key = 0;
  } else if (Key == 13) {
    Button1Click(Button1);
    Key = 0;
  }
}

void TDemoForm::Button1Click(TObject*) {
  if (Edit1->Text().empty()) {
    ShowMessage("内容が記述されてませんよ？"_sj);
    return;
  }
  ListBox1->Items()->Add(Edit1->Text());
  Edit1->SetText("");
  ShowCount();
}

// Panel 1 holds the text only while the box is checked and is emptied otherwise.
void TDemoForm::CheckBox1Click(TObject*) {
  StatusBar1->Panels()->Items(1)->SetText(CheckBox1->Checked() ? "ﾛｰｶﾙ"_sj : AnsiString());
}

}  // namespace formsdemo

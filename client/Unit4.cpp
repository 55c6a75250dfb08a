// Unit4, TForm4 (Form4): the skin dialog, "スキン設定", which loads, arranges and applies a skin.
#include "client/Unit4.h"

#include "client/ScheduleStore.h"
#include "client/Unit1.h"
#include "client/Unit2.h"
#include "client/Unit3.h"
#include "client/Unit5.h"
#include "platform/forms/Dialogs.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

namespace korinta {

// Previews and applies a skin, a folder under the skin list folder. It holds caption.bmp,
// buttonN.bmp and buttonNb.bmp, wall.bmp, the push1 faces and an optional skin.dat. FormActivate
// fills the combo box with the subfolders and loads the preview. RgnBtn6 loads the named skin into
// the preview and onto the push buttons of this and the other dialogs. RgnBtn4 copies the
// preview's title-button positions and its two colours to Form1 and the dialogs, then writes
// skin.dat. SavedSkinName holds the name shown at activation; cancel and a failed load return to
// it.
TForm4* Form4 = nullptr;

AnsiString SkinListFolder() {
  // Settings CheckBox4 picks Edit3 as the base; otherwise the program folder is used. "skin/" is
  // added either way.
  const AnsiString base = Form5->CheckBox4->Checked() ? Form5->Edit3->Text() : ProgramFolder();
  return JoinPath(base, "skin/");
}

// Name must already pass IsSkinName; "Blue" gives the list folder followed by "Blue/".
AnsiString SkinFolder(const AnsiString& Name) { return SkinListFolder() + Name + "/"; }

bool IsSkinName(const AnsiString& Name) {
  // "/" is never the second byte of a double-byte character.
  return !Name.empty() && Name != "." && Name != ".." &&
         Name.find_first_of(std::string_view("/\0", 2)) == AnsiString::npos;
}

void ReportBadSkinName(const AnsiString& Name, const AnsiString& Where) {
  // The message names the list folder so the user can see which names are valid; Where tells where
  // the name came from, such as a line of skin.dat.
  ShowMessage(Format("%s「%s」はスキン名に使えません。スキン名には %s にあるフォルダの名前を指定してください。"_sj, Where,
                     Name, SkinListFolder()));
}

namespace {

// True when Name is a skin name with a folder; otherwise the message for what it lacks is shown.
bool SkinFolderFound(const AnsiString& Name) {
  if (!IsSkinName(Name)) {
    ReportBadSkinName(Name);
    return false;
  }
  if (DirectoryExists(SkinFolder(Name))) return true;
  ShowMessage(Name + "は存在しないスキンフォルダです。"_sj);
  return false;
}

}  // namespace

void ListSubfolders(const AnsiString& Folder, TStrings* List) {
  // The clear and refill sit inside one update bracket.
  List->BeginUpdate();
  List->Clear();
  for (const AnsiString& name : ListSubFolders(Folder)) List->Add(name);
  List->EndUpdate();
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

namespace {

// A push button's faces from the skin folder (the disabled face only when named), then its
// region.
void LoadPushButton(TRgnBtn* Button, const AnsiString& Folder, bool Disabled) {
  Button->GetGlyph(1)->LoadFromFile(Folder + "push1.bmp");
  Button->GetGlyph(2)->LoadFromFile(Folder + "push1b.bmp");
  if (Disabled) Button->GetGlyph(3)->LoadFromFile(Folder + "push1c.bmp");
  // The region is built after the faces are loaded, so it follows the new images.
  Button->MakeRgn();
  Button->Invalidate();
}

// A title button's two faces, "buttonN.bmp" and "buttonNb.bmp".
void LoadTitleFaces(TRgnBtn* Button, const AnsiString& Folder, int Number) {
  const AnsiString stem = Folder + "button" + IntToStr(Number);
  Button->GetGlyph(1)->LoadFromFile(stem + ".bmp");
  Button->GetGlyph(2)->LoadFromFile(stem + "b.bmp");
  Button->Invalidate();
}

// True when File can be read and holds exactly Bytes.
bool HoldsBytes(const AnsiString& File, const AnsiString& Bytes) {
  try {
    // A file that cannot be opened counts as different, so it gets written; other exceptions go on
    // to the caller.
    return LoadFileBytes(File) == Bytes;
  } catch (const EFOpenError&) {
    return false;
  }
}

// Values are in pixels; a negative Down moves up and a negative Right moves left.
void Nudge(TRgnBtn* Button, int Down, int Right) {
  Button->SetTop(Button->Top() + Down);
  Button->SetLeft(Button->Left() + Right);
}

}  // namespace

TRgnBtn* TForm4::PreviewButton(int Index) const {
  // Index 0 to 2 gives RgnBtn1 to RgnBtn3.
  TRgnBtn* const buttons[] = {RgnBtn1, RgnBtn2, RgnBtn3};
  return buttons[Index];
}

void TForm4::LoadPreview(const AnsiString& Folder) {
  Image1->Picture()->LoadFromFile(Folder + "caption.bmp");
  Image1->Invalidate();
  for (int i = 0; i < 3; ++i) LoadTitleFaces(PreviewButton(i), Folder, i + 1);
  for (TMDIWallpaper* w : {MDIWallpaper1, MDIWallpaper2, MDIWallpaper3, MDIWallpaper4, MDIWallpaper5, MDIWallpaper6})
    w->Picture()->LoadFromFile(Folder + "wall.bmp");
  // Regions are built only after every image, including the wallpapers, has loaded.
  for (int i = 0; i < 3; ++i) PreviewButton(i)->MakeRgn();
}

bool TForm4::ReadSkinData(const AnsiString& File) {
  TStringList lines;
  lines.LoadFromFile(File);
  // A missing line reads as empty, which no number is.
  auto line = [&lines](int Number) { return Number <= lines.Count() ? lines.Get(Number - 1) : AnsiString(); };
  // An empty name is taken: the load and the apply do nothing with it.
  if (!line(1).empty() && !IsSkinName(line(1))) {
    ReportBadSkinName(line(1), Format("%s の1行目の"_sj, File));
    return false;
  }
  ComboBox1->SetText(line(1));
  for (int i = 0; i < 3; ++i) {
    // Values are set as they are read, so if a conversion fails, the ones before it stay applied.
    PreviewButton(i)->SetTop(StrToInt(line(2 + 2 * i)));
    PreviewButton(i)->SetLeft(StrToInt(line(3 + 2 * i)));
  }
  ColorDialog1->SetColor(static_cast<TColor>(StrToInt(line(8))));
  ColorDialog2->SetColor(static_cast<TColor>(StrToInt(line(9))));
  return true;
}

void TForm4::SetButtonTextColour(TColor Colour) {
  for (TLabel* l : {Label1, Label2, Label3, Label5, Label6}) l->Font()->SetColor(Colour);
}

void TForm4::FormActivate(TObject*) {
  const AnsiString opened = ComboBox1->Text();
  // The loop runs at most twice. A missing folder on the first pass opens the settings dialog and
  // tries again; a second failure restores the opening name and closes.
  for (bool again = false;; again = true) {
    Label4->Font()->SetColor(Form1->Label1->Font()->Color());
    // Integer division: with Image1 height 40 and label height 20, top is 20 - 14 = 6; a label
    // height of 15 gives 15/10*7 = 7.
    Label4->SetTop(Image1->Height() / 2 - (Label4->Height() / 10) * 7);
    Label4->SetLeft(ClientWidth() / 2 - Label4->Width() / 2);

    // May be empty; "Default" fills only the box, not SavedSkinName.
    SavedSkinName = ComboBox1->Text();
    ComboBox1->SelectAll();
    if (ComboBox1->Text().empty()) ComboBox1->SetText("Default");

    ListSubfolders(SkinListFolder(), ComboBox1->Items());

    // A name that would lead out of the skin list folder loads no preview; a skin can be picked.
    if (!IsSkinName(ComboBox1->Text())) {
      ReportBadSkinName(ComboBox1->Text());
      return;
    }
    const AnsiString folder = SkinFolder(ComboBox1->Text());
    if (DirectoryExists(folder)) {
      LoadPreview(folder);
      return;
    }
    if (again) {
      // Still no folder after the settings: nothing changes and the dialog closes.
      ComboBox1->SetText(opened);
      SavedSkinName = opened;
      Close();
      return;
    }
    ShowMessage("スキン用のパスが正しく設定されていません。"_sj);
    Form5->ShowModal();
  }
}

void TForm4::FormClose(TObject*, TCloseAction&) {
  // An emptied box gets the activation name back.
  if (ComboBox1->Text().empty()) ComboBox1->SetText(SavedSkinName);
}

void TForm4::RgnBtn6Click(TObject*) {
  const AnsiString name = ComboBox1->Text();
  if (name.empty()) return;
  const AnsiString folder = SkinFolder(name);
  if (!SkinFolderFound(name)) {
    ComboBox1->SetText(SavedSkinName);
    ComboBox1->SelectAll();
    return;
  }
  LoadPreview(folder);

  LoadPushButton(Form2->Button1, folder, false);
  LoadPushButton(Form2->Button2, folder, true);
  LoadPushButton(Form3->Button1, folder, false);
  LoadPushButton(Form3->Button2, folder, false);
  for (TRgnBtn* b : {RgnBtn4, RgnBtn5, RgnBtn6, RgnBtn7, RgnBtn8}) LoadPushButton(b, folder, false);
  LoadPushButton(Form5->RgnBtn1, folder, false);
  LoadPushButton(Form5->RgnBtn2, folder, false);

  const AnsiString data = folder + "skin.dat";
  // Without skin.dat, or with a bad name in it, positions and colours stay as they were, while the
  // images have already changed.
  if (!FileExists(data) || !ReadSkinData(data)) return;
  Label4->Font()->SetColor(ColorDialog1->Color());
  SetButtonTextColour(ColorDialog2->Color());
}

void TForm4::RgnBtn4Click(TObject*) {
  const AnsiString name = ComboBox1->Text();
  if (name.empty()) return;
  // Every file below comes from and goes to this folder, even when the load renames the skin.
  const AnsiString folder = SkinFolder(name);
  if (!SkinFolderFound(name)) {
    ComboBox1->SetText(SavedSkinName);
    Close();
    return;
  }
  // When the name differs from the activation name, the load runs first, so the positions and
  // colours copied below come from that skin. It runs only if a click handler is assigned.
  if (name != SavedSkinName && RgnBtn6->OnClick) RgnBtn6->OnClick(RgnBtn6);

  TForm1* m = Form1;
  m->Rgn1->RgnBitmap()->LoadFromFile(folder + "caption.bmp");
  m->Rgn1->Invalidate();
  TRgnBtn* const title[] = {m->RgnBtn1, m->RgnBtn2, m->RgnBtn3};
  for (int i = 0; i < 3; ++i) {
    // Form1's title buttons take the preview buttons' positions.
    title[i]->SetTop(PreviewButton(i)->Top());
    title[i]->SetLeft(PreviewButton(i)->Left());
    LoadTitleFaces(title[i], folder, i + 1);
  }

  const AnsiString wall = folder + "wall.bmp";
  m->Clock1->GetBack()->LoadFromFile(wall);
  m->Clock1->Invalidate();
  for (TMDIWallpaper* w : {Form2->MDIWallpaper1, Form3->MDIWallpaper1, Form5->MDIWallpaper1, Form5->MDIWallpaper2})
    w->Picture()->LoadFromFile(wall);

  LoadPushButton(Form2->Button1, folder, false);
  LoadPushButton(Form2->Button2, folder, true);
  LoadPushButton(Form3->Button1, folder, false);
  LoadPushButton(Form3->Button2, folder, false);
  for (TRgnBtn* b : {RgnBtn4, RgnBtn5, RgnBtn6, RgnBtn7, RgnBtn8}) LoadPushButton(b, folder, false);
  LoadPushButton(Form5->RgnBtn1, folder, false);
  LoadPushButton(Form5->RgnBtn2, folder, false);
  LoadPushButton(Form5->RgnBtn3, folder, true);

  m->Label1->Font()->SetColor(ColorDialog1->Color());
  const TColor button = ColorDialog2->Color();
  for (TLabel* l : {Form2->Label3, Form2->Label4, Form3->Label2, Form3->Label3, Form5->Label5, Form5->Label6})
    l->Font()->SetColor(button);
  SetButtonTextColour(button);

  // Regions are rebuilt only after all caption, face and wallpaper images are loaded.
  m->Rgn1->ApplyRgn();
  m->Rgn1->MakeRgn();
  for (TRgnBtn* b : title) b->MakeRgn();

  // Matches what ReadSkinData reads: the name, three top/left pairs and two colours, each followed
  // by CRLF. ColorToRGB stores system colours as plain RGB numbers.
  AnsiString text = ComboBox1->Text() + "\r\n";
  for (int i = 0; i < 3; ++i)
    text += IntToStr(PreviewButton(i)->Top()) + "\r\n" + IntToStr(PreviewButton(i)->Left()) + "\r\n";
  text += IntToStr(ColorToRGB(ColorDialog1->Color())) + "\r\n";
  text += IntToStr(ColorToRGB(ColorDialog2->Color())) + "\r\n";
  // A file that holds these bytes already is left alone, so a read-only skin folder takes an
  // unchanged skin.
  const AnsiString data = folder + "skin.dat";
  if (!HoldsBytes(data, text)) SaveFileBytes(data, text);

  Close();
}

void TForm4::RgnBtn5Click(TObject*) {
  // Restores only the name; images already loaded by RgnBtn6 stay on the preview and on the other
  // dialogs' buttons.
  ComboBox1->SetText(SavedSkinName);
  Close();
}

void TForm4::RgnBtn7Click(TObject*) {
  ColorDialog1->SetColor(Label4->Font()->Color());
  // The dialog starts from the current colour; if it is cancelled, Color keeps that value and the
  // label does not change.
  ColorDialog1->Execute();
  Label4->Font()->SetColor(ColorDialog1->Color());
}

void TForm4::RgnBtn8Click(TObject*) {
  // Starts from Label1, whose colour SetButtonTextColour shares with the other button labels.
  ColorDialog2->SetColor(Label1->Font()->Color());
  ColorDialog2->Execute();
  SetButtonTextColour(ColorDialog2->Color());
}

// BeginDrag(true) starts dragging at once on the press.
void TForm4::RgnBtn1MouseDown(TObject*, TMouseButton, TShiftState, int, int) { RgnBtn1->BeginDrag(true); }
void TForm4::RgnBtn2MouseDown(TObject*, TMouseButton, TShiftState, int, int) { RgnBtn2->BeginDrag(true); }
void TForm4::RgnBtn3MouseDown(TObject*, TMouseButton, TShiftState, int, int) { RgnBtn3->BeginDrag(true); }

void TForm4::Image1DragOver(TObject*, TObject* Source, int, int, TDragState, bool& Accept) {
  Accept = dynamic_cast<TRgnBtn*>(Source) != nullptr;
}

void TForm4::Image1DragDrop(TObject*, TObject* Source, int X, int Y) {
  auto* button = dynamic_cast<TRgnBtn*>(Source);
  if (!button) return;
  // The drop point is set 8 pixels below and right of the button's top-left corner: a drop at
  // (50,20) gives left 42 and top 12.
  button->SetTop(Y - 8);
  button->SetLeft(X - 8);
  button->MakeRgn();
}

// Buttons 2 to 5 move RgnBtn1 up, down, left and right by one pixel; buttons 6 to 9 move RgnBtn2
// and buttons 10 to 13 move RgnBtn3.
void TForm4::Button2Click(TObject*) { Nudge(RgnBtn1, -1, 0); }
void TForm4::Button3Click(TObject*) { Nudge(RgnBtn1, 1, 0); }
void TForm4::Button4Click(TObject*) { Nudge(RgnBtn1, 0, -1); }
void TForm4::Button5Click(TObject*) { Nudge(RgnBtn1, 0, 1); }
void TForm4::Button6Click(TObject*) { Nudge(RgnBtn2, -1, 0); }
void TForm4::Button7Click(TObject*) { Nudge(RgnBtn2, 1, 0); }
void TForm4::Button8Click(TObject*) { Nudge(RgnBtn2, 0, -1); }
void TForm4::Button9Click(TObject*) { Nudge(RgnBtn2, 0, 1); }
void TForm4::Button10Click(TObject*) { Nudge(RgnBtn3, -1, 0); }
void TForm4::Button11Click(TObject*) { Nudge(RgnBtn3, 1, 0); }
void TForm4::Button12Click(TObject*) { Nudge(RgnBtn3, 0, -1); }
void TForm4::Button13Click(TObject*) { Nudge(RgnBtn3, 0, 1); }

void TForm4::Button3KeyDown(TObject*, Word& Key, TShiftState) {
  if (Key == 27) Close();
}

void TForm4::ComboBox1KeyPress(TObject*, char& Key) {
  if (Key == 27) {
    // The key is cleared so the combo box does not handle Esc itself.
    Key = 0;
    Close();
  } else if (Key == 13) {
    Key = 0;
    // Enter loads the typed skin as the load button would, if its handler is assigned.
    if (RgnBtn6->OnClick) RgnBtn6->OnClick(RgnBtn6);
  }
}

}  // namespace korinta

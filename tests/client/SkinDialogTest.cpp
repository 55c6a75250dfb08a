// The skin dialog: the skin folders and their list, the opening with its preview, the load,
// the apply with "skin.dat" written, nudges, drag and drop, the colours, cancel and the keys,
// a second skin switched to and back, a broken picture, and the start's apply with the dialog
// hidden.
#include "platform/controls/CommonDialogs.h"
#include "tests/client/ClientTestSupport.h"
#include "tests/client/SkinFixture.h"

using namespace clienttest;

namespace {

// The default skin's "skin.dat": close, roll and toolbar buttons at the strip's right end,
// white title text, black button text.
const char kDefaultSkinDat[] = "Default\r\n1\r\n618\r\n1\r\n598\r\n1\r\n578\r\n16777215\r\n0\r\n";

// The second skin of these tests: the default pictures with a marked title strip, the title
// buttons at the left end, yellow title text and blue button text.
const char kSecondSkinDat[] = "Second\r\n1\r\n3\r\n1\r\n23\r\n1\r\n43\r\n65535\r\n16711680\r\n";
const TColor kMark = 0x00336699;

class SkinDialog : public ClientWindows {
 protected:
  void SetUp() override {
    ClientWindows::SetUp();
    CopyDefaultSkin(FFolder, "Default");
    CopyMarkedSkin("Second");
    Write("skin/Second/skin.dat", kSecondSkinDat);
    FPreviousColour = SetColorDialogHook([this](TColor& Colour) {
      FOpened.push_back(Colour);
      if (FChosen < 0) return false;
      Colour = FChosen;
      return true;
    });
    WriteLocalIni();
  }
  void TearDown() override {
    SetColorDialogHook(std::move(FPreviousColour));
    ClientWindows::TearDown();
  }

  // The default skin's pictures without "skin.dat" as the skin Name, its title strip marked.
  void CopyMarkedSkin(const std::string& Name) {
    const AnsiString folder = CopyDefaultSkin(FFolder, Name, false);
    TBitmap caption;
    caption.LoadFromFile(folder + "caption.bmp");
    caption.Canvas()->SetPixels(300, 10, kMark);
    caption.SaveToFile(folder + "caption.bmp");
  }

  // Opens the dialog from the toolbar and runs Inside while it is open; Inside closes it.
  void Open(std::function<void()> Inside) {
    bool ran = false;
    WhenModal(Form4, [&ran, Inside] {
      ran = true;
      Inside();
    });
    Form1->ToolbarButton973->OnClick(Form1->ToolbarButton973);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(Form4->Visible());
  }
  // A handler call as the control's event makes it (an error goes to the error box).
  static void Fire(TControl* C) {
    RunGuarded([C] { C->OnClick(C); });
  }
  static std::vector<int> TitlePlaces(TRgnBtn* A, TRgnBtn* B, TRgnBtn* C) {
    return {A->Top(), A->Left(), B->Top(), B->Left(), C->Top(), C->Left()};
  }
  static std::vector<int> MainPlaces() { return TitlePlaces(Form1->RgnBtn1, Form1->RgnBtn2, Form1->RgnBtn3); }
  static std::vector<int> PreviewPlaces() { return TitlePlaces(Form4->RgnBtn1, Form4->RgnBtn2, Form4->RgnBtn3); }

  TColorDialogHook FPreviousColour;
  std::vector<TColor> FOpened;
  TColor FChosen = -1;
};

// ---- folders

TEST_F(SkinDialog, SkinFolderFollowsTheLiveSettings) {
  Start();
  const struct {
    bool skin;
    const char* path;
    std::string folder;
  } cases[] = {
      {false, "/elsewhere", std::string(Utf8(FFolder)) + "skin/Default/"},
      {true, "/data/Skins", "/data/Skins/skin/Default/"},
      {true, "/data/Skins/", "/data/Skins/skin/Default/"},
      {true, "", "/skin/Default/"},
  };
  for (const auto& c : cases) {
    Form5->CheckBox4->SetChecked(c.skin);
    Form5->Edit3->SetText(c.path);
    EXPECT_EQ(Utf8(SkinFolder("Default")), c.folder) << c.path;
  }
  Form5->CheckBox4->SetChecked(false);
  EXPECT_TRUE(DirectoryExists(SkinFolder("Default")));
}

TEST_F(SkinDialog, ListHoldsOnlyFolders) {
  Start();
  Write("skin/readme.txt", "not a skin");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(ToSystemPath(FFolder + "skin/.hidden"))));
  TStringList list;
  list.Add("old");
  ListSubfolders(SkinListFolder(), &list);
  std::vector<std::string> names = Lines(&list);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "Default", "Second"}));
  ListSubfolders(FFolder + "missing/", &list);
  EXPECT_EQ(list.Count(), 0);
}

// ---- opening

TEST_F(SkinDialog, OpeningFillsTheListAndThePreview) {
  Start();
  Form1->Label1->Font()->SetColor(clRed);
  std::vector<std::string> list;
  Open([&] {
    list = Lines(Form4->ComboBox1->Items());
    EXPECT_EQ(Utf8(Form4->SavedSkinName), "Default");
    EXPECT_EQ(Form4->Image1->Picture()->Width(), 640);
    EXPECT_EQ(Form4->RgnBtn1->GetGlyph(1)->Width(), 19);
    EXPECT_FALSE(Form4->MDIWallpaper6->Picture()->Bitmap()->Empty());
    EXPECT_NE(Form4->RgnBtn1->Rgn(), nullptr);
    EXPECT_EQ(Form4->Label4->Font()->Color(), clRed);
    EXPECT_EQ(Form4->Label4->Top(), 7);
    EXPECT_EQ(Form4->Label4->Left(), 320 - Form4->Label4->Width() / 2);
    Form4->RgnBtn5->OnClick(Form4->RgnBtn5);
  });
  std::sort(list.begin(), list.end());
  EXPECT_EQ(list, (std::vector<std::string>{"Default", "Second"}));
}

// A name without a folder: the message and the settings dialog, then the whole opening again
// with the new settings.
TEST_F(SkinDialog, MissingFolderAtOpeningAsksForTheSettingsAndTriesAgain) {
  Start();
  CopyDefaultSkin(FFolder + "other/", "Blue");
  Form4->ComboBox1->SetText("Blue");
  ExpectBoxes(1);
  std::vector<std::string> list;
  WhenModal(Form5, [&] {
    Form5->CheckBox4->SetChecked(true);
    Form5->Edit3->SetText(FFolder + "other");
    Form5->Close();
    // The skin dialog is looked at once the settings dialog has gone.
    WhenModal(Form4, [&] {
      list = Lines(Form4->ComboBox1->Items());
      Form4->Close();
    });
  });
  Form1->ToolbarButton973->OnClick(Form1->ToolbarButton973);
  EXPECT_FALSE(Form4->Visible());
  ASSERT_EQ(FBoxes.Boxes.size(), 1u);
  EXPECT_EQ(FBoxes.Text(0), "スキン用のパスが正しく設定されていません。");
  EXPECT_EQ(list, (std::vector<std::string>{"Blue"}));
  EXPECT_EQ(Utf8(Form4->ComboBox1->Text()), "Blue");
}

// Still no folder after the settings dialog: the name goes back to the one the dialog opened
// with and the dialog closes; nothing else changes and no second round of boxes follows.
TEST_F(SkinDialog, StillMissingAfterTheSettingsClosesTheDialogUnchanged) {
  Start();
  const struct {
    const char* name;
    const char* skinPath;  // nullptr: the program's folder
  } cases[] = {{"Blue", nullptr}, {"Default", "/nonexistent"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Form4->ComboBox1->SetText(c.name);
    Form5->CheckBox4->SetChecked(c.skinPath != nullptr);
    Form5->Edit3->SetText(c.skinPath ? c.skinPath : "");
    const std::vector<int> places = MainPlaces();
    const size_t before = FBoxes.Boxes.size();
    ExpectBoxes(1);
    int settings = 0;
    WhenModal(Form5, [&] {
      ++settings;
      Form5->Close();
    });
    Form1->ToolbarButton973->OnClick(Form1->ToolbarButton973);
    EXPECT_FALSE(Form4->Visible());
    EXPECT_EQ(settings, 1);
    EXPECT_EQ(FBoxes.Boxes.size(), before + 1);
    EXPECT_EQ(Utf8(Form4->ComboBox1->Text()), c.name);
    EXPECT_EQ(MainPlaces(), places);
  }
}

// ---- load

TEST_F(SkinDialog, LoadTakesThePicturesAndTheSkinDat) {
  Start();
  Open([&] {
    Form4->ComboBox1->SetText("Second");
    Fire(Form4->Label2);  // "読込"
    EXPECT_EQ(Form4->Image1->Picture()->Bitmap()->PixelColor(300, 10), kMark);
    EXPECT_EQ(PreviewPlaces(), (std::vector<int>{1, 3, 1, 23, 1, 43}));
    EXPECT_EQ(Form4->ColorDialog1->Color(), 65535);
    EXPECT_EQ(Form4->ColorDialog2->Color(), 16711680);
    EXPECT_EQ(Form4->Label4->Font()->Color(), 65535);
    for (TLabel* l : {Form4->Label1, Form4->Label2, Form4->Label3, Form4->Label5, Form4->Label6})
      EXPECT_EQ(l->Font()->Color(), 16711680) << Utf8(l->Name());
    // Nothing on the main window yet.
    EXPECT_NE(Form1->Rgn1->RgnBitmap()->PixelColor(300, 10), kMark);
    EXPECT_EQ(MainPlaces(), (std::vector<int>{1, 618, 1, 598, 1, 578}));
    Form4->Close();
  });
}

TEST_F(SkinDialog, LoadOfAMissingSkinKeepsTheDialogOpen) {
  Start();
  ExpectBoxes(1);
  Open([&] {
    Form4->ComboBox1->SetText("Nowhere");
    Fire(Form4->RgnBtn6);
    EXPECT_TRUE(Form4->Visible());
    EXPECT_EQ(Utf8(Form4->ComboBox1->Text()), "Default");
    // An empty name loads nothing and says nothing.
    Form4->ComboBox1->SetText("");
    Fire(Form4->RgnBtn6);
    Form4->RgnBtn5->OnClick(Form4->RgnBtn5);
  });
  ASSERT_EQ(FBoxes.Boxes.size(), 1u);
  EXPECT_EQ(FBoxes.Text(0), "Nowhereは存在しないスキンフォルダです。");
}

// ---- apply

// The name unchanged since the opening: no load; nudges (to negative places too) and colours are
// applied and written as they stand.
TEST_F(SkinDialog, ApplyOfTheSameSkinWritesNudgesAndColours) {
  Start();
  int loads = 0;
  const TNotifyEvent load = Form4->RgnBtn6->OnClick;
  Form4->RgnBtn6->OnClick = [&](TObject* S) {
    ++loads;
    load(S);
  };
  Open([&] {
    const struct {
      TButton* arrow;
      int times;
    } nudges[] = {{Form4->Button2, 2}, {Form4->Button5, 3},   // close: up 2, right 3
                  {Form4->Button7, 1}, {Form4->Button8, 600}, // roll: down 1, left 600
                  {Form4->Button10, 1}, {Form4->Button13, 1}}; // toolbar: up 1, right 1
    for (const auto& n : nudges)
      for (int i = 0; i < n.times; ++i) n.arrow->OnClick(n.arrow);
    EXPECT_EQ(PreviewPlaces(), (std::vector<int>{-1, 621, 2, -2, 0, 579}));
    FChosen = 0x00FFFFFF;
    Fire(Form4->Label5);  // title text colour
    FChosen = 0x000000FF;
    Fire(Form4->RgnBtn8);  // button text colour
    Fire(Form4->Label3);   // "反映"
  });
  EXPECT_EQ(loads, 0);
  EXPECT_EQ(MainPlaces(), (std::vector<int>{-1, 621, 2, -2, 0, 579}));
  EXPECT_EQ(Form1->Label1->Font()->Color(), clWhite);
  for (TLabel* l : {Form2->Label3, Form2->Label4, Form3->Label2, Form3->Label3, Form5->Label5, Form5->Label6,
                    Form4->Label1, Form4->Label2, Form4->Label3, Form4->Label5, Form4->Label6})
    EXPECT_EQ(l->Font()->Color(), clRed) << Utf8(l->Name());
  EXPECT_EQ(Read("skin/Default/skin.dat"), "Default\r\n-1\r\n621\r\n2\r\n-2\r\n0\r\n579\r\n16777215\r\n255\r\n");

  // Read back at the next start.
  FreeWindows();
  Start();
  EXPECT_EQ(MainPlaces(), (std::vector<int>{-1, 621, 2, -2, 0, 579}));
  EXPECT_EQ(Form1->Label1->Font()->Color(), 16777215);
  EXPECT_EQ(Form4->ColorDialog2->Color(), 255);
  EXPECT_EQ(Form5->Label6->Font()->Color(), clRed);
}

// A system colour is written as the RGB it stands for.
TEST_F(SkinDialog, SystemColourIsWrittenAsItsRgb) {
  Start();
  Open([&] {
    Form4->ColorDialog2->SetColor(clWindowText);
    Fire(Form4->RgnBtn4);
  });
  const std::string dat = Read("skin/Default/skin.dat");
  EXPECT_EQ(dat.substr(dat.rfind("\r\n", dat.size() - 3) + 2), std::to_string(ColorToRGB(clWindowText)) + "\r\n");
}

TEST_F(SkinDialog, DropOnThePreviewStripPlacesTheButton) {
  Start();
  Open([&] {
    TRgnBtn* b = Form4->RgnBtn2;
    korinta::test::MouseDown(b, 5, 5);
    EXPECT_TRUE(b->Dragging());
    korinta::test::MouseMove(Form4->Image1, 100, 10, Qt::LeftButton);
    korinta::test::MouseUp(Form4->Image1, 100, 10);
    EXPECT_FALSE(b->Dragging());
    EXPECT_EQ(b->Left(), 92);
    EXPECT_EQ(b->Top(), 2);
    EXPECT_NE(b->Rgn(), nullptr);
    // Dropped anywhere else: nothing moves.
    korinta::test::MouseDown(b, 5, 5);
    korinta::test::MouseMove(Form4->GroupBox5, 10, 30, Qt::LeftButton);
    korinta::test::MouseUp(Form4->GroupBox5, 10, 30);
    EXPECT_EQ(b->Left(), 92);
    EXPECT_EQ(b->Top(), 2);
    Form4->Close();
  });
  // Not applied: the main window keeps its places.
  EXPECT_EQ(MainPlaces(), (std::vector<int>{1, 618, 1, 598, 1, 578}));
}

// A second skin switched to and back: the load runs first, the skin's own "skin.dat" gives the
// places and colours, the files come from and go to the skin's folder.
TEST_F(SkinDialog, SecondSkinSwitchedToAndBack) {
  Start();
  Open([&] {
    Form4->ComboBox1->SetText("Second");
    Form4->Button2->OnClick(Form4->Button2);  // replaced by Second's places at the load
    Fire(Form4->RgnBtn4);
  });
  EXPECT_EQ(MainPlaces(), (std::vector<int>{1, 3, 1, 23, 1, 43}));
  EXPECT_EQ(Form1->Rgn1->RgnBitmap()->PixelColor(300, 10), kMark);
  EXPECT_EQ(Form1->Label1->Font()->Color(), 65535);
  EXPECT_EQ(Form3->Label3->Font()->Color(), 16711680);
  EXPECT_EQ(Read("skin/Second/skin.dat"), kSecondSkinDat);
  EXPECT_EQ(Read("skin/Default/skin.dat"), kDefaultSkinDat);

  Open([&] {
    EXPECT_EQ(Utf8(Form4->SavedSkinName), "Second");
    Form4->ComboBox1->SetText("Default");
    Fire(Form4->RgnBtn4);
  });
  EXPECT_EQ(MainPlaces(), (std::vector<int>{1, 618, 1, 598, 1, 578}));
  EXPECT_NE(Form1->Rgn1->RgnBitmap()->PixelColor(300, 10), kMark);
  EXPECT_EQ(Form1->Label1->Font()->Color(), clWhite);
  EXPECT_EQ(Form3->Label3->Font()->Color(), clBlack);
  EXPECT_EQ(Utf8(Form4->ComboBox1->Text()), "Default");
  Form1->Close();
  EXPECT_NE(Read("Korinta.ini").find("[Skin]\r\nPath=Default\r\n"), std::string::npos);
}

// A "skin.dat" whose first line names another skin: that name becomes current, and the apply
// still writes into the folder it started from.
TEST_F(SkinDialog, SkinDatNamingAnotherSkinIsWrittenBackWhereItCameFrom) {
  Write("skin/Second/skin.dat", "Renamed\r\n1\r\n3\r\n1\r\n23\r\n1\r\n43\r\n65535\r\n16711680\r\n");
  Start();
  Open([&] {
    Form4->ComboBox1->SetText("Second");
    Fire(Form4->RgnBtn4);
  });
  EXPECT_EQ(Utf8(Form4->ComboBox1->Text()), "Renamed");
  EXPECT_EQ(Read("skin/Second/skin.dat"), "Renamed\r\n1\r\n3\r\n1\r\n23\r\n1\r\n43\r\n65535\r\n16711680\r\n");
  EXPECT_FALSE(Exists("skin/Renamed/skin.dat"));
}

TEST_F(SkinDialog, ApplyOfAMissingSkinChangesNothingAndCloses) {
  Start();
  ExpectBoxes(1);
  Open([&] {
    Form4->ComboBox1->SetText("Nowhere");
    Fire(Form4->RgnBtn4);
  });
  ASSERT_EQ(FBoxes.Boxes.size(), 1u);
  EXPECT_EQ(FBoxes.Text(0), "Nowhereは存在しないスキンフォルダです。");
  EXPECT_EQ(Utf8(Form4->ComboBox1->Text()), "Default");
  EXPECT_FALSE(Exists("skin/Nowhere"));
}

// A picture that is no bitmap (here one that claims to be enormous): the error box at once, the
// apply ends before the main window changes, no "skin.dat" is written and the dialog stays.
TEST_F(SkinDialog, BrokenPictureEndsTheApplyWithTheErrorBox) {
  std::string bmp(54, '\0');
  bmp[0] = 'B';
  bmp[1] = 'M';
  auto put = [&bmp](size_t At, uint32_t V) {
    for (int i = 0; i < 4; ++i) bmp[At + i] = static_cast<char>((V >> (8 * i)) & 0xFF);
  };
  put(2, 54);
  put(10, 54);
  put(14, 40);
  put(18, 60000);
  put(22, 60000);
  bmp[26] = 1;
  bmp[28] = 24;
  SaveFileBytes(Path("skin/Second/caption.bmp"), bmp);
  Start();
  ExpectBoxes(1);
  bool open = false;
  Open([&] {
    Form4->ComboBox1->SetText("Second");
    Fire(Form4->RgnBtn4);
    open = Form4->Visible();
    Form4->Close();
  });
  EXPECT_TRUE(open);
  ASSERT_EQ(FBoxes.Boxes.size(), 1u);
  EXPECT_EQ(FBoxes.Caption(0), "ｴﾗｰ");
  EXPECT_EQ(MainPlaces(), (std::vector<int>{1, 618, 1, 598, 1, 578}));
  EXPECT_EQ(Read("skin/Second/skin.dat"), kSecondSkinDat);
}

// ---- cancel, colours and keys

// After a load, cancel puts back only the name: the dialogs' push buttons keep the loaded faces.
TEST_F(SkinDialog, CancelRevertsOnlyTheName) {
  SaveFileBytes(Path("skin/Second/push1.bmp"), LoadFileBytes(Path("skin/Second/push1c.bmp")));
  Start();
  Open([&] {
    Form4->ComboBox1->SetText("Second");
    Fire(Form4->RgnBtn6);
    Fire(Form4->Label1);  // "終了"
  });
  EXPECT_EQ(Utf8(Form4->ComboBox1->Text()), "Default");
  TBitmap disabled;
  disabled.LoadFromFile(Path("skin/Second/push1c.bmp"));
  for (TRgnBtn* b : {Form2->Button1, Form3->Button1, Form4->RgnBtn4, Form5->RgnBtn1})
    EXPECT_EQ(b->GetGlyph(1)->PixelColor(30, 10), disabled.PixelColor(30, 10)) << Utf8(b->Name());
  EXPECT_EQ(PreviewPlaces(), (std::vector<int>{1, 3, 1, 23, 1, 43}));
  EXPECT_EQ(MainPlaces(), (std::vector<int>{1, 618, 1, 598, 1, 578}));
}

// A colour dialog opens on the label's colour; its cancel keeps that colour, which the next
// apply uses.
TEST_F(SkinDialog, ColourDialogsOpenOnTheLabelsAndKeepTheirColourOnCancel) {
  Start();
  Open([&] {
    Form4->Label4->Font()->SetColor(clLime);
    Form4->Label1->Font()->SetColor(clNavy);
    FChosen = -1;
    Fire(Form4->RgnBtn7);
    Fire(Form4->Label6);
    EXPECT_EQ(FOpened, (std::vector<TColor>{clLime, clNavy}));
    EXPECT_EQ(Form4->ColorDialog1->Color(), clLime);
    EXPECT_EQ(Form4->ColorDialog2->Color(), clNavy);
    Fire(Form4->RgnBtn4);
  });
  EXPECT_EQ(Form1->Label1->Font()->Color(), clLime);
  EXPECT_EQ(Form2->Label3->Font()->Color(), clNavy);
}

struct KeyCase {
  const char* name;
  const char* typed;
  std::function<void()> key;
  const char* after;
};

TEST_F(SkinDialog, KeysCloseTheDialogAndEnterLoads) {
  Start();
  const KeyCase cases[] = {
      {"EscKeepsTypedName", "Typed", [] { korinta::test::PressKey(Form4->ComboBox1, Qt::Key_Escape, "\x1b"); },
       "Typed"},
      {"EscEmptyReverts", "", [] { korinta::test::PressKey(Form4->ComboBox1, Qt::Key_Escape, "\x1b"); }, "Default"},
      {"EscOnArrow", "Typed", [] { korinta::test::PressKey(Form4->Button9, Qt::Key_Escape, "\x1b"); }, "Typed"},
      {"CancelReverts", "Typed", [] { Form4->RgnBtn5->OnClick(Form4->RgnBtn5); }, "Default"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Form4->ComboBox1->SetText("Default");
    Open([&] {
      Form4->ComboBox1->SetText(c.typed);
      c.key();
    });
    EXPECT_EQ(Utf8(Form4->ComboBox1->Text()), c.after);
  }
  Form4->ComboBox1->SetText("Default");
  Open([&] {
    Form4->ComboBox1->SetText("Second");
    korinta::test::PressKey(Form4->ComboBox1, Qt::Key_Return, "\r");
    EXPECT_TRUE(Form4->Visible());
    EXPECT_EQ(PreviewPlaces(), (std::vector<int>{1, 3, 1, 23, 1, 43}));
    EXPECT_EQ(Form4->ComboBox1->Items()->Count(), 2);
    Form4->RgnBtn5->OnClick(Form4->RgnBtn5);
  });
}

// ---- names that would lead out of the skin list folder

TEST(SkinNames, OnlyAFolderNameBelowTheSkinListFolderIsOne) {
  const struct {
    std::string name;
    bool skin;
  } cases[] = {
      {"Default", true}, {"表示", true},  // 95 5C: its second byte is the backslash
      {"..x", true},     {"", false},    {".", false}, {"..", false}, {"../outside", false},
      {"a/b", false},    {"/abs", false}, {std::string("x\0/..", 5), false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSkinName(Sj(c.name)), c.skin) << c.name;
}

class SkinNameLeadingOut : public SkinDialog {
 protected:
  // A skin beside the program's skin folder, reachable only through "../outside"; its
  // "skin.dat" ends without a line end, so any rewrite would change it.
  void SetUp() override {
    SkinDialog::SetUp();
    CopyMarkedSkin("../outside");
    Write("outside/skin.dat", kOutsideSkinDat);
  }
  std::string Refusal(const std::string& Where = std::string()) const {
    return Where + "「../outside」はスキン名に使えません。スキン名には " + Utf8(SkinListFolder()) +
           " にあるフォルダの名前を指定してください。";
  }
  // Nothing of the outside skin reached the main window, and its files stay as they were.
  void ExpectUntouched() const {
    EXPECT_EQ(MainPlaces(), (std::vector<int>{1, 618, 1, 598, 1, 578}));
    EXPECT_NE(Form1->Rgn1->RgnBitmap()->PixelColor(300, 10), kMark);
    EXPECT_EQ(Read("outside/skin.dat"), kOutsideSkinDat);
  }
  static constexpr const char* kOutsideSkinDat = "../outside\r\n1\r\n3\r\n1\r\n23\r\n1\r\n43\r\n65535\r\n16711680";
};

// At the start: the name in the settings file, and the first line of the current skin's
// "skin.dat" (named in the message). The start goes on without the skin.
TEST_F(SkinNameLeadingOut, StartTakesNone) {
  const struct {
    const char* name;
    const char* ini;
    const char* defaultSkinDat;  // nullptr: as installed
    std::string where;
  } cases[] = {
      {"SettingsFile", "[NetWork]\r\nLocal=1\r\n[Skin]\r\nPath=../outside\r\n", nullptr,
       Utf8(FFolder) + "Korinta.ini の [Skin] Path の"},
      {"SkinDat", "[NetWork]\r\nLocal=1\r\n",
       "../outside\r\n1\r\n618\r\n1\r\n598\r\n1\r\n578\r\n16777215\r\n0\r\n",
       Utf8(FFolder) + "skin/Default/skin.dat の1行目の"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteIni(c.ini);
    if (c.defaultSkinDat) Write("skin/Default/skin.dat", c.defaultSkinDat);
    const size_t before = FBoxes.Boxes.size();
    ExpectBoxes(1);
    Start();
    ASSERT_EQ(FBoxes.Boxes.size(), before + 1);
    EXPECT_EQ(FBoxes.Text(before), Refusal(c.where));
    ExpectUntouched();
    EXPECT_TRUE(Form1->RgnBtn1->Visible());
    FreeWindows();
  }
}

// In the dialog: its opening with that name, the load (Enter) and the apply of a typed one.
TEST_F(SkinNameLeadingOut, DialogTakesNone) {
  Start();
  ExpectBoxes(3);
  Form4->ComboBox1->SetText("../outside");
  Open([&] {
    EXPECT_NE(Form4->Image1->Picture()->Bitmap()->PixelColor(300, 10), kMark);
    EXPECT_EQ(Lines(Form4->ComboBox1->Items()).size(), 2u);
    Form4->ComboBox1->SetText("Default");
    Form4->Close();
  });
  Open([&] {
    Form4->ComboBox1->SetText("../outside");
    korinta::test::PressKey(Form4->ComboBox1, Qt::Key_Return, "\r");
    EXPECT_TRUE(Form4->Visible());
    EXPECT_EQ(Utf8(Form4->ComboBox1->Text()), "Default");
    EXPECT_NE(Form4->Image1->Picture()->Bitmap()->PixelColor(300, 10), kMark);
    EXPECT_EQ(PreviewPlaces(), (std::vector<int>{1, 618, 1, 598, 1, 578}));
    Form4->ComboBox1->SetText("../outside");
    Fire(Form4->Label3);  // "反映"
  });
  EXPECT_EQ(Utf8(Form4->ComboBox1->Text()), "Default");
  ASSERT_EQ(FBoxes.Boxes.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(FBoxes.Text(i), Refusal()) << i;
  ExpectUntouched();
}

// ---- the start

// The start reads the current skin's "skin.dat" and applies it with the dialog hidden: the load
// runs first (nothing was opened yet), the close only runs the dialog's closing step.
TEST_F(SkinDialog, StartAppliesTheSavedSkinWithTheDialogHidden) {
  WriteIni("[NetWork]\r\nLocal=1\r\n[Skin]\r\nPath=Second\r\n");
  Create();
  int loads = 0;
  const TNotifyEvent load = Form4->RgnBtn6->OnClick;
  Form4->RgnBtn6->OnClick = [&](TObject* S) {
    ++loads;
    load(S);
  };
  Form1->Show();
  korinta::test::ProcessEvents();
  EXPECT_EQ(loads, 1);
  EXPECT_FALSE(Form4->Visible());
  EXPECT_EQ(Utf8(Form4->SavedSkinName), "");
  EXPECT_EQ(MainPlaces(), (std::vector<int>{1, 3, 1, 23, 1, 43}));
  EXPECT_EQ(Form1->Rgn1->RgnBitmap()->PixelColor(300, 10), kMark);
  EXPECT_EQ(Form1->Label1->Font()->Color(), 65535);
  EXPECT_FALSE(Form1->Clock1->GetBack()->Empty());
  EXPECT_FALSE(Form3->MDIWallpaper1->Picture()->Bitmap()->Empty());
  EXPECT_NE(Form1->Rgn1->Rgn(), nullptr);
  for (TRgnBtn* b : {Form1->RgnBtn1, Form1->RgnBtn2, Form1->RgnBtn3}) {
    EXPECT_TRUE(b->Visible());
    EXPECT_NE(b->Rgn(), nullptr);
  }
  EXPECT_EQ(Read("skin/Second/skin.dat"), kSecondSkinDat);
}

}  // namespace

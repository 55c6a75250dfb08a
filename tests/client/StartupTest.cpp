// The client's start: the first start, local and network mode, the activation step running once,
// the layout, the saved skin and position, the closing step's keys and the failures on the way.
#include <QDir>
#include <QFile>

#include "tests/client/ClientTestSupport.h"
#include "tests/client/SavedPosition.h"
#include "tests/client/SkinFixture.h"

using namespace clienttest;

namespace {

// The settings dialog at the first start: answered by its close or apply button, with "Local"
// ticked or not.
struct FirstStartCase {
  const char* name;
  bool apply;
  bool tickLocal;
};

class FirstStart : public ClientWindows, public ::testing::WithParamInterface<FirstStartCase> {};

TEST_P(FirstStart, CreatesThePersonFileShowsTheSettingsAndGoesOn) {
  const FirstStartCase& c = GetParam();
  Create();
  bool shown = false;
  std::string server, port;
  WhenModal(Form5, [&] {
    shown = true;
    server = Utf8(Form5->Edit1->Text());
    port = Utf8(Form5->Edit2->Text());
    // The person file is there before the dialog opens.
    EXPECT_TRUE(Exists("User.dat"));
    if (c.tickLocal) Form5->Label3Click(Form5->Label3);
    if (c.apply)
      Form5->RgnBtn1->OnClick(Form5->RgnBtn1);
    else
      Form5->Label6->OnClick(Form5->Label6);
  });
  Form1->Show();

  EXPECT_TRUE(shown);
  EXPECT_EQ(server, "127.0.0.1");
  EXPECT_EQ(port, "901");
  EXPECT_EQ(Read("User.dat"), "");
  EXPECT_EQ(Exists("Korinta.ini"), c.apply);
  if (c.tickLocal) {
    EXPECT_EQ(Status(), "ローカルで利用します。");
    EXPECT_EQ(Form1->TCPClient1->SocketState(), ssClosed);
  } else {
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(Form1->TCPClient1->SocketState(), ssConnecting);
    EXPECT_EQ(Form1->TCPClient1->Host(), "127.0.0.1");
    EXPECT_EQ(Form1->TCPClient1->Port(), "901");
  }
  // The start went on to its end.
  EXPECT_FALSE(Form1->Panel9->Caption().empty());
  EXPECT_TRUE(Form1->RgnBtn1->Visible());
  // The close makes no settings file of its own, so the dialog comes again at the next start.
  Form1->Close();
  EXPECT_EQ(Exists("Korinta.ini"), c.apply);
  if (c.apply) {
    EXPECT_NE(Read("Korinta.ini").find("[Window]\r\nPos.X="), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, FirstStart,
                         ::testing::Values(FirstStartCase{"Close", false, false}, FirstStartCase{"Apply", true, false},
                                           FirstStartCase{"CloseTickedLocal", false, true},
                                           FirstStartCase{"ApplyTickedLocal", true, true}),
                         [](const auto& Info) { return std::string(Info.param.name); });

// The tray menu's exit after a first start left without apply: no settings file either, and the
// next start shows the settings dialog again.
TEST_F(ClientWindows, ExitAfterAFirstStartWithoutApplyMakesNoSettingsFile) {
  Create();
  WhenModal(Form5, [] {
    Form5->Label3Click(Form5->Label3);
    Form5->RgnBtn2->OnClick(Form5->RgnBtn2);
  });
  Form1->Show();
  Form1->Exit1->OnClick(Form1->Exit1);
  EXPECT_FALSE(Form1->Visible());
  EXPECT_FALSE(Exists("Korinta.ini"));
  FreeWindows();

  Create();
  bool shown = false;
  WhenModal(Form5, [&shown] {
    shown = true;
    Form5->Label3Click(Form5->Label3);
    Form5->Close();
  });
  Form1->Show();
  EXPECT_TRUE(shown);
}

// A person file that cannot be made (a folder stands at its path): the error names it once, the
// rest of the start runs with the user's settings, and an apply writes those back.
TEST_F(ClientWindows, PersonFileThatCannotBeMadeIsReportedAndTheStartGoesOn) {
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(ToSystemPath(Path("User.dat")))));
  WriteIni("[NetWork]\r\nServer=host.example\r\nLocal=1\r\nTokei=0\r\n[Tansyuku]\r\n1=休み\r\n");
  ExpectBoxes(1);
  Start();
  ASSERT_EQ(FBoxes.Boxes.size(), 1u);
  EXPECT_EQ(FBoxes.Caption(0), "ｴﾗｰ");
  EXPECT_EQ(FBoxes.Text(0), "ファイル " + Utf8(Path("User.dat")) + " を作成できません");
  EXPECT_EQ(Status(), "ローカルで利用します。");
  EXPECT_EQ(Utf8(Form5->Edit1->Text()), "host.example");
  EXPECT_FALSE(Form1->Panel6->Visible());
  EXPECT_FALSE(Form1->Panel9->Caption().empty());
  EXPECT_TRUE(Form1->RgnBtn1->Visible());

  Form5->RgnBtn1->OnClick(Form5->RgnBtn1);
  EXPECT_EQ(Utf8(Form1->IniKw1->ReadRawString("NetWork", "Server", "")), "host.example");
  EXPECT_TRUE(Form1->IniKw1->ReadBool("NetWork", "Local", false));
  EXPECT_EQ(Utf8(Form1->IniKw1->ReadRawString("Tansyuku", "1", "")), "休み");
}

TEST_F(ClientWindows, ExistingPersonFileIsKept) {
  Write("User.dat", "山田\r\n");
  WriteLocalIni();
  Start();
  EXPECT_EQ(Read("User.dat"), "山田\r\n");
}

TEST_F(ClientWindows, LocalStartReportsLocalUseAndConnectsNowhere) {
  WriteLocalIni();
  // The settings file looked for is the one the settings component uses ("Korinta.ini"): the
  // dialog does not come.
  Start();
  EXPECT_EQ(Status(), "ローカルで利用します。");
  EXPECT_EQ(Form1->TCPClient1->SocketState(), ssClosed);
  EXPECT_FALSE(Form5->Visible());
}

// What the start reads from a settings file that holds only the server's address (as the
// server writes it): no settings dialog, every other key at its default.
TEST_F(ClientWindows, SettingsFileHoldingOnlyTheServer) {
  WriteIni("[NetWork]\r\nServer=192.0.2.7\r\n");
  // Looked at before the event loop runs: the attempt's outcome comes later.
  Create();
  ShowMain();
  EXPECT_FALSE(Form5->Visible());
  EXPECT_EQ(Form1->TCPClient1->Host(), "192.0.2.7");
  EXPECT_EQ(Form1->TCPClient1->Port(), "901");
  EXPECT_EQ(Form1->TCPClient1->SocketState(), ssConnecting);
  EXPECT_FALSE(Form5->CheckBox1->Checked());
  EXPECT_TRUE(Form5->CheckBox2->Checked());
  EXPECT_TRUE(Form5->CheckBox3->Checked());
  EXPECT_FALSE(Form5->CheckBox4->Checked());
  EXPECT_EQ(Utf8(Form5->Edit3->Text()), "");
  EXPECT_EQ(Utf8(Form5->Edit4->Text()), "年休");
  EXPECT_EQ(Utf8(Form5->Edit9->Text()), "午後出張");
  EXPECT_TRUE(Form1->MonthlyCalendar1->ShowRokuyo());
  EXPECT_TRUE(Form1->Panel6->Visible());
  EXPECT_EQ(Utf8(Form4->ComboBox1->Text()), "Default");
}

TEST_F(ClientWindows, SettingsFileIsReadIntoTheLiveSettings) {
  WriteIni(
      "[Window]\r\nPos.X=12\r\nPos.Y=34\r\n"
      "[NetWork]\r\nServer=host.example\r\nPort=telnet\r\nLocal=1\r\nTokei=0\r\nRokuyou=0\r\nSkin=1\r\nSkinPath=/skins\r\n"
      "[Tansyuku]\r\n1=休み\r\n6=外出\r\n[Skin]\r\nPath=Blue\r\n");
  Start();
  EXPECT_EQ(Form1->Left(), 12);
  EXPECT_EQ(Form1->Top(), 34);
  EXPECT_EQ(Utf8(Form5->Edit1->Text()), "host.example");
  EXPECT_EQ(Utf8(Form5->Edit2->Text()), "telnet");
  EXPECT_TRUE(Form5->CheckBox1->Checked());
  EXPECT_FALSE(Form5->CheckBox2->Checked());
  EXPECT_FALSE(Form5->CheckBox3->Checked());
  EXPECT_TRUE(Form5->CheckBox4->Checked());
  EXPECT_EQ(Utf8(Form5->Edit3->Text()), "/skins");
  EXPECT_EQ(Utf8(Form5->Edit4->Text()), "休み");
  EXPECT_EQ(Utf8(Form5->Edit5->Text()), "午前半休");
  EXPECT_EQ(Utf8(Form5->Edit9->Text()), "外出");
  EXPECT_FALSE(Form1->MonthlyCalendar1->ShowRokuyo());
  EXPECT_FALSE(Form1->Panel6->Visible());
  EXPECT_EQ(Utf8(Form4->ComboBox1->Text()), "Blue");
  // The colours of the skin dialog reach the title and the push buttons' captions.
  EXPECT_EQ(Form1->Label1->Font()->Color(), clWhite);
  for (TLabel* l : {Form2->Label3, Form2->Label4, Form3->Label2, Form3->Label3, Form5->Label5, Form5->Label6,
                    Form4->Label1, Form4->Label2, Form4->Label3, Form4->Label5, Form4->Label6})
    EXPECT_EQ(l->Font()->Color(), clBlack) << l->Name();
}

// The activation step runs once per run: a dialog, a message box, or hiding and showing the
// window again create no person file, read no settings and draw no fortune.
TEST_F(ClientWindows, ActivationStepIsNotRepeated) {
  WriteLocalIni();
  Start();
  QFile::remove(QString::fromStdString(ToSystemPath(Path("User.dat"))));
  WriteIni("[NetWork]\r\nLocal=1\r\nServer=changed\r\n");
  Form1->Panel9->SetCaption("-");

  WhenModal(Form3, [] { Form3->Close(); });
  Form3->ShowModal();
  ExpectBoxes(1);
  ShowMessage("OK?");
  Form1->Hide_proc();
  EXPECT_FALSE(Form1->Visible());
  ShowMain();
  korinta::test::ProcessEvents();

  EXPECT_TRUE(Form1->Visible());
  EXPECT_FALSE(Exists("User.dat"));
  EXPECT_EQ(Utf8(Form5->Edit1->Text()), "127.0.0.1");
  EXPECT_EQ(Utf8(Form1->Panel9->Caption()), "-");
}

// Where the desktop has no notification area the window still loads, and hiding minimises it.
TEST_F(ClientWindows, WithoutNotificationAreaHidingMinimises) {
  FSeam.Available = false;
  WriteLocalIni();
  Start();
  EXPECT_EQ(Status(), "ローカルで利用します。");
  Form1->Hide_proc();
  EXPECT_TRUE(Form1->Visible());
  EXPECT_EQ(Form1->WindowState(), wsMinimized);
}

TEST_F(ClientWindows, LayoutAfterTheStart) {
  WriteLocalIni();
  Start();
  EXPECT_EQ(Form1->ClientWidth(), 640);
  EXPECT_EQ(Form1->ClientHeight(), 423);
  EXPECT_EQ(Form1->Panel13->BoundsRect(), Rect(0, 0, 640, 23));
  EXPECT_EQ(Form1->Panel12->BoundsRect(), Rect(0, 23, 640, 423));
  EXPECT_EQ(Form1->Panel1->Width(), 213);
  EXPECT_EQ(Form1->Panel6->Width(), 106);
  EXPECT_EQ(Form1->Panel2->Height(), 145);
  EXPECT_EQ(Form1->StatusBar1->Height(), 19);
  EXPECT_EQ(Form1->StatusBar1->Top() + 19, 400);
  EXPECT_EQ(Form1->Panel2->Top() + 145, Form1->StatusBar1->Top());
  EXPECT_EQ(Form1->Panel1->Top(), Form1->Dock971->Top() + Form1->Dock971->Height());
  EXPECT_EQ(Form1->Panel1->Height(), Form1->Panel2->Top() - Form1->Panel1->Top());
  EXPECT_EQ(Form1->Panel3->Left(), 213);
  EXPECT_EQ(Form1->Panel3->Width(), 640 - 213 - 106);
  // The clock is drawn in a square.
  EXPECT_EQ(Form1->Panel7->Height(), Form1->Panel7->Width());
  EXPECT_EQ(Form1->Panel7->Width(), 106);
  EXPECT_EQ(Form1->Clock1->Parent(), Form1->Panel7);
  // The list and the (hidden) day sheet share the centre, below the caption strip.
  EXPECT_EQ(Form1->ListBox1->Top(), 17);
  EXPECT_EQ(Form1->ListBox1->Height(), Form1->Panel3->Height() - 17);
  EXPECT_FALSE(Form1->DailyCalendar1->Visible());
  EXPECT_EQ(Form1->DailyCalendar1->Align(), alClient);
  EXPECT_EQ(Form1->DailyCalendar1->Parent(), Form1->Panel3);
  EXPECT_EQ(Form1->MonthlyCalendar1->Top(), 17);
  // The title text centred on the strip, the month buttons at the caption's edges.
  EXPECT_EQ(Form1->Label1->Left(), 320 - Form1->Label1->Width() / 2);
  EXPECT_EQ(Form1->Label1->Top(), 11 - Form1->Label1->Height() / 2);
  const int w = Form1->Panel5->Width();
  EXPECT_EQ(w, 213);
  for (auto [button, left] : {std::pair{Form1->Button1, 0}, {Form1->Button2, 17}, {Form1->Button3, 34},
                              {Form1->Button6, w - 51}, {Form1->Button4, w - 34}, {Form1->Button5, w - 17}})
    EXPECT_EQ(button->Left(), left) << button->Name();
  EXPECT_TRUE(Form1->RgnBtn1->Visible());
  EXPECT_TRUE(Form1->RgnBtn2->Visible());
  EXPECT_TRUE(Form1->RgnBtn3->Visible());
  EXPECT_TRUE(Form1->Panel6->Visible());
  // Every calendar shows today, with the same holidays.
  EXPECT_EQ(Form1->WeeklyCalendar1->JuliusDay(), Form1->MonthlyCalendar1->JuliusDay());
  EXPECT_EQ(Form1->DailyCalendar1->JuliusDay(), Form1->MonthlyCalendar1->JuliusDay());
  EXPECT_EQ(Lines(Form1->WeeklyCalendar1->HolidayList()), Lines(Form1->MonthlyCalendar1->HolidayList()));
  EXPECT_EQ(Lines(Form1->DailyCalendar1->HolidayList()), Lines(Form1->MonthlyCalendar1->HolidayList()));
  EXPECT_EQ(Utf8(Form1->Panel5->Caption()), std::to_string(Form1->MonthlyCalendar1->Year()) + "年" +
                                                std::to_string(Form1->MonthlyCalendar1->Month()) + "月");
}

// A store the calendars and the list cannot read in places: each box names the line of the file,
// also after lines the load left out before it, whether the store was read ahead or when the main
// window was made.
TEST_F(ClientWindows, StoreBoxesNameTheLinesOfTheFile) {
  const std::string unlisted = " 行目は予定の形になっていないため、一覧に表示していません。（ファイルには残してあります）";
  const struct {
    const char* file;
    std::vector<std::string> boxes;  // after the file's path
  } cases[] = {
      {"2001,2001,04,11,,,[ok]\r\n2001,2001,x4,10,,,[bad]\r\nshort,line\r\n2001,2001,04,12,,,[ok3]\r\n",
       {" の 2 行目は日付として読めないため、読み込みませんでした", " の 3" + unlisted}},
      {"x,,4,1,,,[bad]\r\n2001,2001,04,11,,,[ok]\r\n4,y,[bad]\r\n2001,2001,04,12,,,[ok]\r\n\r\n1,z,[bad]\r\n",
       {" の 1 行目など 3 行は日付として読めないため、読み込みませんでした", " の 5" + unlisted}},
  };
  WriteLocalIni();
  Write("User.dat", "");
  for (const auto& c : cases)
    for (bool ahead : {false, true}) {
      SCOPED_TRACE(std::string(c.file) + (ahead ? ", read ahead" : ""));
      Write("yotei.dat", c.file);
      if (ahead) {
        ReadScheduleStoreAhead();
        AllowSortingScheduleStoreAhead();
      }
      const size_t before = FBoxes.Boxes.size();
      ExpectBoxes(c.boxes.size());
      Start();
      EXPECT_EQ(ScheduleStoreWasReadAhead(), ahead);
      ASSERT_EQ(FBoxes.Boxes.size(), before + c.boxes.size());
      for (size_t i = 0; i < c.boxes.size(); ++i) {
        EXPECT_EQ(FBoxes.Caption(before + i), "ｴﾗｰ");
        EXPECT_EQ(FBoxes.Text(before + i), Utf8(ScheduleFilePath()) + c.boxes[i]);
      }
      FreeWindows();
    }
}

TEST_F(ClientWindows, FortuneWordBands) {
  const std::vector<std::pair<int, const char*>> bands = {
      {0, "大吉"},  {5, "大吉"},  {6, "小吉"}, {20, "小吉"}, {21, "末吉"}, {35, "末吉"},
      {36, "吉"},   {80, "吉"},   {81, "凶"},  {95, "凶"},   {96, "大凶"}, {99, "大凶"}};
  for (auto [number, word] : bands) EXPECT_EQ(Utf8(FortuneWord(number)), word) << number;
}

TEST_F(ClientWindows, ClosingWritesSkinNameAndPosition) {
  WriteLocalIni();
  Start();
  Form1->SetLeft(123);
  Form1->SetTop(45);
  // A skin without a folder leaves the stored look; its name is written back all the same.
  Form4->ComboBox1->SetText("Blue");
  Form1->Close();
  EXPECT_EQ(Read("Korinta.ini"),
            "[NetWork]\r\nLocal=1\r\n[Skin]\r\nPath=Blue\r\n[Window]\r\nPos.X=123\r\nPos.Y=45\r\n");
}

TEST_F(ClientWindows, ExitWritesTheKeysAndCloses) {
  WriteLocalIni();
  Start();
  Form1->Exit1->OnClick(Form1->Exit1);
  EXPECT_FALSE(Form1->Visible());
  EXPECT_NE(Read("Korinta.ini").find("[Skin]\r\nPath=Default\r\n"), std::string::npos);
}

// A settings file that cannot be written at the close (through the window's close or the tray
// menu's exit): the error is shown once and the window closes all the same.
TEST_F(ClientWindows, UnwritableSettingsFileAtCloseStillCloses) {
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"close", [] { Form1->Close(); }}, {"exit", [] { Form1->Exit1->OnClick(Form1->Exit1); }}};
  for (const auto& [name, close] : ways) {
    SCOPED_TRACE(name);
    WriteLocalIni();
    Start();
    // A file without write bits is replaced by nobody, root included.
    const QString ini = QString::fromStdString(ToSystemPath(Path("Korinta.ini")));
    ASSERT_TRUE(QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const size_t before = FBoxes.Boxes.size();
    ExpectBoxes(1);
    close();
    ASSERT_EQ(FBoxes.Boxes.size(), before + 1);
    EXPECT_EQ(FBoxes.Caption(before), "ｴﾗｰ");
    EXPECT_NE(FBoxes.Text(before).find("に書き込めません"), std::string::npos) << FBoxes.Text(before);
    EXPECT_FALSE(Form1->Visible());
    EXPECT_EQ(Read("Korinta.ini"), "[NetWork]\r\nLocal=1\r\n");
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    FreeWindows();
  }
}

TEST_F(ClientWindows, BadPortEndsTheActivationStep) {
  WriteIni("[NetWork]\r\nPort=nine-o-one\r\n");
  ExpectBoxes(1);
  Start();
  ASSERT_EQ(FBoxes.Boxes.size(), 1u);
  EXPECT_EQ(FBoxes.Caption(0), "ｴﾗｰ");
  EXPECT_EQ(FBoxes.Text(0), "'nine-o-one' は整数ではありません");
  EXPECT_EQ(Form1->TCPClient1->SocketState(), ssClosed);
  EXPECT_EQ(Utf8(Form1->Panel9->Caption()), "");
  EXPECT_FALSE(Form1->RgnBtn1->Visible());
}

// The current skin's "skin.dat" goes into the skin dialog's fields, then the dialog's apply
// runs with the main window as sender; a bad or short file ends the step at its line.
struct SkinDatCase {
  const char* name;
  const char* text;  // nullptr: no file
  const char* error; // the conversion error's text, or nullptr
  bool applied;
  int closeTop, closeLeft;
};

class SavedSkin : public ClientWindows, public ::testing::WithParamInterface<SkinDatCase> {};

TEST_P(SavedSkin, IsReadAndApplied) {
  const SkinDatCase& c = GetParam();
  WriteLocalIni();
  if (c.text) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(ToSystemPath(FFolder + "skin/Default"))));
    Write("skin/Default/skin.dat", c.text);
  }
  Create();
  TObject* appliedBy = nullptr;
  Form4->RgnBtn4->OnClick = [&](TObject* Sender) { appliedBy = Sender; };
  if (c.error) ExpectBoxes(1);
  ShowMain();

  EXPECT_EQ(appliedBy, c.applied ? Form1 : nullptr);
  EXPECT_EQ(Form4->RgnBtn1->Top(), c.closeTop);
  EXPECT_EQ(Form4->RgnBtn1->Left(), c.closeLeft);
  if (c.error) {
    ASSERT_EQ(FBoxes.Boxes.size(), 1u);
    EXPECT_EQ(FBoxes.Text(0), c.error);
  }
  // The title buttons and the clock panel come only after the skin.
  EXPECT_EQ(Form1->RgnBtn1->Visible(), c.error == nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SavedSkin,
    ::testing::Values(
        SkinDatCase{"None", nullptr, nullptr, false, 1, 618},
        SkinDatCase{"Whole", "Other\r\n2\r\n600\r\n3\r\n580\r\n-4\r\n560\r\n255\r\n16777215\r\n", nullptr, true, 2, 600},
        SkinDatCase{"LastLineWithoutEnd", "Other\r\n2\r\n600\r\n3\r\n580\r\n4\r\n560\r\n255\r\n0", nullptr, true, 2, 600},
        SkinDatCase{"BadLine3", "Other\r\n2\r\nx\r\n3\r\n580\r\n4\r\n560\r\n255\r\n0\r\n", "'x' は整数ではありません", false, 2,
                    618},
        SkinDatCase{"Short", "Other\r\n5\r\n7\r\n", "'' は整数ではありません", false, 5, 7}),
    [](const auto& Info) { return std::string(Info.param.name); });

TEST_F(ClientWindows, SavedSkinFillsEveryField) {
  WriteLocalIni();
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(ToSystemPath(FFolder + "skin/Default"))));
  Write("skin/Default/skin.dat", "Other\r\n2\r\n600\r\n3\r\n580\r\n-4\r\n560\r\n255\r\n16777215\r\n");
  Create();
  Form4->RgnBtn4->OnClick = [](TObject*) {};
  ShowMain();
  EXPECT_EQ(Utf8(Form4->ComboBox1->Text()), "Other");
  EXPECT_EQ(Form4->RgnBtn2->Top(), 3);
  EXPECT_EQ(Form4->RgnBtn2->Left(), 580);
  EXPECT_EQ(Form4->RgnBtn3->Top(), -4);
  EXPECT_EQ(Form4->RgnBtn3->Left(), 560);
  EXPECT_EQ(Form4->ColorDialog1->Color(), static_cast<TColor>(255));
  EXPECT_EQ(Form4->ColorDialog2->Color(), static_cast<TColor>(16777215));
}

// A program folder prepared read-only (here its "skin.dat" without write bits, which stops
// root too): the saved skin is applied and an unchanged "skin.dat" is not written again; one that
// the apply would change is reported once, kept as it is, and the start goes on.
struct ReadOnlySkinCase {
  const char* name;
  const char* text;
  bool reported;
};

class ReadOnlySkin : public ClientWindows, public ::testing::WithParamInterface<ReadOnlySkinCase> {};

TEST_P(ReadOnlySkin, IsAppliedAndTheStartGoesOn) {
  const ReadOnlySkinCase& c = GetParam();
  WriteLocalIni();
  Write("User.dat", "山田\r\n");
  CopyDefaultSkin(FFolder, "Default");
  Write("skin/Default/skin.dat", c.text);
  const QString dat = QString::fromStdString(ToSystemPath(Path("skin/Default/skin.dat")));
  ASSERT_TRUE(QFile::setPermissions(dat, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
  if (c.reported) ExpectBoxes(1);
  Start();
  QFile::setPermissions(dat, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

  if (c.reported) {
    ASSERT_EQ(FBoxes.Boxes.size(), 1u);
    EXPECT_EQ(FBoxes.Caption(0), "ｴﾗｰ");
    EXPECT_EQ(FBoxes.Text(0), "ファイル " + Utf8(SkinFolder("Default")) + "skin.dat を作成できません");
  }
  EXPECT_EQ(Read("skin/Default/skin.dat"), c.text);
  EXPECT_EQ(Form1->RgnBtn1->Top(), 2);
  EXPECT_EQ(Form1->RgnBtn1->Left(), 600);
  EXPECT_NE(Form1->Rgn1->Rgn(), nullptr);
  EXPECT_TRUE(Form1->RgnBtn1->Visible());
  EXPECT_TRUE(Form1->Panel6->Visible());
  EXPECT_FALSE(Form1->Panel9->Caption().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadOnlySkin,
    ::testing::Values(
        ReadOnlySkinCase{"Unchanged", "Default\r\n2\r\n600\r\n1\r\n598\r\n1\r\n578\r\n16777215\r\n0\r\n", false},
        ReadOnlySkinCase{"LastLineWithoutEnd", "Default\r\n2\r\n600\r\n1\r\n598\r\n1\r\n578\r\n16777215\r\n0", true}),
    [](const auto& Info) { return std::string(Info.param.name); });

// The saved position on the one screen of 800 x 600.
INSTANTIATE_TEST_SUITE_P(
    Places, SavedPosition,
    ::testing::Values(SavedPositionCase{"FarRightAndBelow", 5000, 4000, false},
                      SavedPositionCase{"FarLeftAndAbove", -5000, -3000, false},
                      SavedPositionCase{"WholeStripAboveTheScreen", 50, -23, false},
                      SavedPositionCase{"FourPixelsLeftOfTheScreen", -636, 50, false},
                      SavedPositionCase{"StripPartlyAboveTheScreen", 50, -10, true},
                      SavedPositionCase{"MostOfTheWindowLeftOfTheScreen", -600, 50, true},
                      SavedPositionCase{"Inside", 30, 40, true}),
    [](const auto& Info) { return std::string(Info.param.name); });

}  // namespace

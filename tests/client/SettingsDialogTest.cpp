// The settings dialog: apply, closing without writing, the check boxes' captions and the
// skin-folder controls.
#include <QDir>
#include <QFile>

#include "platform/controls/CommonDialogs.h"
#include "tests/client/ClientTestSupport.h"

using namespace clienttest;

namespace {

class SettingsDialog : public ClientWindows {
 protected:
  void SetUp() override {
    ClientWindows::SetUp();
    WriteIni("[Window]\r\nPos.X=5\r\nPos.Y=6\r\n[NetWork]\r\nLocal=1\r\n[Skin]\r\nPath=Default\r\n");
    Start();
  }
  // Opens the dialog modally and runs Action inside it.
  void Open(std::function<void()> Action) {
    WhenModal(Form5, std::move(Action));
    Form5->ShowModal();
  }
  std::string Key(const char* Section, const char* Ident) const {
    return Utf8(Form1->IniKw1->ReadRawString(Section, Ident, "(none)"));
  }
};

TEST_F(SettingsDialog, ApplyWritesEverySettingAndAppliesTwo) {
  Open([] {
    Form5->Edit1->SetText("192.0.2.1");
    Form5->Edit2->SetText("7001");
    Form5->Label4->OnClick(Form5->Label4);  // "Tokei" off
    Form5->Label7->OnClick(Form5->Label7);  // "Rokuyou" off
    Form5->Edit6->SetText(Sj("休み"));
    Form5->Label5->OnClick(Form5->Label5);  // "反映"
  });
  EXPECT_FALSE(Form5->Visible());
  const std::vector<std::pair<const char*, const char*>> expected = {
      {"Server", "192.0.2.1"}, {"Port", "7001"}, {"Local", "1"},   {"Tokei", "0"},
      {"Rokuyou", "0"},        {"Skin", "0"},    {"SkinPath", ""}};
  for (auto [ident, value] : expected) EXPECT_EQ(Key("NetWork", ident), value) << ident;
  const char* quick[] = {"年休", "午前半休", "休み", "出張", "午前出張", "午後出張"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Key("Tansyuku", std::to_string(i + 1).c_str()), quick[i]);
  // Texts stand without marks; the sections the dialog does not own are left as they were.
  const std::string file = Read("Korinta.ini");
  EXPECT_NE(file.find("Server=192.0.2.1\r\n"), std::string::npos);
  EXPECT_NE(file.find("[Window]\r\nPos.X=5\r\nPos.Y=6\r\n"), std::string::npos);
  EXPECT_NE(file.find("[Skin]\r\nPath=Default\r\n"), std::string::npos);
  EXPECT_FALSE(Form1->Panel6->Visible());
  EXPECT_FALSE(Form1->MonthlyCalendar1->ShowRokuyo());
  // The running connection is not touched: this run stays local.
  EXPECT_EQ(Form1->TCPClient1->SocketState(), ssClosed);
}

// Every way to close without applying writes nothing; what was changed stays in the controls.
TEST_F(SettingsDialog, ClosingWithoutApplyWritesNothing) {
  const std::string before = Read("Korinta.ini");
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"button", [] { Form5->RgnBtn2->OnClick(Form5->RgnBtn2); }},
      {"its caption", [] { Form5->Label6->OnClick(Form5->Label6); }},
      {"Esc in Edit1", [] { korinta::test::PressKey(Form5->Edit1, Qt::Key_Escape, "\x1b"); }},
      {"Esc in Edit2", [] { korinta::test::PressKey(Form5->Edit2, Qt::Key_Escape, "\x1b"); }},
      {"Esc in CheckBox1", [] { korinta::test::PressKey(Form5->CheckBox1, Qt::Key_Escape, "\x1b"); }},
      {"Esc in CheckBox4", [] { korinta::test::PressKey(Form5->CheckBox4, Qt::Key_Escape, "\x1b"); }},
  };
  for (const auto& [name, close] : ways) {
    bool closed = false;
    Open([&, close = close] {
      Form5->Label4->OnClick(Form5->Label4);
      close();
      closed = !Form5->Modal() || Form5->ModalResult() != mrNone;
    });
    EXPECT_TRUE(closed) << name;
    EXPECT_FALSE(Form5->Visible()) << name;
    EXPECT_EQ(Read("Korinta.ini"), before) << name;
  }
  // Six toggles: the clock setting is back where it was, and nothing applied it meanwhile.
  EXPECT_TRUE(Form5->CheckBox2->Checked());
  EXPECT_TRUE(Form1->Panel6->Visible());
}

TEST_F(SettingsDialog, CaptionsToggleTheirCheckBoxes) {
  const std::vector<std::pair<TLabel*, TCheckBox*>> pairs = {
      {Form5->Label3, Form5->CheckBox1}, {Form5->Label4, Form5->CheckBox2},
      {Form5->Label7, Form5->CheckBox3}, {Form5->Label8, Form5->CheckBox4}};
  for (auto [label, box] : pairs) {
    const bool was = box->Checked();
    label->OnClick(label);
    EXPECT_EQ(box->Checked(), !was) << label->Name();
    label->OnClick(label);
    EXPECT_EQ(box->Checked(), was) << label->Name();
  }
  // The number labels of the quick texts do nothing.
  for (TLabel* l : {Form5->Label10, Form5->Label11, Form5->Label12, Form5->Label13, Form5->Label14, Form5->Label15})
    EXPECT_FALSE(l->OnClick) << l->Name();
}

TEST_F(SettingsDialog, SkinFolderControlsFollowTheSkinCheckBox) {
  auto enabled = [] {
    const bool e = Form5->Edit3->Enabled();
    EXPECT_EQ(Form5->RgnBtn3->Enabled(), e);
    EXPECT_EQ(Form5->Label9->Enabled(), e);
    return e;
  };
  EXPECT_FALSE(enabled());

  int pickerRuns = 0;
  TSelectDirOpts options;
  AnsiString startedAt = "(not run)";
  const char* answer = nullptr;
  TSelectDirectoryHook previous = SetSelectDirectoryHook([&](AnsiString& Directory, TSelectDirOpts Options) {
    ++pickerRuns;
    options = Options;
    startedAt = Directory;
    if (!answer) return false;
    Directory = answer;
    return true;
  });

  // Unticked: "選択" does nothing.
  Form5->RgnBtn3Click(Form5->RgnBtn3);
  EXPECT_EQ(pickerRuns, 0);

  Form5->CheckBox4->SetChecked(true);
  EXPECT_TRUE(enabled());
  const AnsiString chosen = FFolder + "skins";
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(ToSystemPath(chosen))));
  answer = chosen.c_str();
  Form5->Label9->OnClick(Form5->Label9);
  EXPECT_EQ(pickerRuns, 1);
  EXPECT_EQ(startedAt, "");
  EXPECT_TRUE(options == (TSelectDirOpts{sdAllowCreate, sdPerformCreate, sdPrompt}));
  EXPECT_EQ(Form5->Edit3->Text(), chosen);
  // Cancel keeps the folder.
  answer = nullptr;
  Form5->RgnBtn3->OnClick(Form5->RgnBtn3);
  EXPECT_EQ(pickerRuns, 2);
  EXPECT_EQ(Form5->Edit3->Text(), chosen);

  // Unticking by the box or by its caption disables the three and empties the folder.
  Form5->CheckBox4->SetChecked(false);
  EXPECT_FALSE(enabled());
  EXPECT_EQ(Form5->Edit3->Text(), "");
  Form5->Label8->OnClick(Form5->Label8);
  EXPECT_TRUE(enabled());
  Form5->Edit3->SetText(chosen);
  Form5->Label8->OnClick(Form5->Label8);
  EXPECT_FALSE(enabled());
  EXPECT_EQ(Form5->Edit3->Text(), "");
  SetSelectDirectoryHook(std::move(previous));

  // Each opening sets the controls from the box.
  Form5->CheckBox4->SetChecked(true);
  Form5->Edit3->SetEnabled(false);
  bool enabledAtOpening = false;
  Open([&] {
    enabledAtOpening = Form5->Edit3->Enabled() && Form5->RgnBtn3->Enabled() && Form5->Label9->Enabled();
    Form5->Close();
  });
  EXPECT_TRUE(enabledAtOpening);
}

// A settings file that cannot be written: the error is shown, the dialog stays open with its
// values, and nothing after the failed write is applied.
TEST_F(SettingsDialog, UnwritableFileKeepsTheDialogOpen) {
  QFile::remove(QString::fromStdString(ToSystemPath(Path("Korinta.ini"))));
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(ToSystemPath(Path("Korinta.ini")))));
  ExpectBoxes(1);
  bool openAfter = false;
  Open([&] {
    Form5->Label4->OnClick(Form5->Label4);
    RunGuarded([] { Form5->RgnBtn1->OnClick(Form5->RgnBtn1); });
    openAfter = Form5->Visible() && Form5->ModalResult() == mrNone;
    Form5->Close();
  });
  EXPECT_TRUE(openAfter);
  ASSERT_EQ(FBoxes.Boxes.size(), 1u);
  EXPECT_NE(FBoxes.Text(0).find("に書き込めません"), std::string::npos) << FBoxes.Text(0);
  EXPECT_TRUE(Form1->Panel6->Visible());
  EXPECT_FALSE(Form5->CheckBox2->Checked());
}

// A settings file with a NUL byte is never rewritten (what follows the NUL would be lost), and
// the error says so, naming the file.
TEST_F(SettingsDialog, FileWithANulByteIsRefusedWithItsReason) {
  const char raw[] = "[NetWork]\r\nLocal=1\r\n\0[Skin]\r\nPath=Blue\r\n";
  const std::string bytes(raw, sizeof raw - 1);
  SaveFileBytes(Path("Korinta.ini"), bytes);
  ExpectBoxes(1);
  Open([&] { RunGuarded([] { Form5->RgnBtn1->OnClick(Form5->RgnBtn1); }); Form5->Close(); });
  ASSERT_EQ(FBoxes.Boxes.size(), 1u);
  EXPECT_EQ(FBoxes.Caption(0), "ｴﾗｰ");
  EXPECT_EQ(FBoxes.Text(0),
            Utf8(Path("Korinta.ini")) + " には NUL 文字があり、そこから先の設定を読めないため、書き込めません");
  EXPECT_EQ(LoadFileBytes(Path("Korinta.ini")), bytes);
}

}  // namespace

// The main window's chrome: the title strip's drag, roll and close, the toolbar on and off, the
// toolbar's dialogs, about box and help page, Esc hiding the window and the notification icon
// showing it again, and the clicks that give a calendar the focus.
#include "tests/client/ClientTestSupport.h"
#include "tests/client/SkinFixture.h"

using namespace clienttest;

namespace {

class Chrome : public ClientWindows {
 protected:
  void SetUp() override {
    ClientWindows::SetUp();
    FPreviousMove = SetSystemMoveHook([this](TCustomForm* Form, WPARAM Command) { FMoves.push_back({Form, Command}); });
    WriteLocalIni();
    Start();
  }
  void TearDown() override {
    SetSystemMoveHook(std::move(FPreviousMove));
    ClientWindows::TearDown();
  }
  // The icon's double click as the desktop reports it.
  bool DoubleClickIcon() {
    return FSeam.Activate(Form1->IconTray1->TrayWindow(), Form1->IconTray1->IconId(), QSystemTrayIcon::DoubleClick);
  }

  std::vector<std::pair<TCustomForm*, WPARAM>> FMoves;
  TSystemMoveHook FPreviousMove;
};

TEST_F(Chrome, LeftPressOnTheStripMovesTheWindowOtherButtonsDoNot) {
  for (TControl* c : {static_cast<TControl*>(Form1->Rgn1), static_cast<TControl*>(Form1->Label1)}) {
    SCOPED_TRACE(Utf8(c->Name()));
    FMoves.clear();
    korinta::test::MouseDown(c, 5, 5, Qt::RightButton);
    korinta::test::MouseUp(c, 5, 5, Qt::RightButton);
    korinta::test::MouseDown(c, 5, 5, Qt::MiddleButton);
    korinta::test::MouseUp(c, 5, 5, Qt::MiddleButton);
    EXPECT_TRUE(FMoves.empty());
    korinta::test::MouseDown(c, 5, 5, Qt::LeftButton);
    korinta::test::MouseUp(c, 5, 5, Qt::LeftButton);
    ASSERT_EQ(FMoves.size(), 1u);
    EXPECT_EQ(FMoves[0].first, Form1);
    EXPECT_EQ(FMoves[0].second, 0xF012u);
  }
}

// The system move follows the pointer until the button comes up: asked for once it is up (here
// from a release's handler), it would leave the window following the pointer, so none starts.
TEST_F(Chrome, NoSystemMoveStartsOnceTheButtonIsUp) {
  Form1->Rgn1->OnMouseUp = [](TObject*, TMouseButton, TShiftState, int, int) {
    Form1->Perform(WM_SYSCOMMAND, 0xF012, 0);
  };
  korinta::test::MouseDown(Form1->Rgn1, 5, 5);
  korinta::test::MouseUp(Form1->Rgn1, 5, 5);
  EXPECT_EQ(FMoves.size(), 1u) << "only the press moves the window";
}

// Roll up to the strip's height, down to 450 (not the design's 423), by the roll button and by
// a double click on the title bitmap or text; only the height changes.
TEST_F(Chrome, RollUpAndDown) {
  const int left = Form1->Left(), top = Form1->Top(), width = Form1->Width();
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"button", [] { korinta::test::Click(Form1->RgnBtn2, 9, 10); }},
      {"bitmap", [] { korinta::test::DblClick(Form1->Rgn1, 300, 10); }},
      {"title", [] { korinta::test::DblClick(Form1->Label1, 3, 3); }},
  };
  for (const auto& [name, roll] : ways) {
    SCOPED_TRACE(name);
    roll();
    EXPECT_EQ(Form1->Height(), 23);
    roll();
    EXPECT_EQ(Form1->Height(), 450);
    EXPECT_EQ(Form1->Left(), left);
    EXPECT_EQ(Form1->Top(), top);
    EXPECT_EQ(Form1->Width(), width);
  }
}

TEST_F(Chrome, ToolbarOffAndOn) {
  korinta::test::Click(Form1->RgnBtn3, 9, 10);
  EXPECT_FALSE(Form1->Dock971->Visible());
  EXPECT_FALSE(Form1->Toolbar971->Visible());
  EXPECT_FALSE(Form1->Toolbar972->Visible());
  korinta::test::Click(Form1->RgnBtn3, 9, 10);
  EXPECT_TRUE(Form1->Dock971->Visible());
  EXPECT_TRUE(Form1->Toolbar971->Visible());
  EXPECT_TRUE(Form1->Toolbar972->Visible());
}

TEST_F(Chrome, CloseButtonsEndTheProgramThroughTheClosingStep) {
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"title", [] { korinta::test::Click(Form1->RgnBtn1, 9, 10); }},
      {"toolbar", [] { Form1->ToolbarButton979->OnClick(Form1->ToolbarButton979); }},
  };
  for (const auto& [name, close] : ways) {
    SCOPED_TRACE(name);
    if (!Form1) {
      WriteLocalIni();
      Start();
    }
    close();
    EXPECT_FALSE(Form1->Visible());
    EXPECT_NE(Read("Korinta.ini").find("[Skin]\r\nPath=Default\r\n"), std::string::npos);
    FreeWindows();
  }
}

TEST_F(Chrome, ToolbarCloseButtonSaysWhatItDoes) { EXPECT_EQ(Utf8(Form1->ToolbarButton979->Hint()), "終了"); }

// The mouse resting on a toolbar button shows its hint; the month caption's buttons keep theirs
// stored only.
TEST_F(Chrome, ToolbarButtonsShowTheirHintsOnHover) {
  for (TToolbar97* bar : {Form1->Toolbar971, Form1->Toolbar972})
    for (int i = 0; i < bar->ControlCount(); ++i) {
      TControl* b = bar->Controls(i);
      ASSERT_FALSE(b->Hint().empty()) << Utf8(b->Name());
      EXPECT_EQ(korinta::test::ToolTipAt(b, 11, 11).toStdString(), Utf8(b->Hint())) << Utf8(b->Name());
    }
  EXPECT_FALSE(Form1->Button1->HintShowing());
}

// The about box from the toolbar and from the icon's menu is the same shell box.
TEST_F(Chrome, AboutBoxFromTheToolbarAndTheIconMenu) {
  Form1->ToolbarButton977->OnClick(Form1->ToolbarButton977);
  Form1->N2->OnClick(Form1->N2);
  ASSERT_EQ(FSeam.AboutBoxes.size(), 2u);
  for (const TShellAboutCall& a : FSeam.AboutBoxes) {
    EXPECT_EQ(a.Owner, Form1->Handle());
    EXPECT_EQ(Utf8(a.App), "Korinta！ Ver 1.00");
    EXPECT_TRUE(a.HasIcon);
    // Two lines, each ended by CR LF.
    const std::string extra = Utf8(a.OtherStuff);
    ASSERT_GE(extra.size(), 2u);
    EXPECT_EQ(extra.substr(extra.size() - 2), "\r\n");
    const size_t first = extra.find("\r\n");
    EXPECT_NE(first, extra.size() - 2);
    EXPECT_EQ(extra.find("\r\n", first + 2), extra.size() - 2);
  }
  EXPECT_EQ(FSeam.AboutBoxes[0].OtherStuff, FSeam.AboutBoxes[1].OtherStuff);
}

// The help page is asked of the shell; a missing page shows nothing of the program's own.
TEST_F(Chrome, HelpPageOpensThroughTheShell) {
  ASSERT_FALSE(DirectoryExists(Path("help")));
  Form1->ToolbarButton978->OnClick(Form1->ToolbarButton978);
  ASSERT_EQ(FSeam.OpenedDocuments.size(), 1u);
  EXPECT_EQ(FSeam.OpenedDocuments[0], FFolder + "help/Korinta.htm");
}

TEST_F(Chrome, ToolbarOpensTheSettingsAndSkinDialogs) {
  bool settings = false;
  WhenModal(Form5, [&] {
    settings = true;
    Form5->Close();
  });
  Form1->ToolbarButton972->OnClick(Form1->ToolbarButton972);
  EXPECT_TRUE(settings);

  // The preview buttons take the title buttons' places before the dialog opens.
  Form1->RgnBtn1->SetBounds(500, 2, 19, 21);
  Form1->RgnBtn2->SetBounds(480, -1, 19, 21);
  Form1->RgnBtn3->SetBounds(3, 0, 19, 21);
  std::vector<int> places;
  CopyDefaultSkin(FFolder, "Default");
  WhenModal(Form4, [&] {
    for (TRgnBtn* b : {Form4->RgnBtn1, Form4->RgnBtn2, Form4->RgnBtn3}) {
      places.push_back(b->Left());
      places.push_back(b->Top());
    }
    Form4->Close();
  });
  Form1->ToolbarButton973->OnClick(Form1->ToolbarButton973);
  EXPECT_EQ(places, (std::vector<int>{500, 2, 480, -1, 3, 0}));
}

// Esc in the list or a calendar hides the window; the icon's double click shows it again as it
// was, without running the activation step again.
TEST_F(Chrome, EscHidesAndTheIconShowsAgain) {
  korinta::test::Click(Form1->RgnBtn2, 9, 10);  // rolled up: it comes back rolled up
  Form1->SetLeft(40);
  Form1->SetTop(30);
  Form1->Panel9->SetCaption("-");
  QFile::remove(QString::fromStdString(ToSystemPath(Path("User.dat"))));
  for (TWinControl* c : {static_cast<TWinControl*>(Form1->ListBox1), static_cast<TWinControl*>(Form1->MonthlyCalendar1),
                         static_cast<TWinControl*>(Form1->WeeklyCalendar1),
                         static_cast<TWinControl*>(Form1->DailyCalendar1)}) {
    SCOPED_TRACE(Utf8(c->Name()));
    // Another key passes.
    korinta::test::PressKey(c, Qt::Key_A, "a");
    EXPECT_TRUE(Form1->Visible());
    korinta::test::PressKey(c, Qt::Key_Escape, "\x1b");
    EXPECT_FALSE(Form1->Visible());
    EXPECT_EQ(FSeam.IconCount(), 1);
    ASSERT_TRUE(DoubleClickIcon());
    korinta::test::ProcessEvents();
    EXPECT_TRUE(Form1->Visible());
    EXPECT_EQ(Form1->Height(), 23);
    EXPECT_EQ(Form1->Left(), 40);
    EXPECT_EQ(Form1->Top(), 30);
  }
  EXPECT_EQ(Utf8(Form1->Panel9->Caption()), "-");
  EXPECT_FALSE(Exists("User.dat"));
}

TEST_F(Chrome, ClickedCalendarTakesTheFocus) {
  Form1->DailyCalendar1->SetVisible(true);
  Form1->ListBox1->SetVisible(false);
  for (TWinControl* c : {static_cast<TWinControl*>(Form1->WeeklyCalendar1),
                         static_cast<TWinControl*>(Form1->MonthlyCalendar1),
                         static_cast<TWinControl*>(Form1->DailyCalendar1)}) {
    SCOPED_TRACE(Utf8(c->Name()));
    c->OnClick(c);
    korinta::test::ProcessEvents();
    EXPECT_TRUE(c->Focused());
  }
}

}  // namespace

// The main window's schedule commands in local mode: delete, modify, jump, the view switches
// and the day synchronisation.
#include <QDir>
#include <QFile>

#include "calendar/Julius.h"
#include "tests/client/ClientTestSupport.h"

using namespace clienttest;

namespace {

// Adds what the command tests share: a start in local mode with a given store, an exact selection
// in the list, and a check of the weekly and daily calendars against the monthly calendar's
// special-day list, which StoreLines reads as the store in memory.
class Commands : public ClientWindows {
 protected:
  // Both files are written before Start, so they are already in the program folder when the
  // windows are made and the main window is shown.
  void StartLocalWith(const std::string& Store) {
    WriteLocalIni();
    Write("yotei.dat", Store);
    Start();
  }
  void Select(const std::string& ListLine) {
    // IndexOf only proves that some line matches with letter case ignored; the loop below then
    // picks the exact one. With two equal lines, as in OneOfTwoEqual, the later one ends up
    // selected.
    const int i = Form1->ListBox1->Items()->IndexOf(Sj(ListLine));
    ASSERT_GE(i, 0) << ListLine;
    // IndexOf ignores letter case: take the exact line.
    for (int j = 0; j < Form1->ListBox1->Items()->Count(); ++j)
      if (Utf8(Form1->ListBox1->Items()->Get(j)) == ListLine) Form1->ListBox1->SetItemIndex(j);
  }
  // The store lives in the monthly calendar, so the weekly and daily calendars must hold the same
  // special-day lines after every change.
  void ExpectCalendarsEqualTheStore() {
    for (TCustomCalendarEx* cal : {static_cast<TCustomCalendarEx*>(Form1->WeeklyCalendar1),
                                   static_cast<TCustomCalendarEx*>(Form1->DailyCalendar1)})
      EXPECT_EQ(Lines(cal->SpecialDayList()), StoreLines());
  }
};

// Deleting the selected line: which store line goes.
struct DeleteCase {
  // Becomes the test's name suffix through the instantiation's name lambda, so it must be a valid
  // gtest name of letters, digits or underscores.
  const char* name;
  std::string store;     // "yotei.dat" before
  std::string selected;  // list line
  std::string after;     // "yotei.dat" after
};

// Each DeleteCase below runs RemovesTheSelectedEntryEverywhere once.
class Delete : public Commands, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(Delete, RemovesTheSelectedEntryEverywhere) {
  const DeleteCase& c = GetParam();
  StartLocalWith(c.store);
  Select(c.selected);
  // Counted before the click, so the check below proves that exactly one list line went.
  const size_t listed = ListLines().size();
  Form1->ToolbarButton975Click(Form1);
  EXPECT_EQ(Read("yotei.dat"), c.after);
  EXPECT_EQ(ListLines().size(), listed - 1);
  ExpectCalendarsEqualTheStore();
  std::string storeText;
  // Each store line joined with "\r\n" must equal the file byte for byte. In Single the store
  // empties, the text stays "", and this matches the empty file.
  for (const std::string& l : StoreLines()) storeText += l + "\r\n";
  EXPECT_EQ(storeText, c.after);
}

// A store line such as "2001,2001,04,11,,,[年休]" is listed as "2001年04月11日[年休]". Each case gives
// the list line to select and the whole file expected after the delete.
INSTANTIATE_TEST_SUITE_P(
    Stores, Delete,
    ::testing::Values(
        DeleteCase{"Single", "2001,2001,04,11,,,[年休]\r\n", "2001年04月11日[年休]", ""},
        // The exact line goes, not the one that only matches with letter case ignored.
        DeleteCase{"ExactBeforeCaseBlind", "2001,2001,04,11,,,[yamada年休]\r\n2001,2001,04,11,,,[Yamada年休]\r\n",
                   "2001年04月11日[Yamada年休]", "2001,2001,04,11,,,[yamada年休]\r\n"},
        DeleteCase{"ExactFirstInStore", "2001,2001,04,11,,,[Yamada年休]\r\n2001,2001,04,11,,,[yamada年休]\r\n",
                   "2001年04月11日[yamada年休]", "2001,2001,04,11,,,[Yamada年休]\r\n"},
        DeleteCase{"OneOfTwoEqual", "2001,2001,04,11,,,[年休]\r\n2001,2001,04,11,,,[年休]\r\n",
                   "2001年04月11日[年休]", "2001,2001,04,11,,,[年休]\r\n"}),
    [](const auto& Info) { return std::string(Info.param.name); });

// Only the ini is written, so there is no store file. A delete with nothing selected must not
// create one.
TEST_F(Commands, DeleteWithoutSelectionWritesNothing) {
  WriteLocalIni();
  Start();
  Form1->Delete1Click(Form1->Delete1);
  EXPECT_FALSE(Exists("yotei.dat"));
}

TEST_F(Commands, FailedSaveOfALocalDeleteKeepsTheEntryListed) {
  StartLocalWith("2001,2001,04,11,,,[年休]\r\n");
  // A folder where the file should be: the save fails.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(ToSystemPath(Path("yotei.dat")))));
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(ToSystemPath(Path("yotei.dat")))));
  Select("2001年04月11日[年休]");
  // TearDown fails unless the recorded boxes equal the announced count, so the error box this test
  // causes is announced first.
  ExpectBoxes(1);
  // RunGuarded treats the click as an event handler would: the failed save shows the error box
  // instead of ending the test.
  RunGuarded([] { Form1->Delete1Click(Form1->Delete1); });
  ASSERT_EQ(FBoxes.Boxes.size(), 1u);
  EXPECT_EQ(FBoxes.Caption(0), "ｴﾗｰ");
  EXPECT_EQ(StoreLines(), std::vector<std::string>{"2001,2001,04,11,,,[年休]"});
  EXPECT_EQ(ListLines(), std::vector<std::string>{"2001年04月11日[年休]"});
  ExpectCalendarsEqualTheStore();
}

// Button 976 opens the entry dialog modally in its modify mode. WhenModal reads the dialog from
// inside the modal loop, then closes it with Esc, and the store, the list and the file must all be
// unchanged.
TEST_F(Commands, ModifyKeepsTheOldEntryUntilApplySoEscLosesNothing) {
  StartLocalWith("2001,2001,04,11,,,[年休]\r\n");
  Select("2001年04月11日[年休]");
  std::string caption, text, person;
  bool closeEnabled = true, labelEnabled = true, systemMenu = true;
  TDateTime date = 0;
  std::vector<std::string> listWhileOpen;
  WhenModal(Form2, [&] {
    caption = Utf8(Form2->Caption());
    text = Utf8(Form2->Edit1->Text());
    person = Utf8(Form2->ComboBox1->Text());
    date = Form2->DateTimePicker1->Date();
    closeEnabled = Form2->Button2->Enabled();
    labelEnabled = Form2->Label4->Enabled();
    systemMenu = Form2->BorderIcons().Contains(biSystemMenu);
    listWhileOpen = ListLines();
    // The close button does nothing in this mode.
    Form2->Button2Click(Form2->Button2);
    EXPECT_EQ(Form2->ModalResult(), mrNone);
    // 27 is the ASCII Escape code. It is held in a variable because the key-press handler takes
    // the character by reference.
    char esc = 27;
    Form2->ComboBox1KeyPress(Form2->Edit1, esc);
  });
  Form1->ToolbarButton976Click(Form1);

  EXPECT_EQ(caption, "予定修正");
  EXPECT_EQ(text, "年休");
  EXPECT_EQ(person, "");
  EXPECT_EQ(date, EncodeDate(2001, 4, 11));
  EXPECT_FALSE(closeEnabled);
  EXPECT_FALSE(labelEnabled);
  EXPECT_FALSE(systemMenu);
  EXPECT_EQ(listWhileOpen, std::vector<std::string>{"2001年04月11日[年休]"});
  EXPECT_EQ(StoreLines(), std::vector<std::string>{"2001,2001,04,11,,,[年休]"});
  EXPECT_EQ(Read("yotei.dat"), "2001,2001,04,11,,,[年休]\r\n");
}

// Modify and apply in local mode: the old entry leaves, the new one is appended, one save.
struct ModifyCase {
  const char* name;
  // An empty newText leaves Edit1 holding the entry's own text, so applying re-adds the same
  // entry.
  std::string store, selected, newText, after;
};

class Modify : public Commands, public ::testing::WithParamInterface<ModifyCase> {};

// Apply removes the old line and appends the new one. In UnchangedMovesToTheEnd the 04-11 line is
// appended after the 05-01 line, even though its text is unchanged.
TEST_P(Modify, ApplyReplacesTheEntry) {
  const ModifyCase& c = GetParam();
  StartLocalWith(c.store);
  Select(c.selected);
  WhenModal(Form2, [&] {
    if (!c.newText.empty()) Form2->Edit1->SetText(Sj(c.newText));
    Form2->Button1Click(Form2->Button1);
  });
  Form1->U1Click(Form1->U1);
  EXPECT_FALSE(Form2->Visible());
  EXPECT_EQ(Read("yotei.dat"), c.after);
  ExpectCalendarsEqualTheStore();
  // The list and the store must have the same number of lines after the replace.
  EXPECT_EQ(ListLines().size(), StoreLines().size());
}

INSTANTIATE_TEST_SUITE_P(
    Stores, Modify,
    ::testing::Values(
        ModifyCase{"UnchangedMovesToTheEnd", "2001,2001,04,11,,,[年休]\r\n2001,2001,05,01,,,[出張]\r\n",
                   "2001年04月11日[年休]", "", "2001,2001,05,01,,,[出張]\r\n2001,2001,04,11,,,[年休]\r\n"},
        ModifyCase{"ExactBeforeCaseBlind", "2001,2001,04,11,,,[yamada年休]\r\n2001,2001,04,11,,,[Yamada年休]\r\n",
                   "2001年04月11日[Yamada年休]", "Yamada出張",
                   "2001,2001,04,11,,,[yamada年休]\r\n2001,2001,04,11,,,[Yamada出張]\r\n"}),
    [](const auto& Info) { return std::string(Info.param.name); });

// With nothing selected, U1Click never shows the dialog but still leaves it in modify mode, with
// the modify caption and the close button disabled. Button 974 must then switch it back to entry
// mode, where Button2 is enabled and closes it.
TEST_F(Commands, ModifyWithoutSelectionShowsNothingAndNewEntrySwitchesBack) {
  WriteLocalIni();
  Start();
  bool shown = false;
  WhenModal(Form2, [&] { shown = true; });
  Form1->U1Click(Form1->U1);
  EXPECT_FALSE(shown);
  EXPECT_EQ(Utf8(Form2->Caption()), "予定修正");
  EXPECT_FALSE(Form2->Button2->Enabled());

  std::string caption;
  bool closeEnabled = false, systemMenu = false;
  WhenModal(Form2, [&] {
    caption = Utf8(Form2->Caption());
    closeEnabled = Form2->Button2->Enabled() && Form2->Label4->Enabled();
    systemMenu = Form2->BorderIcons().Contains(biSystemMenu);
    Form2->Button2Click(Form2->Button2);
  });
  Form1->ToolbarButton974Click(Form1);
  EXPECT_EQ(caption, "予定入力");
  EXPECT_TRUE(closeEnabled);
  EXPECT_TRUE(systemMenu);
  EXPECT_FALSE(Form2->Visible());
}

// The double-click runs with the weekly calendar as sender, but the date comes from the monthly
// calendar. That calendar already holds 2001-04-11 because a weekly change is passed on to it (see
// DaySynchronisation).
TEST_F(Commands, NewEntryFromTheWeeklyCalendarTakesTheMonthlyCalendarsDay) {
  WriteLocalIni();
  Start();
  Form1->WeeklyCalendar1->SetJuliusDay(ToJulian(2001, 4, 11));
  TDateTime date = 0;
  WhenModal(Form2, [&] {
    date = Form2->DateTimePicker1->Date();
    Form2->Close();
  });
  Form1->MonthlyCalendar1DblClick(Form1->WeeklyCalendar1);
  EXPECT_EQ(date, EncodeDate(2001, 4, 11));
}

// The first N1Click, with nothing selected, must leave both calendars on the day they started on.
// Once an entry is selected, all three calendars move to 2003-02-28, and Panel5 shows the month
// without a leading zero.
TEST_F(Commands, JumpMovesTheThreeCalendarsToTheEntrysDay) {
  StartLocalWith("2003,2003,02,28,,,[年休]\r\n");
  Form1->N1Click(Form1->N1);  // nothing selected: nothing moves
  const int today = Form1->MonthlyCalendar1->JuliusDay();
  EXPECT_EQ(Form1->WeeklyCalendar1->JuliusDay(), today);
  Select("2003年02月28日[年休]");
  Form1->N1Click(Form1->N1);
  const int day = ToJulian(2003, 2, 28);
  EXPECT_EQ(Form1->MonthlyCalendar1->JuliusDay(), day);
  EXPECT_EQ(Form1->WeeklyCalendar1->JuliusDay(), day);
  EXPECT_EQ(Form1->DailyCalendar1->JuliusDay(), day);
  EXPECT_EQ(Utf8(Form1->Panel5->Caption()), "2003年2月");
}

// Changes made in the weekly or the monthly calendar reach the other two calendars and Panel5; a
// change made in the daily calendar moves no other.
TEST_F(Commands, DaySynchronisation) {
  WriteLocalIni();
  Start();
  Form1->WeeklyCalendar1->SetJuliusDay(ToJulian(2001, 4, 30));
  EXPECT_EQ(Form1->MonthlyCalendar1->JuliusDay(), ToJulian(2001, 4, 30));
  EXPECT_EQ(Form1->DailyCalendar1->JuliusDay(), ToJulian(2001, 4, 30));
  EXPECT_EQ(Utf8(Form1->Panel5->Caption()), "2001年4月");
  Form1->MonthlyCalendar1->SetJuliusDay(ToJulian(2002, 1, 2));
  EXPECT_EQ(Form1->WeeklyCalendar1->JuliusDay(), ToJulian(2002, 1, 2));
  EXPECT_EQ(Form1->DailyCalendar1->JuliusDay(), ToJulian(2002, 1, 2));
  EXPECT_EQ(Utf8(Form1->Panel5->Caption()), "2002年1月");
  // A change that starts in the daily calendar moves neither of the others.
  Form1->DailyCalendar1->SetJuliusDay(ToJulian(2002, 1, 3));
  EXPECT_EQ(Form1->MonthlyCalendar1->JuliusDay(), ToJulian(2002, 1, 2));
}

// Button 971 switches between the daily calendar and the list and renames Panel4 to match.
// Double-clicking Panel4 hides or shows panels 1, 2 and 6, and Panel6 comes back only while the
// clock setting is on.
TEST_F(Commands, ViewSwitches) {
  WriteIni("[NetWork]\r\nLocal=1\r\nTokei=0\r\n");
  Start();
  Form1->ToolbarButton971Click(Form1);
  EXPECT_TRUE(Form1->DailyCalendar1->Visible());
  EXPECT_FALSE(Form1->ListBox1->Visible());
  EXPECT_EQ(Utf8(Form1->Panel4->Caption()), "日めくりカレンダ");
  Form1->ToolbarButton971Click(Form1);
  EXPECT_FALSE(Form1->DailyCalendar1->Visible());
  EXPECT_TRUE(Form1->ListBox1->Visible());
  EXPECT_EQ(Utf8(Form1->Panel4->Caption()), "予定一覧");

  Form1->Panel4DblClick(Form1->Panel4);
  EXPECT_FALSE(Form1->Panel1->Visible());
  EXPECT_FALSE(Form1->Panel2->Visible());
  EXPECT_FALSE(Form1->Panel6->Visible());
  Form1->Panel4DblClick(Form1->Panel4);
  EXPECT_TRUE(Form1->Panel1->Visible());
  EXPECT_TRUE(Form1->Panel2->Visible());
  // "Tokei" off: the clock column stays hidden; on, it comes back.
  EXPECT_FALSE(Form1->Panel6->Visible());
  // This is the settings check box at top 58, next to the label "時計、運勢を表示する".
  Form5->CheckBox2->SetChecked(true);
  // The first double-click hides the panels again, and the second shows them with the clock
  // setting now on.
  Form1->Panel4DblClick(Form1->Panel4);
  Form1->Panel4DblClick(Form1->Panel4);
  EXPECT_TRUE(Form1->Panel6->Visible());
}

}  // namespace

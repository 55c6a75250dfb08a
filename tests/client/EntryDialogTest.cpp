// The entry dialog in local mode: its opening, the person box and "User.dat", quick entry, the
// apply's checks and what it stores, closing and Esc.
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>

#include "calendar/Julius.h"
#include "tests/client/ClientTestSupport.h"

using namespace clienttest;

namespace {

class EntryDialog : public ClientWindows {
 protected:
  // A local start with the monthly calendar on 9 April 2001.
  void StartLocal(const std::string& Persons = "") {
    WriteLocalIni();
    Write("User.dat", Persons);
    Start();
    Form1->MonthlyCalendar1->SetJuliusDay(ToJulian(2001, 4, 9));
  }
  // Opens the dialog by the new-entry command and runs InDialog inside it; a dialog the action
  // leaves open is closed afterwards. Returns whether the action closed it.
  bool InNewEntry(const std::function<void()>& InDialog) {
    bool closedByAction = false, ran = false;
    WhenModal(Form2, [&] {
      ran = true;
      RunGuarded(InDialog);
      closedByAction = Form2->ModalResult() != mrNone;
      if (!closedByAction) Form2->Close();
    });
    Form1->MonthlyCalendar1DblClick(Form1->MonthlyCalendar1);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(Form2->Visible());
    return closedByAction;
  }
  void Type(const std::string& Person, const std::string& Text) {
    Form2->ComboBox1->SetText(Sj(Person));
    Form2->Edit1->SetText(Sj(Text));
  }
};

// Apply with a person and a text: what is stored, or the box and what the text box keeps.
struct ApplyCase {
  const char* name;
  std::string person, text;
  std::string stored;  // the store line, empty when nothing is stored
  std::string box;     // the plain box's text, empty when none
  std::string editAfter;
};

class Apply : public EntryDialog, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(Apply, StoresTheEntryOrRefusesIt) {
  const ApplyCase& c = GetParam();
  StartLocal();
  if (!c.box.empty()) ExpectBoxes(1);
  std::string editAfter;
  const bool closed = InNewEntry([&] {
    Type(c.person, c.text);
    Form2->Button1Click(Form2->Button1);
    editAfter = Utf8(Form2->Edit1->Text());
  });

  EXPECT_EQ(closed, c.box.empty());
  if (c.stored.empty()) {
    EXPECT_TRUE(StoreLines().empty());
    EXPECT_TRUE(ListLines().empty());
    EXPECT_FALSE(Exists("yotei.dat"));
    ASSERT_EQ(FBoxes.Boxes.size(), 1u);
    EXPECT_EQ(FBoxes.Caption(0), Utf8(Application->Title()));
    EXPECT_EQ(FBoxes.Text(0), c.box);
    EXPECT_EQ(editAfter, c.editAfter);
  } else {
    EXPECT_EQ(StoreLines(), std::vector<std::string>{c.stored});
    EXPECT_EQ(Read("yotei.dat"), c.stored + "\r\n");
    ASSERT_EQ(ListLines().size(), 1u);
    EXPECT_EQ(Sj(ListLines()[0]), ScheduleListLineOf(Sj(c.stored)));
    for (TCustomCalendarEx* cal : {static_cast<TCustomCalendarEx*>(Form1->WeeklyCalendar1),
                                   static_cast<TCustomCalendarEx*>(Form1->DailyCalendar1)})
      EXPECT_EQ(Lines(cal->SpecialDayList()), StoreLines());
  }
}

// The longest entry whose delete request from any list position still fits one receive: 1011
// bytes, of which 18 are the date fields and 2 the brackets.
const std::string kLongest(991, 'a');

INSTANTIATE_TEST_SUITE_P(
    Inputs, Apply,
    ::testing::Values(
        ApplyCase{"PersonAndText", "山田", "年休", "2001,2001,04,09,,,[山田年休]", "", ""},
        ApplyCase{"NoPerson", "", "年休", "2001,2001,04,09,,,[年休]", "", ""},
        ApplyCase{"FullWidthBlankAndComma", "", "全角　空白，読点", "2001,2001,04,09,,,[全角　空白，読点]", "", ""},
        ApplyCase{"EmptyText", "山田", "", "", "内容が記述されてませんよ？", ""},
        ApplyCase{"BlankInName", "山 田", "年休", "", "半角空白は使えません。", ""},
        ApplyCase{"CommaInText", "", "a,b", "", "\",\"記号は使えません。", ""},
        // The comma comes before the blank in the scan.
        ApplyCase{"CommaAfterBlank", "", "a b,c", "", "半角空白は使えません。", ""},
        ApplyCase{"LongestThatFits", "", kLongest, "2001,2001,04,09,,,[" + kLongest + "]", "", ""},
        ApplyCase{"OneByteTooLong", "", kLongest + "b", "", "内容が長すぎます。", kLongest + "b"},
        // The name counts, but the text box keeps the text without it.
        ApplyCase{"TooLongWithName", "山田", std::string(988, 'a'), "", "内容が長すぎます。",
                  std::string(988, 'a')}),
    [](const auto& Info) { return std::string(Info.param.name); });

TEST_F(EntryDialog, FailedSaveRestoresTheTextSoASecondApplyStoresOnce) {
  StartLocal();
  // A folder where the file should be: the save fails.
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(ToSystemPath(Path("yotei.dat")))));
  ExpectBoxes(1);
  const bool closed = InNewEntry([&] {
    Type("山田", "年休");
    // As the label's click runs: inside the error guard.
    RunGuarded([] { Form2->Label3->OnClick(Form2->Label3); });
    ASSERT_EQ(FBoxes.Boxes.size(), 1u);
    EXPECT_EQ(FBoxes.Caption(0), "ｴﾗｰ");
    EXPECT_EQ(Form2->ModalResult(), mrNone);
    EXPECT_EQ(Utf8(Form2->Edit1->Text()), "年休");
    // Store and list as before the apply, like the file.
    EXPECT_TRUE(StoreLines().empty());
    EXPECT_TRUE(ListLines().empty());
    ASSERT_TRUE(QDir().rmdir(QString::fromStdString(ToSystemPath(Path("yotei.dat")))));
    Form2->Label3->OnClick(Form2->Label3);
  });
  EXPECT_TRUE(closed);
  EXPECT_EQ(StoreLines(), std::vector<std::string>{"2001,2001,04,09,,,[山田年休]"});
  EXPECT_EQ(ListLines(), std::vector<std::string>{"2001年04月09日[山田年休]"});
  EXPECT_EQ(Read("yotei.dat"), "2001,2001,04,09,,,[山田年休]\r\n");
}

// In the modify mode a failed save undoes the replacement as well: the old entry stays in the
// store, the calendars and the list, and the dialog stays open with the new text.
TEST_F(EntryDialog, FailedSaveOfAModifyKeepsTheOldEntry) {
  WriteLocalIni();
  Write("User.dat", "");
  Write("yotei.dat", "2001,2001,04,11,,,[年休]\r\n");
  Start();
  Form1->ListBox1->SetItemIndex(0);
  const QString file = QString::fromStdString(ToSystemPath(Path("yotei.dat")));
  ASSERT_TRUE(QFile::remove(file));
  ASSERT_TRUE(QDir().mkdir(file));
  ExpectBoxes(1);
  bool ran = false, closed = false;
  WhenModal(Form2, [&] {
    ran = true;
    Form2->Edit1->SetText(Sj("出張"));
    RunGuarded([] { Form2->Button1Click(Form2->Button1); });
    ASSERT_EQ(FBoxes.Boxes.size(), 1u);
    EXPECT_EQ(FBoxes.Caption(0), "ｴﾗｰ");
    EXPECT_EQ(Form2->ModalResult(), mrNone);
    EXPECT_EQ(Utf8(Form2->Edit1->Text()), "出張");
    EXPECT_EQ(StoreLines(), std::vector<std::string>{"2001,2001,04,11,,,[年休]"});
    EXPECT_EQ(Lines(Form1->WeeklyCalendar1->SpecialDayList()), StoreLines());
    EXPECT_EQ(ListLines(), std::vector<std::string>{"2001年04月11日[年休]"});
    ASSERT_TRUE(QDir().rmdir(file));
    Form2->Button1Click(Form2->Button1);
    closed = Form2->ModalResult() != mrNone;
  });
  Form1->U1Click(Form1->U1);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(closed);
  EXPECT_EQ(Read("yotei.dat"), "2001,2001,04,11,,,[出張]\r\n");
  EXPECT_EQ(ListLines(), std::vector<std::string>{"2001年04月11日[出張]"});
}

TEST_F(EntryDialog, OpeningSetsTipsLoadsPersonsAndKeepsThePresetName) {
  StartLocal("Suzuki\r\n山田\r\n");
  Form5->Edit6->SetText(Sj("休み"));
  std::string first, tip3, tip1;
  std::vector<std::string> names;
  // The first opening of a run: the list is still empty, so no name is preset.
  InNewEntry([&] {
    first = Utf8(Form2->ComboBox1->Text());
    names = Lines(Form2->ComboBox1->Items());
    tip1 = Utf8(Form2->RgnBtn1->Hint());
    tip3 = Utf8(Form2->RgnBtn3->Hint());
    // The quick buttons show their tips on hover.
    EXPECT_EQ(korinta::test::ToolTipAt(Form2->RgnBtn3, 9, 10).toStdString(), "休み");
    EXPECT_EQ(Form2->ActiveControl(), Form2->ComboBox1);
  });
  EXPECT_EQ(first, "");
  EXPECT_EQ(names, (std::vector<std::string>{"Suzuki", "山田"}));
  EXPECT_EQ(tip1, "年休");
  EXPECT_EQ(tip3, "休み");
  // The next opening presets the first name of the list as it was left.
  InNewEntry([&] { first = Utf8(Form2->ComboBox1->Text()); });
  EXPECT_EQ(first, "Suzuki");
}

TEST_F(EntryDialog, PersonBoxAddsNewNamesOnlyAndMovesAPickedNameToTheTop) {
  StartLocal("Suzuki\r\nTanaka\r\n山田\r\n");
  InNewEntry([&] {
    // Known with other letter case: nothing is added or saved.
    Form2->ComboBox1->SetText("suzuki");
    Form2->ComboBox1Exit(Form2->ComboBox1);
    EXPECT_EQ(Lines(Form2->ComboBox1->Items()), (std::vector<std::string>{"Suzuki", "Tanaka", "山田"}));
    EXPECT_EQ(Read("User.dat"), "Suzuki\r\nTanaka\r\n山田\r\n");
    // Picking the third name moves it to the top; nothing is saved.
    Form2->ComboBox1->SetItemIndex(2);
    Form2->ComboBox1Click(Form2->ComboBox1);
    EXPECT_EQ(Lines(Form2->ComboBox1->Items()), (std::vector<std::string>{"山田", "Suzuki", "Tanaka"}));
    EXPECT_EQ(Read("User.dat"), "Suzuki\r\nTanaka\r\n山田\r\n");
  });
  // The next new entry presets the name picked last.
  std::string preset;
  InNewEntry([&] {
    preset = Utf8(Form2->ComboBox1->Text());
    // The menu's delete takes the selected name out, unsaved; with none selected it does nothing.
    Form2->Delete1Click(Form2->Delete1);
    EXPECT_EQ(Form2->ComboBox1->Items()->Count(), 3);
    Form2->ComboBox1->SetItemIndex(0);
    Form2->Delete1Click(Form2->Delete1);
    EXPECT_EQ(Read("User.dat"), "Suzuki\r\nTanaka\r\n山田\r\n");
    // A new name is appended and the list saved in its current order.
    Form2->ComboBox1->SetText(Sj("佐藤"));
    Form2->ComboBox1Exit(Form2->ComboBox1);
    EXPECT_EQ(Lines(Form2->ComboBox1->Items()), (std::vector<std::string>{"Tanaka", "山田", "佐藤"}));
    EXPECT_EQ(Read("User.dat"), "Tanaka\r\n山田\r\n佐藤\r\n");
    EXPECT_EQ(Utf8(Form2->ComboBox1->Text()), "佐藤");
  });
  EXPECT_EQ(preset, "山田");
}

// Leaving the person box with a listed name typed in it: Qt's combo box would select that name
// and report a pick. Nothing moves: the list, "User.dat" and the next preset stay as they were.
struct LeaveCase {
  const char* name;
  std::function<void()> leave;
  friend void PrintTo(const LeaveCase& C, std::ostream* Os) { *Os << C.name; }
};
class LeavePersonBox : public EntryDialog, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavePersonBox, ATypedListedNameIsNoPick) {
  const std::string persons = "Suzuki\r\nTanaka\r\n山田\r\n";
  StartLocal(persons);
  std::vector<std::string> names;
  std::string typed;
  const bool closed = InNewEntry([&] {
    ASSERT_TRUE(Form2->ComboBox1->Focused());
    // Qt sends focus changes only once the dialog is the active window.
    ASSERT_TRUE(SpinUntil([] { return Form2->Handle()->isActiveWindow() && Form2->ComboBox1->Handle()->hasFocus(); }));
    Form2->ComboBox1->SetText(AnsiString());
    korinta::test::TypeText(Form2->ComboBox1, "山田");
    GetParam().leave();
    EXPECT_TRUE(Form2->Edit1->Focused());
    names = Lines(Form2->ComboBox1->Items());
    typed = Utf8(Form2->ComboBox1->Text());
    Form2->Button2Click(Form2->Button2);
  });
  EXPECT_TRUE(closed);
  EXPECT_EQ(names, (std::vector<std::string>{"Suzuki", "Tanaka", "山田"}));
  EXPECT_EQ(typed, "山田");
  EXPECT_EQ(LoadFileBytes(Path("User.dat")), Sj(persons));
  std::string preset;
  InNewEntry([&] { preset = Utf8(Form2->ComboBox1->Text()); });
  EXPECT_EQ(preset, "Suzuki");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeavePersonBox,
    ::testing::Values(LeaveCase{"TabKey", [] { korinta::test::PressKey(Form2->ComboBox1, Qt::Key_Tab); }},
                      LeaveCase{"EnterKey", [] { korinta::test::PressKey(Form2->ComboBox1, Qt::Key_Return); }},
                      LeaveCase{"FocusToTheText", [] { Form2->Edit1->Handle()->setFocus(Qt::MouseFocusReason); }}),
    [](const auto& Info) { return std::string(Info.param.name); });

// A pick from the drop-down, by the keys, is a pick: the name moves to the top, unsaved.
TEST_F(EntryDialog, APickFromTheDropDownMovesTheName) {
  const std::string persons = "Suzuki\r\nTanaka\r\n山田\r\n";
  StartLocal(persons);
  std::vector<std::string> names;
  InNewEntry([&] {
    auto* combo = static_cast<QComboBox*>(Form2->ComboBox1->Handle());
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    view->setCurrentIndex(view->model()->index(2, 0));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &enter);
    names = Lines(Form2->ComboBox1->Items());
  });
  EXPECT_EQ(names, (std::vector<std::string>{"山田", "Suzuki", "Tanaka"}));
  EXPECT_EQ(LoadFileBytes(Path("User.dat")), Sj(persons));
}

// Text still being composed in the input method when "反映" (or its button) is clicked: the
// click commits it first, so the entry holds what the user saw.
class ApplyWhileComposing : public EntryDialog, public ::testing::WithParamInterface<const char*> {};

TEST_P(ApplyWhileComposing, StoresTheComposedText) {
  StartLocal();
  TControl* clicked = std::string(GetParam()) == "Label3" ? static_cast<TControl*>(Form2->Label3)
                                                          : static_cast<TControl*>(Form2->Button1);
  const bool closed = InNewEntry([&] {
    Form2->ComboBox1->SetText(Sj("山田"));
    Form2->Edit1->SetFocus();
    korinta::test::Compose(Form2->Edit1, "ねんきゅう");
    ASSERT_TRUE(Form2->Edit1->Text().empty());
    korinta::test::Click(clicked, 8, 8);
  });
  EXPECT_TRUE(closed);
  EXPECT_EQ(StoreLines(), std::vector<std::string>{"2001,2001,04,09,,,[山田ねんきゅう]"});
  EXPECT_EQ(Read("yotei.dat"), "2001,2001,04,09,,,[山田ねんきゅう]\r\n");
}

INSTANTIATE_TEST_SUITE_P(Clicks, ApplyWhileComposing, ::testing::Values("Button1", "Label3"),
                         [](const auto& Info) { return std::string(Info.param); });

TEST_F(EntryDialog, QuickButtonsReplaceTheTextWithTheLiveQuickTexts) {
  StartLocal();
  Form5->Edit9->SetText(Sj("外出"));
  std::vector<std::string> got;
  InNewEntry([&] {
    TRgnBtn* buttons[] = {Form2->RgnBtn1, Form2->RgnBtn2, Form2->RgnBtn3,
                          Form2->RgnBtn4, Form2->RgnBtn5, Form2->RgnBtn6};
    for (TRgnBtn* b : buttons) {
      Form2->Edit1->SetText("x");
      b->OnClick(b);
      got.push_back(Utf8(Form2->Edit1->Text()));
    }
  });
  EXPECT_EQ(got, (std::vector<std::string>{"年休", "午前半休", "午後半休", "出張", "午前出張", "外出"}));
}

TEST_F(EntryDialog, CloseButtonAndEscCloseWithoutStoring) {
  StartLocal();
  EXPECT_TRUE(InNewEntry([&] {
    Type("", "年休");
    Form2->Label4->OnClick(Form2->Label4);
  }));
  for (TWinControl* box : {static_cast<TWinControl*>(Form2->ComboBox1), static_cast<TWinControl*>(Form2->Edit1),
                           static_cast<TWinControl*>(Form2->DateTimePicker1)}) {
    EXPECT_TRUE(InNewEntry([&] {
      Type("", "年休");
      char key = 27;
      box->OnKeyPress(box, key);
    }));
  }
  EXPECT_TRUE(StoreLines().empty());
  EXPECT_FALSE(Exists("yotei.dat"));
}

}  // namespace

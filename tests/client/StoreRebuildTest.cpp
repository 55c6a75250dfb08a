// A random run of adds, deletes and modifies (through the entry dialog and the list commands in
// local mode, and relayed ones), with case variants and duplicates, against a model that does
// what the store's rules say in the plainest way: every add refills the list from the whole
// store, a delete takes the selected line, a search scans from the start. After every step the
// list is the model's, "yotei.dat" holds the store, the three calendars show what parsing the
// whole store gives (and their pictures what drawing them again gives), and a save that fails
// leaves the store as it was.
#include <QImage>

#include <algorithm>
#include <random>

#include "calendar/DayList.h"
#include "tests/client/ClientTestSupport.h"

using namespace clienttest;

namespace {

class StoreRebuild : public ClientWindows {
 protected:
  // The model's store and list.
  std::vector<AnsiString> FStore, FList;

  // A refill from the whole store: each list line at its sorted place, in store order.
  void Refill() {
    FList.clear();
    for (const AnsiString& entry : FStore) {
      const AnsiString line = ScheduleListLineOf(entry);
      if (line.empty()) continue;
      FList.insert(std::upper_bound(FList.begin(), FList.end(), line,
                                    [](const AnsiString& a, const AnsiString& b) { return AnsiCompareText(a, b) < 0; }),
                   line);
    }
  }
  // The first line equal byte for byte, else the first equal with letter case ignored.
  static int Find(const std::vector<AnsiString>& Lines, const AnsiString& Line) {
    for (size_t i = 0; i < Lines.size(); ++i)
      if (Lines[i] == Line) return static_cast<int>(i);
    for (size_t i = 0; i < Lines.size(); ++i)
      if (AnsiSameText(Lines[i], Line)) return static_cast<int>(i);
    return -1;
  }
  void Add(const AnsiString& Entry) {
    FStore.push_back(Entry);
    Refill();
  }
  // A delete by the entry line: the store line found and the list line found for it.
  void RemoveStored(const AnsiString& Entry) {
    const int s = Find(FStore, Entry);
    if (s < 0) return;
    const int l = Find(FList, ScheduleListLineOf(FStore[static_cast<size_t>(s)]));
    FStore.erase(FStore.begin() + s);
    if (l >= 0) FList.erase(FList.begin() + l);
  }
  // The local delete of list line Position.
  void DeleteListed(int Position) {
    const int s = Find(FStore, ParseScheduleListLine(FList[static_cast<size_t>(Position)]).EntryLine);
    if (s >= 0) {
      FStore.erase(FStore.begin() + s);
      FList.erase(FList.begin() + Position);
    }
  }
  static AnsiString EntryOf(const std::string& Text, int Day) {
    return Sj("2001,2001,04," + std::string(Day < 10 ? "0" : "") + std::to_string(Day) + ",,,[" + Text + "]");
  }

  static std::vector<AnsiString> Items(const TStrings* S) {
    std::vector<AnsiString> v;
    for (int i = 0; i < S->Count(); ++i) v.push_back(S->Get(i));
    return v;
  }

  // The list, the calendars and (unless the file may not be written) the file against a rebuild.
  void ExpectRebuilt(const std::string& Step) {
    SCOPED_TRACE(Step);
    const TStringList* store = Form1->MonthlyCalendar1->SpecialDayList();
    EXPECT_EQ(Items(store), FStore);
    EXPECT_EQ(Items(Form1->ListBox1->Items()), FList);
    if (Form1->StoreReadError.empty()) {
      EXPECT_EQ(LoadFileBytes(Path("yotei.dat")), store->Text());
    }
    TDayListRules rules;
    ParseDayList(rules, *store);
    const TDayListRules& holidays = Form1->MonthlyCalendar1->HolidayRules();
    for (TCustomCalendarEx* c : {static_cast<TCustomCalendarEx*>(Form1->MonthlyCalendar1),
                                 static_cast<TCustomCalendarEx*>(Form1->WeeklyCalendar1),
                                 static_cast<TCustomCalendarEx*>(Form1->DailyCalendar1)}) {
      EXPECT_EQ(Items(c->SpecialDayList()), Items(store));
      // The picture is what drawing it again gives.
      const QImage shown = c->Bitmap()->ToImage().copy();
      c->RenderBitmap();
      EXPECT_TRUE(c->Bitmap()->ToImage() == shown) << Utf8(c->Name());
      ASSERT_EQ(c->SpecialDayRules().size(), rules.size());
      for (Byte d = 9; d <= 13; ++d) {
        AnsiString names;
        c->GetDayNames(2001, 4, d, names);
        EXPECT_EQ(names, DayNamesOf(rules, holidays, true, true, 2001, 4, d)) << int(d);
        EXPECT_EQ(c->GetDayKind(2001, 4, d), DayKindOf(rules, holidays, true, true, 2001, 4, d)) << int(d);
      }
    }
  }

  // The entry dialog's apply of Text on 2001-04-Day (the person box left empty).
  static void Apply(const std::string& Text, int Day) {
    Form2->ComboBox1->SetText(AnsiString());
    Form2->Edit1->SetText(Sj(Text));
    Form2->DateTimePicker1->SetDate(EncodeDate(2001, 4, static_cast<Word>(Day)));
    Form2->Button1Click(Form2->Button1);
  }
};

TEST_F(StoreRebuild, ARandomRunGivesWhatAFullRebuildGives) {
  // Case variants, duplicates, a line the list cannot show and one of another shape.
  Write("yotei.dat",
        "2001,2001,04,11,,,[yamada年休]\r\n2001,2001,04,11,,,[Yamada年休]\r\n2001,2001,04,11,,,[yamada年休]\r\n"
        "2001,2001,04,10,,,[ＹＡＭＡＤＡ出張]\r\n4,10,[春休み]\r\n2001,2001,04,12,,,[ｙａｍａｄａ出張]\r\n");
  WriteLocalIni();
  ExpectBoxes(1);  // the line "4,10,[春休み]" is not listed
  Start();
  FStore = Items(Form1->MonthlyCalendar1->SpecialDayList());
  Refill();
  ExpectRebuilt("start");

  const std::vector<std::string> texts = {"yamada年休", "Yamada年休", "YAMADA年休", "ＹＡＭＡＤＡ出張", "ｙａｍａｄａ出張",
                                          "佐藤出張", "Tanaka会議", "tanaka会議", "[括弧]"};
  std::mt19937 random(24);
  auto pick = [&random](size_t Count) { return static_cast<size_t>(random() % Count); };
  // The calendars on a day whose pictures show all, some or none of the entries' days.
  const int shownDays[][2] = {{4, 11}, {4, 9}, {4, 17}, {3, 20}};
  std::mt19937 moves(7);
  for (int step = 0; step < 400; ++step) {
    const auto& shown = shownDays[moves() % 4];
    Form1->MonthlyCalendar1->SetDate(2001, static_cast<Byte>(shown[0]), static_cast<Byte>(shown[1]));
    const int count = Form1->ListBox1->Items()->Count();
    const size_t kind = pick(6);
    std::string what;
    if (kind == 0 || count == 0) {
      const std::string text = texts[pick(texts.size())];
      const int day = 9 + static_cast<int>(pick(5));
      what = "add " + text;
      Form2->Button2->SetEnabled(true);
      Apply(text, day);
      Add(EntryOf(text, day));
    } else if (kind == 1) {
      const int position = static_cast<int>(pick(static_cast<size_t>(count)));
      Form1->ListBox1->SetItemIndex(position);
      what = "delete " + Utf8(Form1->ListBox1->Items()->Get(position));
      Form1->Delete1Click(Form1->Delete1);
      DeleteListed(position);
    } else if (kind == 2) {
      const int position = static_cast<int>(pick(static_cast<size_t>(count)));
      Form1->ListBox1->SetItemIndex(position);
      const std::string text = texts[pick(texts.size())];
      const int day = 9 + static_cast<int>(pick(5));
      what = "modify " + Utf8(Form1->ListBox1->Items()->Get(position)) + " to " + text;
      WhenModal(Form2, [&] { Apply(text, day); });
      Form1->U1Click(Form1->U1);
      RemoveStored(ParseScheduleListLine(FList[static_cast<size_t>(position)]).EntryLine);
      Add(EntryOf(text, day));
    } else if (kind == 3) {
      // A relayed add and the sender's address after it.
      const std::string text = texts[pick(texts.size())];
      const int day = 10 + static_cast<int>(pick(4));
      what = "relayed add " + text;
      Form1->ApplyServerMessage(Sj("1,1,,") + EntryOf(text, day));
      Form1->ApplyServerMessage("2,192.168.0.5");
      Add(EntryOf(text, day));
    } else if (kind == 4) {
      // A relayed delete of an entry that may stand in another letter case, or not at all.
      const std::string text = texts[pick(texts.size())];
      const int day = 10 + static_cast<int>(pick(4));
      what = "relayed delete " + text;
      Form1->ApplyServerMessage(Sj("1,2,0,") + EntryOf(text, day));
      RemoveStored(EntryOf(text, day));
    } else {
      // A local add whose save fails: the step is undone whole.
      const bool modify = count > 0 && pick(2) == 0;
      what = modify ? "failed modify" : "failed add";
      Form1->StoreReadError = "locked";
      if (modify) {
        Form1->ListBox1->SetItemIndex(static_cast<int>(pick(static_cast<size_t>(count))));
        WhenModal(Form2, [&] {
          EXPECT_THROW(Apply(texts[pick(texts.size())], 11), EFCreateError);
          char esc = 27;
          Form2->ComboBox1KeyPress(Form2->Edit1, esc);
        });
        Form1->U1Click(Form1->U1);
      } else {
        Form2->Button2->SetEnabled(true);
        EXPECT_THROW(Apply(texts[pick(texts.size())], 11), EFCreateError);
      }
      Form1->StoreReadError.clear();
      // The store goes back to what it was, and the list is refilled from it.
      Refill();
    }
    ExpectRebuilt(std::to_string(step) + ": " + what);
    if (HasFatalFailure() || HasFailure()) return;
  }
}

}  // namespace

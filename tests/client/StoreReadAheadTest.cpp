// The store read ahead on a thread of its own while the windows are made gives the start what
// reading it at the main window's creation gives: the same store, list, calendars, boxes and
// file, for stores of every shape the calendars and the list accept, and for stores they cannot
// read in places. The list is also what adding each line at its place, one after another, gives.
#include <sys/stat.h>

#include <optional>
#include <tuple>

#include "components/ProCtrls.h"
#include "tests/client/ClientTestSupport.h"

using namespace clienttest;

namespace {

struct ReadAheadCase {
  std::string name;
  std::optional<std::string> file;  // UTF-8; none: no "yotei.dat"
  bool readAhead;                   // whether the start takes what was read ahead
  size_t boxes;                     // error boxes at each start
};
void PrintTo(const ReadAheadCase& c, std::ostream* os) { *os << c.name; }

// Lines of the shapes other peers or a hand edit write, which the calendars and the list read.
const std::pair<const char*, const char*> kOtherShapes[] = {
    {"OneDigitMonth", "2001,2001,4,10,,,[a]"},
    {"OneDigitDay", "2001,2001,04,2,,,[ｂ]"},
    {"OneDigitMonthAndDay", "2001,2001,4,2,,,[山田年休]"},
    {"OtherToYear", "2001,2002,04,11,,,[tanaka出張]"},
    {"OpenToYear", "2001,,04,11,,,[a]"},
    {"ThreeDigitYear", "999,999,04,11,,,[a]"},
    {"WeekdaySet", "2001,2001,04,11,4,,[Tanaka出張]"},
    {"WeekAndWeekdayWithoutDay", "2001,2001,04,,4,2,[a]"},
    {"TextWithoutBracket", "2001,2001,04,11,,,tanaka出張"},
    {"QuotedTextWithBlank", "2001,2001,04,10,,,\"[a b]\""},
    {"LeadingBlank", " 2001,2001,04,12,,,[c]"},
};

// Entries as the program writes them, with case variants and a duplicate.
const char* const kWritten[] = {"2001,2001,04,11,,,[tanaka出張]", "2000,2000,12,31,,,[山田年休]",
                                "2001,2001,04,11,,,[Tanaka出張]", "2001,2001,04,02,,,[ｂ]",
                                "2001,2001,04,11,,,[tanaka出張]", "2001,2001,04,02,,,[Ｂ]"};

std::vector<ReadAheadCase> Cases() {
  std::vector<ReadAheadCase> cases = {
      {"EntriesWithCaseVariantsAndDuplicates", "", true, 0},
      {"EmptyFile", "", true, 0},
      {"LinesEndingInLfAndCr", "2001,2001,04,11,,,[b]\n2001,2001,04,10,,,[a]\r2001,2001,04,12,,,[c]", true, 0},
      {"NoFile", std::nullopt, false, 0},
      // Every line of another shape: case variants and duplicates among them keep their order.
      {"EveryLineOfOtherShapes", "", true, 0},
      // Lines the list or the calendars cannot read, reported as ever.
      {"AShortLine", "2001,2001,04,11,,,[b]\r\n04,10\r\n", true, 1},
      {"ALineThatIsNoDate", "2001,2001,04,11,,,[b]\r\n2001,2001,x4,10,,,[a]\r\n", true, 1},
      {"ANulByte", std::string("2001,2001,04,11,,,[b]\r\n2001,2001,4,10,,,[a]\0002001,2001,04,12,,,[c]\r\n", 67), true,
       1},
      {"LinesLeftOutBeforeAShortLine",
       "2001,2001,04,11,,,[b]\r\n2001,2001,x4,10,,,[a]\r\n4,x,[c]\r\nshort,line\r\n2001,2001,4,12,,,[d]\r\n", true, 2},
  };
  for (const char* line : kWritten) *cases[0].file += std::string(line) + "\r\n";
  for (const auto& [name, line] : kOtherShapes) *cases[4].file += std::string(line) + "\r\n";
  *cases[4].file += "2001,2001,4,10,,,[A]\r\n2001,2001,4,10,,,[a]\r\n";
  // Each other shape at the start, in the middle and at the end of a written store.
  for (const auto& [name, line] : kOtherShapes)
    for (size_t at : {size_t{0}, std::size(kWritten) / 2, std::size(kWritten)}) {
      std::string text;
      for (size_t i = 0; i <= std::size(kWritten); ++i) {
        if (i == at) text += std::string(line) + "\r\n";
        if (i < std::size(kWritten)) text += std::string(kWritten[i]) + "\r\n";
      }
      const char* where = at == 0 ? "AtTheStart" : at == std::size(kWritten) ? "AtTheEnd" : "InTheMiddle";
      cases.push_back({std::string(name) + where, text, true, 0});
    }
  return cases;
}

class StoreReadAhead : public ClientWindows, public ::testing::WithParamInterface<ReadAheadCase> {
 protected:
  struct Seen {
    std::vector<std::string> store, list;
    size_t rules = 0;
    std::string readError;
    std::vector<std::string> names;  // each calendar's names of the dates below
    std::vector<std::string> boxes;
    bool operator==(const Seen&) const = default;
  };

  Seen Started() {
    const size_t boxesBefore = FBoxes.Boxes.size();
    Create();
    ShowMain();
    korinta::test::ProcessEvents();
    Seen s{StoreLines(), ListLines(), Form1->MonthlyCalendar1->SpecialDayRules().size(), Utf8(Form1->StoreReadError),
           {}, {}};
    for (TCustomCalendarEx* c : {static_cast<TCustomCalendarEx*>(Form1->MonthlyCalendar1),
                                 static_cast<TCustomCalendarEx*>(Form1->WeeklyCalendar1),
                                 static_cast<TCustomCalendarEx*>(Form1->DailyCalendar1)})
      for (auto [y, m, d] : {std::tuple{2001, 4, 2}, {2001, 4, 10}, {2001, 4, 11}, {2001, 4, 12}, {2002, 4, 11},
                             {2001, 4, 18}, {999, 4, 11}, {2000, 12, 31}}) {
        AnsiString names;
        c->GetDayNames(y, static_cast<Byte>(m), static_cast<Byte>(d), names);
        s.names.push_back(Utf8(names));
      }
    for (size_t i = boxesBefore; i < FBoxes.Boxes.size(); ++i) s.boxes.push_back(FBoxes.Text(i));
    FreeWindows();
    return s;
  }

  // The list that adding the list line of each store line at its place, in store order, gives.
  static std::vector<std::string> AddedOneByOne(const std::vector<std::string>& Store) {
    TForm host(nullptr);
    TProListBox& box = *new TProListBox(&host);
    box.SetParent(&host);
    box.SetSorted(true);
    for (const std::string& line : Store)
      if (const AnsiString listed = ScheduleListLineOf(Sj(line)); !listed.empty()) box.Items()->Add(listed);
    return Lines(box.Items());
  }
};

TEST_P(StoreReadAhead, GivesWhatReadingAtTheStartGives) {
  const ReadAheadCase& c = GetParam();
  WriteLocalIni();
  Write("User.dat", "");
  if (c.file) Write("yotei.dat", *c.file);
  ExpectBoxes(2 * c.boxes);
  const Seen plain = Started();
  EXPECT_FALSE(ScheduleStoreWasReadAhead());
  EXPECT_EQ(plain.list, AddedOneByOne(plain.store));
  EXPECT_EQ(plain.boxes.size(), c.boxes);

  ReadScheduleStoreAhead();
  AllowSortingScheduleStoreAhead();
  const Seen ahead = Started();
  EXPECT_EQ(ScheduleStoreWasReadAhead(), c.readAhead);
  EXPECT_EQ(ahead.store, plain.store);
  EXPECT_EQ(ahead.list, plain.list);
  EXPECT_EQ(ahead.rules, plain.rules);
  EXPECT_EQ(ahead.readError, plain.readError);
  EXPECT_EQ(ahead.names, plain.names);
  EXPECT_EQ(ahead.boxes, plain.boxes);
  if (c.file) {
    EXPECT_EQ(Read("yotei.dat"), *c.file);  // a start writes no store
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreReadAhead, ::testing::ValuesIn(Cases()),
                         [](const auto& Info) { return Info.param.name; });

// A pipe standing at the store's place is not waited for: the start reports it as ever.
TEST_F(StoreReadAhead, APipeIsNotWaitedFor) {
  WriteLocalIni();
  Write("User.dat", "");
  ASSERT_EQ(::mkfifo(ToSystemPath(Path("yotei.dat")).c_str(), 0600), 0);
  ExpectBoxes(2);
  const Seen plain = Started();
  ReadScheduleStoreAhead();
  AllowSortingScheduleStoreAhead();
  const Seen ahead = Started();
  EXPECT_FALSE(ScheduleStoreWasReadAhead());
  EXPECT_EQ(ahead, plain);
  EXPECT_FALSE(plain.readError.empty());
}

// A reading that is never allowed to sort ends when the next one starts, and a start without it
// reads the file as ever.
TEST_F(StoreReadAhead, AReadingNeverAllowedToSortIsLeftForTheNext) {
  WriteLocalIni();
  Write("User.dat", "");
  Write("yotei.dat", "2001,2001,04,11,,,[b]\r\n2001,2001,04,10,,,[a]\r\n");
  ReadScheduleStoreAhead();
  ReadScheduleStoreAhead();
  AllowSortingScheduleStoreAhead();
  const Seen s = Started();
  EXPECT_TRUE(ScheduleStoreWasReadAhead());
  EXPECT_EQ(s.list, (std::vector<std::string>{"2001年04月10日[a]", "2001年04月11日[b]"}));
  const Seen again = Started();
  EXPECT_FALSE(ScheduleStoreWasReadAhead());
  EXPECT_EQ(again, s);
}

}  // namespace

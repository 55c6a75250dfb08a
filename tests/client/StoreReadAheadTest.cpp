// The store read ahead on a thread of its own while the windows are made gives the start what
// reading it at the main window's creation gives: the same store, list, calendars and errors.
// A store that is not wholly in the written shape is read as ever.
#include <sys/stat.h>

#include "tests/client/ClientTestSupport.h"

using namespace clienttest;

namespace {

struct ReadAheadCase {
  const char* name;
  const char* file;  // UTF-8; nullptr: no "yotei.dat"
  bool readAhead;    // whether the start takes what was read ahead
  size_t boxes;      // error boxes at each start
};

const ReadAheadCase kReadAheadCases[] = {
    {"EntriesWithCaseVariantsAndDuplicates",
     "2001,2001,04,11,,,[tanaka出張]\r\n2000,2000,12,31,,,[山田年休]\r\n2001,2001,04,11,,,[Tanaka出張]\r\n"
     "2001,2001,04,11,,,[tanaka出張]\r\n2001,2001,04,02,,,[ｂ]\r\n2001,2001,04,02,,,[Ｂ]\r\n2001,2001,04,02,,,[a]\r\n",
     true, 0},
    {"EmptyFile", "", true, 0},
    {"LinesEndingInLfAndCr", "2001,2001,04,11,,,[b]\n2001,2001,04,10,,,[a]\r2001,2001,04,12,,,[c]", true, 0},
    {"NoFile", nullptr, false, 0},
    {"ALineOfAnotherShape", "2001,2001,04,11,,,[b]\r\n2001,2001,4,10,,,[a]\r\n", false, 0},
    {"ATextWithoutBracket", "2001,2001,04,11,,,b\r\n2001,2001,04,10,,,[a]\r\n", false, 0},
    {"AShortLine", "2001,2001,04,11,,,[b]\r\n04,10\r\n", false, 1},
    {"ALineThatIsNoDate", "2001,2001,04,11,,,[b]\r\n2001,2001,x4,10,,,[a]\r\n", false, 1},
};

class StoreReadAhead : public ClientWindows, public ::testing::WithParamInterface<ReadAheadCase> {
 protected:
  struct Seen {
    std::vector<std::string> store, list;
    size_t rules = 0;
    std::string readError;
    std::vector<std::string> names;  // each calendar's names of the dates below
    bool operator==(const Seen&) const = default;
  };

  Seen Started() {
    Create();
    ShowMain();
    korinta::test::ProcessEvents();
    Seen s{StoreLines(), ListLines(), Form1->MonthlyCalendar1->SpecialDayRules().size(), Utf8(Form1->StoreReadError), {}};
    for (TCustomCalendarEx* c : {static_cast<TCustomCalendarEx*>(Form1->MonthlyCalendar1),
                                 static_cast<TCustomCalendarEx*>(Form1->WeeklyCalendar1),
                                 static_cast<TCustomCalendarEx*>(Form1->DailyCalendar1)})
      for (Byte d : {2, 10, 11, 12}) {
        AnsiString names;
        c->GetDayNames(2001, 4, d, names);
        s.names.push_back(Utf8(names));
      }
    FreeWindows();
    return s;
  }
};

TEST_P(StoreReadAhead, GivesWhatReadingAtTheStartGives) {
  const ReadAheadCase& c = GetParam();
  WriteLocalIni();
  Write("User.dat", "");
  if (c.file) Write("yotei.dat", c.file);
  ExpectBoxes(2 * c.boxes);
  const Seen plain = Started();
  EXPECT_FALSE(ScheduleStoreWasReadAhead());

  ReadScheduleStoreAhead();
  AllowSortingScheduleStoreAhead();
  const Seen ahead = Started();
  EXPECT_EQ(ScheduleStoreWasReadAhead(), c.readAhead);
  EXPECT_EQ(ahead.store, plain.store);
  EXPECT_EQ(ahead.list, plain.list);
  EXPECT_EQ(ahead.rules, plain.rules);
  EXPECT_EQ(ahead.readError, plain.readError);
  EXPECT_EQ(ahead.names, plain.names);
  if (c.file) {
    EXPECT_EQ(Read("yotei.dat"), c.file);  // a start writes no store
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreReadAhead, ::testing::ValuesIn(kReadAheadCases),
                         [](const auto& Info) { return std::string(Info.param.name); });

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

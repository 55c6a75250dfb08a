// The schedule store: "yotei.dat", the three calendars' special-day lists and the sorted list.
#include <QFile>

#include <algorithm>
#include <optional>

#include "components/ProCtrls.h"
#include "tests/client/ClientTestSupport.h"

using namespace clienttest;
using namespace std::string_literals;

namespace {

// A store as the creation step loads it, then adds and removals as the commands make them, then
// a save; what the list, the store and the file hold afterwards.
struct StoreCase {
  const char* name;
  std::optional<std::string> file;  // "yotei.dat" before the start (UTF-8); none: no file
  std::vector<std::string> adds;
  std::vector<int> removals;  // list positions
  bool save;
  std::vector<std::string> list;
  std::vector<std::string> store;
  std::optional<std::string> fileAfter;  // none: no file
  std::vector<std::string> boxes;        // texts of the error boxes, in order
};

const char* kUnlisted3 = "の 3 行目は予定の形になっていないため、一覧に表示していません。（ファイルには残してあります）";

const StoreCase kStoreCases[] = {
    {"NoFileStaysEmptyUntilTheFirstSave", std::nullopt, {}, {}, false, {}, {}, std::nullopt, {}},
    {"EmptyStoreSavesZeroBytes", "", {}, {}, true, {}, {}, "", {}},
    {"TwoLinesSaveWithLineEnds",
     std::nullopt,
     {"2001,2001,04,11,,,[年休]", "2001,2001,04,12,,,[出張]"},
     {},
     true,
     {"2001年04月11日[年休]", "2001年04月12日[出張]"},
     {"2001,2001,04,11,,,[年休]", "2001,2001,04,12,,,[出張]"},
     "2001,2001,04,11,,,[年休]\r\n2001,2001,04,12,,,[出張]\r\n",
     {}},
    {"LastLineWithoutLineEnd",
     "2001,2001,04,11,,,[年休]\r\n2001,2001,04,10,,,[出張]",
     {},
     {},
     false,
     {"2001年04月10日[出張]", "2001年04月11日[年休]"},
     {"2001,2001,04,11,,,[年休]", "2001,2001,04,10,,,[出張]"},
     "2001,2001,04,11,,,[年休]\r\n2001,2001,04,10,,,[出張]",
     {}},
    {"LoneLineEndsSplitLines",
     "2001,2001,04,11,,,[a]\r2001,2001,04,12,,,[b]\n",
     {},
     {},
     true,
     {"2001年04月11日[a]", "2001年04月12日[b]"},
     {"2001,2001,04,11,,,[a]", "2001,2001,04,12,,,[b]"},
     "2001,2001,04,11,,,[a]\r\n2001,2001,04,12,,,[b]\r\n",
     {}},
    {"AddedOrderInTheFileDateOrderInTheList",
     std::nullopt,
     {"2001,2001,05,01,,,[山田出張]", "2001,2001,04,30,,,[山田年休]"},
     {},
     true,
     {"2001年04月30日[山田年休]", "2001年05月01日[山田出張]"},
     {"2001,2001,05,01,,,[山田出張]", "2001,2001,04,30,,,[山田年休]"},
     "2001,2001,05,01,,,[山田出張]\r\n2001,2001,04,30,,,[山田年休]\r\n",
     {}},
    // Case variants on one day are equal keys: removing either takes the first in the store,
    // while the list loses the item at the position acted on.
    {"CaseVariantRemovesFirstInStore",
     "2001,2001,04,11,,,[yamada]\r\n2001,2001,04,11,,,[Yamada]\r\n",
     {},
     {1},
     true,
     {"2001年04月11日[yamada]"},
     {"2001,2001,04,11,,,[Yamada]"},
     "2001,2001,04,11,,,[Yamada]\r\n",
     {}},
    {"IdenticalEntriesRemoveOne",
     "2001,2001,04,11,,,[年休]\r\n2001,2001,04,11,,,[年休]\r\n",
     {},
     {0},
     true,
     {"2001年04月11日[年休]"},
     {"2001,2001,04,11,,,[年休]"},
     "2001,2001,04,11,,,[年休]\r\n",
     {}},
    // A line whose date does not parse back is listed, but never found: nothing is removed.
    {"ShortDateIsListedButNotRemoved",
     "2001,2001,4,11,,,[年休]\r\n",
     {},
     {0},
     false,
     {"2001年4月11日[年休]"},
     {"2001,2001,4,11,,,[年休]"},
     "2001,2001,4,11,,,[年休]\r\n",
     {}},
    // Lines of fewer than seven fields (an empty line too) are left out of the list but kept in
    // the store and the file; one box names the first; later adds list and save everything.
    {"UnlistableLinesStayInStoreAndFile",
     "2001,2001,04,11,,,[a]\r\n2001,2001,04,12,,,[b]\r\n\r\n2001,2001,04\r\n2001,2001,04,13,,,[c]\r\n",
     {"2001,2001,04,14,,,[d]"},
     {0},
     true,
     {"2001年04月12日[b]", "2001年04月13日[c]", "2001年04月14日[d]"},
     {"2001,2001,04,12,,,[b]", "", "2001,2001,04", "2001,2001,04,13,,,[c]", "2001,2001,04,14,,,[d]"},
     "2001,2001,04,12,,,[b]\r\n\r\n2001,2001,04\r\n2001,2001,04,13,,,[c]\r\n2001,2001,04,14,,,[d]\r\n",
     {kUnlisted3}},
    // A NUL byte ends the text the store can take: the file is kept from every save.
    {"NulByteKeepsTheFileFromSaves",
     "2001,2001,04,11,,,[a]\r\n\0002001,2001,04,12,,,[b]\r\n"s,
     {"2001,2001,04,13,,,[c]"},
     {},
     true,
     {"2001年04月11日[a]", "2001年04月13日[c]"},
     {"2001,2001,04,11,,,[a]", "2001,2001,04,13,,,[c]"},
     "2001,2001,04,11,,,[a]\r\n\0002001,2001,04,12,,,[b]\r\n"s,
     {"は途中に NUL 文字があり、その後ろを読み込めませんでした", "は起動時に読み込めなかったため、上書きしません。"}},
};

class Store : public ClientWindows, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(Store, LoadChangeSave) {
  const StoreCase& c = GetParam();
  if (c.file) SaveFileBytes(Path("yotei.dat"), Sj(*c.file));
  ExpectBoxes(c.boxes.size());
  Create();
  for (const std::string& e : c.adds) AddScheduleEntry(Sj(e));
  for (int pos : c.removals) RemoveListedEntry(pos);
  if (c.save) {
    try {
      SaveScheduleStore();
    } catch (const Exception& e) {
      Application->ShowException(e);
    }
  }
  EXPECT_EQ(ListLines(), c.list);
  EXPECT_EQ(StoreLines(), c.store);
  EXPECT_EQ(Lines(Form1->WeeklyCalendar1->SpecialDayList()), c.store);
  EXPECT_EQ(Lines(Form1->DailyCalendar1->SpecialDayList()), c.store);
  EXPECT_EQ(Exists("yotei.dat"), c.fileAfter.has_value());
  if (c.fileAfter && Exists("yotei.dat")) {
    EXPECT_EQ(Utf8(LoadFileBytes(Path("yotei.dat"))), *c.fileAfter);
  }
  ASSERT_EQ(FBoxes.Boxes.size(), c.boxes.size());
  for (size_t i = 0; i < c.boxes.size(); ++i) {
    EXPECT_EQ(FBoxes.Caption(i), "ｴﾗｰ");
    EXPECT_NE(FBoxes.Text(i).find(c.boxes[i]), std::string::npos) << FBoxes.Text(i);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Store, ::testing::ValuesIn(kStoreCases),
                         [](const auto& Info) { return std::string(Info.param.name); });

// A store file that exists but cannot be read: the error is shown, the client runs empty, and
// every save attempt says why it leaves the file alone.
TEST_F(ClientWindows, UnreadableStoreIsNeverReplaced) {
  // Reading the process's own memory from offset 0 fails for every user, root included.
  ASSERT_TRUE(QFile::link("/proc/self/mem", QString::fromStdString(ToSystemPath(Path("yotei.dat")))));
  ExpectBoxes(1);
  Create();
  ASSERT_EQ(FBoxes.Boxes.size(), 1u);
  EXPECT_NE(FBoxes.Text(0).find("を読めません"), std::string::npos) << FBoxes.Text(0);
  EXPECT_TRUE(ListLines().empty());

  AddScheduleEntry(Sj("2001,2001,04,11,,,[年休]"));
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_THROW(
        {
          try {
            SaveScheduleStore();
          } catch (const Exception& e) {
            EXPECT_NE(Utf8(e.Message()).find("は起動時に読み込めなかったため、上書きしません。"), std::string::npos);
            EXPECT_NE(Utf8(e.Message()).find("を読めません"), std::string::npos);
            throw;
          }
        },
        EFCreateError);
  }
  EXPECT_EQ(QFile::symLinkTarget(QString::fromStdString(ToSystemPath(Path("yotei.dat")))), "/proc/self/mem");
  EXPECT_EQ(ListLines(), std::vector<std::string>{"2001年04月11日[年休]"});
}

// Lines with a number field the calendars cannot read: left out of the store (so the three
// calendars and the list agree, and later changes work), reported once, and the file is kept
// from saves, so that it keeps them.
struct UnreadableCase {
  const char* name;
  std::vector<std::string> bad;  // put after the first and the second good line
  const char* box;
};
void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

const UnreadableCase kUnreadableCases[] = {
    {"Year", {"x,2001,04,11,,,[x]"}, "の 2 行目は日付として読めないため、読み込みませんでした"},
    {"Month", {"2001,2001,４,11,,,[x]"}, "の 2 行目は日付として読めないため、読み込みませんでした"},
    {"Day", {"2001,2001,04,1x,,,[x]"}, "の 2 行目は日付として読めないため、読み込みませんでした"},
    {"Weekday", {"2001,2001,04,11,月,,[x]"}, "の 2 行目は日付として読めないため、読み込みませんでした"},
    {"HugeYear", {"2001,9999999999,04,11,,,[x]"}, "の 2 行目は日付として読めないため、読み込みませんでした"},
    // Short forms are read by the calendars too, though the list cannot show them.
    {"ShortFormsTwoLines", {"4,29x,[x]", "2001,0,04,2,x,[y]"}, "の 2 行目など 2 行は日付として読めないため"},
};

class UnreadableLines : public ClientWindows, public ::testing::WithParamInterface<UnreadableCase> {
 protected:
  void ExpectAgreement(const std::vector<std::string>& Store) {
    EXPECT_EQ(StoreLines(), Store);
    EXPECT_EQ(Lines(Form1->WeeklyCalendar1->SpecialDayList()), Store);
    EXPECT_EQ(Lines(Form1->DailyCalendar1->SpecialDayList()), Store);
    std::vector<std::string> listed;
    for (const std::string& l : Store) listed.push_back(Utf8(ScheduleListLineOf(Sj(l))));
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(ListLines(), listed);
  }
};

TEST_P(UnreadableLines, LeftOutOnceAndTheFileKept) {
  const UnreadableCase& c = GetParam();
  const std::string a = "2001,2001,04,11,,,[a]", b = "2001,2001,04,12,,,[b]", d = "2001,2001,04,13,,,[c]";
  std::string text = a + "\r\n" + c.bad[0] + "\r\n" + b + "\r\n";
  if (c.bad.size() > 1) text += c.bad[1] + "\r\n";
  text += d + "\r\n";
  const AnsiString bytes = Sj(text);
  SaveFileBytes(Path("yotei.dat"), bytes);

  ExpectBoxes(1);
  Create();
  ASSERT_EQ(FBoxes.Boxes.size(), 1u);
  EXPECT_NE(FBoxes.Text(0).find(Utf8(ScheduleFilePath()) + " " + c.box), std::string::npos) << FBoxes.Text(0);
  ExpectAgreement({a, b, d});

  // An add is made but not saved over the file.
  const std::string e = "2001,2001,04,14,,,[d]";
  AddScheduleEntry(Sj(e));
  ExpectBoxes(1);
  try {
    SaveScheduleStore();
  } catch (const Exception& x) {
    Application->ShowException(x);
  }
  ASSERT_EQ(FBoxes.Boxes.size(), 2u);
  EXPECT_NE(FBoxes.Text(1).find("は起動時に読み込めなかったため、上書きしません。"), std::string::npos) << FBoxes.Text(1);
  EXPECT_NE(FBoxes.Text(1).find(c.box), std::string::npos) << FBoxes.Text(1);
  ExpectAgreement({a, b, d, e});

  // A removal and a relayed add keep the calendars and the list together; the relayed change's
  // save is refused as well.
  ASSERT_TRUE(RemoveListedEntry(0));
  ExpectAgreement({b, d, e});
  ExpectBoxes(1);
  RunGuarded([] { Form1->ApplyServerMessage(Sj("1,1,,2001,2001,04,15,,,[e]")); });
  ExpectAgreement({b, d, e, "2001,2001,04,15,,,[e]"});
  EXPECT_EQ(LoadFileBytes(Path("yotei.dat")), bytes);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableLines, ::testing::ValuesIn(kUnreadableCases),
                         [](const auto& Info) { return std::string(Info.param.name); });

// With a NUL byte as well, the one box at the start names both.
TEST_F(ClientWindows, UnreadableLineAndNulByteGiveOneBox) {
  SaveFileBytes(Path("yotei.dat"), Sj("2001,2001,04,11,,,[a]\r\nx,2001,04,11,,,[x]\r\n\0002001,2001,04,12,,,[b]\r\n"s));
  ExpectBoxes(1);
  Create();
  ASSERT_EQ(FBoxes.Boxes.size(), 1u);
  EXPECT_NE(FBoxes.Text(0).find("は途中に NUL 文字があり"), std::string::npos) << FBoxes.Text(0);
  EXPECT_NE(FBoxes.Text(0).find("の 2 行目は日付として読めないため"), std::string::npos) << FBoxes.Text(0);
  EXPECT_EQ(StoreLines(), std::vector<std::string>{"2001,2001,04,11,,,[a]"});
  EXPECT_EQ(Lines(Form1->DailyCalendar1->SpecialDayList()), StoreLines());
  EXPECT_EQ(ListLines(), std::vector<std::string>{"2001年04月11日[a]"});
}

TEST(ScheduleListLine, ParsesBackByBytePositions) {
  const std::string longText = "[" + std::string(300, 'x') + "山田年休]";
  struct Case {
    std::string line, year, month, day, bracket, entry;
  } cases[] = {
      {"2001年04月11日[年休]", "2001", "04", "11", "[年休]", "2001,2001,04,11,,,[年休]"},
      {"2001年04月11日" + longText, "2001", "04", "11", longText, "2001,2001,04,11,,," + longText},
      {"1999年12月31日[]", "1999", "12", "31", "[]", "1999,1999,12,31,,,[]"},
  };
  for (const Case& c : cases) {
    const TData d = ParseScheduleListLine(Sj(c.line));
    EXPECT_EQ(Utf8(d.YearText), c.year) << c.line;
    EXPECT_EQ(Utf8(d.MonthText), c.month) << c.line;
    EXPECT_EQ(Utf8(d.DayText), c.day) << c.line;
    EXPECT_EQ(Utf8(d.BracketText), c.bracket) << c.line;
    EXPECT_EQ(Utf8(d.EntryLine), c.entry) << c.line;
  }
  // A line shorter than the date gives what it holds, without reading past its end.
  const TData d = ParseScheduleListLine("2001");
  EXPECT_EQ(d.YearText, "2001");
  EXPECT_EQ(d.BracketText, "");
}

TEST(JoinPath, AddsOneSeparator) {
  EXPECT_EQ(JoinPath("/opt/korinta/", "yotei.dat"), "/opt/korinta/yotei.dat");
  EXPECT_EQ(JoinPath("/opt/korinta", "yotei.dat"), "/opt/korinta/yotei.dat");
  // A folder ending in a double-byte character whose second byte is 0x5C ("表") still gets a
  // separator: only "/" counts.
  EXPECT_EQ(JoinPath(Sj("/予定表"), "User.dat"), Sj("/予定表") + "/User.dat");
}

// The refill lists the store in exactly the order that inserting each line at its sorted place,
// one after another in store order, gives.
TEST_F(ClientWindows, RefillOrderEqualsOneByOneInserts) {
  const std::vector<std::string> store = {
      "2001,2001,04,11,,,[Yamada年休]", "2001,2001,04,11,,,[yamada年休]", "2001,2001,04,11,,,[YAMADA年休]",
      "2001,2001,04,11,,,[abc]",        "2001,2001,04,11,,,[ABC]",        "2001,2001,04,11,,,[Abc]",
      "2001,2001,04,11,,,[山田年休]",   "2001,2001,04,11,,,[山田年休]",   "2001,2001,04,11,,,[ﾔﾏﾀﾞ]",
      "2001,2001,04,11,,,[やまだ]",     "2001,2001,04,11,,,[ヤマダ]",     "2000,2000,12,31,,,[b]",
      "2001,2001,04,10,,,[z]",          "2001,2001,04,11,,,[ａｂｃ]",     "2001,2001,04,11,,,[1]",
      "2001,2001,04,11,,,[_]",          "2001,2001,04,11,,,[-]",          "2001,2001,04,11,,,[Ａ]"};
  std::string text;
  for (const std::string& l : store) text += l + "\r\n";
  SaveFileBytes(Path("yotei.dat"), Sj(text));
  Create();

  TForm host(nullptr);
  TProListBox& reference = *new TProListBox(&host);
  reference.SetParent(&host);
  reference.SetSorted(true);
  for (const std::string& l : store) {
    const std::vector<AnsiString> f = SplitCommaText(Sj(l));
    reference.Items()->Add(f[0] + Sj("年") + f[2] + Sj("月") + f[3] + Sj("日") + f[6]);
  }
  EXPECT_EQ(ListLines(), Lines(reference.Items()));
  RefillScheduleList();
  EXPECT_EQ(ListLines(), Lines(reference.Items()));
}

}  // namespace

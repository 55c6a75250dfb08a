/*
 * Tests the comma-text and line-splitting rules, and the TStringList operations built on them:
 * file save and load, change notification, search and index errors. Every expectation is written
 * in UTF-8 and passed through Utf8ToSjis first, so the cases exercise the byte-level rules on real
 * Shift-JIS input. A TempDir holds the files and is removed when each test ends.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "tests/platform/rtl/TestUtil.h"

using Fields = std::vector<AnsiString>;

// Each case goes through both SplitCommaText and TStringList::SetCommaText, so the free function
// and the list have to agree field for field.
TEST(CommaText, SplitsByTheListRules) {
  struct Case {
    const char* text;
    Fields fields;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"a,b,c", {"a", "b", "c"}},
      {"  a , b ,c  ", {"a", "b", "c"}},
      {"a,,b", {"a", "", "b"}},
      {",a", {"", "a"}},
      {"a,", {"a"}},                       // a trailing comma adds no field
      {"a,,", {"a", ""}},
      {"a b", {"a", "b"}},                 // a blank ends a field too
      {"1 1 1 1 x", {"1", "1", "1", "1", "x"}},
      {"a\tb\x01" "c", {"a", "b", "c"}},
      {"\"a,b\",c", {"a,b", "c"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"\"\",x", {"", "x"}},
      {"\"ab\"cd", {"ab", "cd"}},
      {"\"open", {"open"}},                // an unclosed quote runs to the end
      {",,1,1,,,元旦", {"", "", "1", "1", "", "", "元旦"}},
      {"2000,,1,,2,2,成人の日", {"2000", "", "1", "", "2", "2", "成人の日"}},
      {"1,,2001,2001,04,11,,,[年休]", {"1", "", "2001", "2001", "04", "11", "", "", "[年休]"}},
      {"1,1,,2001,2001,04,11,,,[年休]", {"1", "1", "", "2001", "2001", "04", "11", "", "", "[年休]"}},
      {"2,192.168.0.5", {"2", "192.168.0.5"}},
      {"2,", {"2"}},
      {"2,3,2001,2001,04,11,,,[年休 午後]", {"2", "3", "2001", "2001", "04", "11", "", "", "[年休", "午後]"}},
      {"ﾃｽﾄ,表示", {"ﾃｽﾄ", "表示"}},   // 0x95 0x5C and half-width kana stay whole
      {"髙﨑,ⅰ ⅱ", {"髙﨑", "ⅰ", "ⅱ"}},   // FB FC, FA B1, FA 40, FA 41
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Fields expected;
    // Converting the fields as well as the input means double-byte characters are compared as
    // Shift-JIS bytes on both sides.
    for (const AnsiString& f : c.fields) expected.push_back(Utf8ToSjis(f.c_str()));
    EXPECT_EQ(SplitCommaText(Utf8ToSjis(c.text)), expected);
    TStringList list;
    list.SetCommaText(Utf8ToSjis(c.text));
    EXPECT_EQ(list.Lines(), expected);
  }
  // A NUL byte ends the text.
  EXPECT_EQ(SplitCommaText(std::string("a,b\0,c", 6)), (Fields{"a", "b"}));
}

TEST(CommaText, JoinsByTheListRules) {
  struct Case {
    Fields items;
    const char* text;
  } cases[] = {
      {{}, ""},
      {{""}, "\"\""},
      {{"", ""}, ","},
      {{"a", "b"}, "a,b"},
      {{"春分の日", "振替休日"}, "春分の日,振替休日"},
      {{"a b"}, "\"a b\""},
      {{"a,b", "c"}, "\"a,b\",c"},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {{"tab\there"}, "\"tab\there\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Fields items;
    for (const AnsiString& f : c.items) items.push_back(Utf8ToSjis(f.c_str()));
    EXPECT_EQ(JoinCommaText(items), Utf8ToSjis(c.text));
    // The round trip is skipped where joining cannot be undone. A list ending in an empty item
    // joins with a trailing comma, and splitting drops that comma: {"", ""} gives "," and splits
    // back to {""}. The single empty item is left out too.
    if (!(items.size() == 1 && items[0].empty()) && (items.empty() || !items.back().empty())) {
      EXPECT_EQ(SplitCommaText(JoinCommaText(items)), items);
    }
  }
}

// CR, LF and CRLF each end one line, so "\n\r" counts as two line ends ("a\n\rb" gives a, "", b).
// A final line end adds no empty line, and a NUL byte ends the text.
TEST(TextLines, SplitAtEveryLineEnd) {
  struct Case {
    std::string text;
    Fields lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"a\rb\nc", {"a", "b", "c"}},
      {"a\n\rb", {"a", "", "b"}},
      {"\r\n", {""}},
      {"\n\n", {"", ""}},
      {std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SplitTextLines(c.text), c.lines);
  }
}

// Every saved line ends with CRLF, the last one included. An empty list saves an empty file rather
// than a lone line end.
TEST(StringList, SavesAndLoadsTextFiles) {
  TempDir dir;
  TStringList list;
  list.SaveToFile(dir.File("empty.dat"));
  EXPECT_EQ(LoadFileBytes(dir.File("empty.dat")), "");
  list.Add("2001,2001,04,11,,,[山田年休]"_sj);
  list.Add("");
  list.Add("x");
  list.SaveToFile(dir.File("yotei.dat"));
  EXPECT_EQ(LoadFileBytes(dir.File("yotei.dat")), "2001,2001,04,11,,,[山田年休]\r\n\r\nx\r\n"_sj);
  TStringList back;
  back.LoadFromFile(dir.File("yotei.dat"));
  EXPECT_EQ(back.Lines(), list.Lines());
  // The missing file raises EFOpenError before anything is read.
  EXPECT_THROW(back.LoadFromFile(dir.File("missing.dat")), EFOpenError);
  EXPECT_EQ(back.Count(), 3);  // a failed load leaves the list as it was
}

// Saving goes through the whole-file save: a read-only store stays as it is, a linked store
// gets the new lines in its target.
TEST(StringList, SaveToFileHonoursReadOnlyFilesAndLinks) {
  TempDir dir;
  TStringList list;
  list.Add("new");
  SaveFileBytes(dir.File("yotei.dat"), "old\r\n");
  ::chmod(dir.File("yotei.dat").c_str(), 0444);
  // The 0444 mode alone makes the save refuse, and the old bytes stay.
  EXPECT_THROW(list.SaveToFile(dir.File("yotei.dat")), EFCreateError);
  EXPECT_EQ(LoadFileBytes(dir.File("yotei.dat")), "old\r\n");
  // The link target is relative, so it resolves inside the temporary folder.
  ASSERT_EQ(::symlink("User.real", dir.File("User.dat").c_str()), 0);
  list.SaveToFile(dir.File("User.dat"));
  EXPECT_EQ(LoadFileBytes(dir.File("User.real")), "new\r\n");
  // The link is still an entry of its own beside its target, and no other file is left behind.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"User.dat", "User.real", "yotei.dat"}));
}

// Each single change fires OnChange once, with the list itself as sender. Clear on an empty list
// fires nothing. Assign, SetText and SetCommaText each fire once, however many lines they replace.
TEST(StringList, NotifiesAfterEveryChangeAndOncePerBatch) {
  TStringList list;
  int changes = 0;
  list.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &list);
    ++changes;
  };
  list.Add("a");
  list.Insert(0, "b");
  list.SetStrings(1, "c");
  list.Delete(0);
  EXPECT_EQ(changes, 4);
  changes = 0;
  list.Clear();
  list.Clear();  // nothing left to clear
  EXPECT_EQ(changes, 1);

  TStringList other;
  other.SetText("1\r\n2\r\n3\r\n");
  changes = 0;
  list.Assign(other);
  EXPECT_EQ(changes, 1);
  list.SetText("x\r\ny");
  EXPECT_EQ(changes, 2);
  list.SetCommaText("p,q,r");
  EXPECT_EQ(changes, 3);
  // Update calls nest. Changes made inside stay silent until the outermost EndUpdate, which then
  // fires once for all of them.
  list.BeginUpdate();
  list.Add("s");
  list.BeginUpdate();
  list.Delete(0);
  list.EndUpdate();
  EXPECT_EQ(changes, 3);
  list.EndUpdate();
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(list.CommaText(), "q,r,s");
}

TEST(StringList, IndexErrorsAndSearch) {
  TStringList list;
  list.SetText("Yamada\r\n山田\r\nyamada\r\n"_sj);
  // IndexOf ignores case and gives the first match, so "YAMADA" finds index 0 ahead of "yamada" at
  // index 2.
  EXPECT_EQ(list.IndexOf("YAMADA"), 0);
  EXPECT_EQ(list.IndexOf("山田"_sj), 1);
  EXPECT_EQ(list.IndexOf("tanaka"), -1);
  // Both -1 and Count() lie outside the list, and the message carries the bad index.
  for (int bad : {-1, 3}) {
    try {
      list.Get(bad);
      ADD_FAILURE();
    } catch (const EStringListError& e) {
      EXPECT_EQ(e.Message(), Format("ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています (%d)"_sj, bad));
    }
  }
  EXPECT_THROW(list.Delete(3), EStringListError);
  // Insert accepts an index up to Count() and appends there; 4 is one past that. Delete and Get
  // stop at Count() - 1.
  EXPECT_THROW(list.Insert(4, "x"), EStringListError);
  list.Insert(3, "end");
  EXPECT_EQ(list[3], "end");
}

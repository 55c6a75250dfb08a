#include <QLocale>

#include "platform/rtl/SysUtils.h"
#include "tests/platform/rtl/TestUtil.h"

TEST(StrToInt, AcceptsDecimalAndDollarHex) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"0", 0},           {"42", 42},         {"  7", 7},          {"+5", 5},
               {"-12", -12},       {"007", 7},         {"$1F", 31},         {"$ff", 255},
               {"-$10", -16},      {"$101", 257},      {"2147483647", 2147483647},
               {"-2147483648", -2147483647 - 1},       {"$7FFFFFFF", 2147483647}, {"$FFFFFFFF", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StrToInt(c.text), c.value);
  }
}

TEST(StrToInt, RejectsEverythingElseWithTheConversionMessage) {
  const char* bad[] = {"",   " ",  "-",     "$",   "12abc", "1 ",          "0x1F", "1.5", "\t1",
                       "abc", "+-1", "2147483648", "-2147483649", "$100000000", "１２"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    try {
      StrToInt(text);
      ADD_FAILURE() << "accepted";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "'"_sj + text + "' は整数ではありません"_sj);
    }
  }
  EXPECT_EQ(StrToIntDef("x", -3), -3);
  EXPECT_EQ(IntToStr(-2147483647 - 1), "-2147483648");
}

TEST(Format, SubstitutesStringsAndIntegers) {
  EXPECT_EQ(Format("ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています (%d)"_sj, 5), SJ("ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています (5)"));
  EXPECT_EQ(Format("%s に書き込めません"_sj, AnsiString("/a/b.ini")), SJ("/a/b.ini に書き込めません"));
  EXPECT_EQ(Format("%d:%.2d:%.2d %s %%", 9, 5, 7, "x"), "9:05:07 x %");
  EXPECT_EQ(Format("[%4d][%-3s][%x]", -5, "a", 255), "[  -5][a  ][ff]");
  EXPECT_THROW(Format("%d", "text"), EConvertError);
  EXPECT_THROW(Format("%s %s", "one"), EConvertError);
}

TEST(Paths, SplitOnSlash) {
  EXPECT_EQ(ExtractFilePath("/opt/k/Korinta"), "/opt/k/");
  EXPECT_EQ(ExtractFileName("/opt/k/Korinta"), "Korinta");
  EXPECT_EQ(ExtractFilePath("Korinta.ini"), "");
  EXPECT_EQ(ProgramFolder(), ExtractFilePath(ProgramFileName()));
  EXPECT_EQ(ProgramFolder().back(), '/');
  EXPECT_TRUE(FileExists(ProgramFileName()));
  EXPECT_TRUE(DirectoryExists(ProgramFolder()));
  EXPECT_FALSE(FileExists(ProgramFolder()));
  EXPECT_EQ(WindowsDirectory().back(), '/');
}

TEST(Files, SaveReplacesWholeAndLoadReadsBack) {
  TempDir dir;
  AnsiString f = dir.File("yotei.dat");
  EXPECT_THROW(LoadFileBytes(f), EFOpenError);
  SaveFileBytes(f, "first");
  SaveFileBytes(f, std::string("a\0b", 3));
  EXPECT_EQ(LoadFileBytes(f), std::string("a\0b", 3));
  EXPECT_EQ(ListSubFolders(dir.Path()).size(), 0u);  // no temporary file left behind either
  EXPECT_THROW(SaveFileBytes(dir.File("missing/x.dat"), "x"), EFCreateError);
}

TEST(Compare, CaseBlindByLocale) {
  EXPECT_EQ(AnsiCompareText("abc", "ABC"), 0);
  EXPECT_TRUE(AnsiSameText(SJ("Ｙａｍａｄａ"), SJ("ｙａｍａｄａ")));
  EXPECT_FALSE(AnsiSameText(SJ("ａ"), "a"));  // width is not case
  EXPECT_FALSE(AnsiSameText(SJ("あ"), SJ("ア")));
  EXPECT_LT(AnsiCompareText("apple", "Banana"), 0);
  EXPECT_GT(AnsiCompareText("b", "A"), 0);
  // SameText folds A to Z only.
  EXPECT_TRUE(SameText("Caption", "CAPTION"));
  EXPECT_FALSE(SameText(SJ("Ｙａｍａｄａ"), SJ("ｙａｍａｄａ")));
  EXPECT_FALSE(SameText("ab", "abc"));
}

// Only single-byte characters fold; a double-byte character's second byte is compared as it is.
TEST(Compare, SameTextFoldsOnlySingleByteLetters) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"ア", "ヂ", false},             // 83 41 and 83 61
      {"Server", "SERVER", true},
      {"ｱServer", "ｱserver", true},     // a half-width kana is one byte
      {"アServer", "アserver", true},
      {"Pos.ア", "POS.ヂ", false},
      {"Aア", "aア", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(SameText(SJ(c.a), SJ(c.b)), c.same);
  }
  // A lead byte at the very end, and a lead byte that swallows a letter.
  EXPECT_TRUE(SameText("a\x83", "A\x83"));
  EXPECT_FALSE(SameText("\x83" "A" "b", "\x83" "a" "B"));
  EXPECT_TRUE(SameText("\x83" "A" "b", "\x83" "A" "B"));
}

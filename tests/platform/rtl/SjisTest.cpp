#include <QString>

#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"
#include "tests/platform/rtl/TestUtil.h"

TEST(Sjis, RoundTripsAndKnownBytes) {
  struct Case {
    const char* utf8;
    const char* sjis;
  } cases[] = {
      {"abc", "abc"},
      {"年休", "\x94\x4E\x8B\x78"},
      {"ｴﾗｰ", "\xB4\xD7\xB0"},            // half-width katakana are single bytes
      {"｢｣", "\xA2\xA3"},                // the half-width corner brackets
      {"～", "\x81\x60"},                // fullwidth tilde: the wave dash of Windows-made files
      {"ﾘｽﾄのｲﾝﾃﾞｯｸｽ", "\xD8\xBD\xC4\x82\xCC\xB2\xDD\xC3\xDE\xAF\xB8\xBD"},
      {"①", "\x87\x40"},                 // NEC special characters exist in CP932
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf8ToSjis(c.utf8), c.sjis);
    EXPECT_EQ(SjisToUtf8(c.sjis), c.utf8);
    EXPECT_EQ(SjisToQString(c.sjis), QString::fromUtf8(c.utf8));
    EXPECT_EQ(QStringToSjis(QString::fromUtf8(c.utf8)), c.sjis);
  }
}

TEST(Sjis, TextCp932CannotHoldRaisesClearError) {
  try {
    Utf8ToSjis("予定\U0001F600");
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_NE(e.Message().find("予定?"_sj), AnsiString::npos);
    EXPECT_NE(e.Message().find("Shift-JIS"_sj), AnsiString::npos);
  }
  EXPECT_EQ(QStringToSjisLossy(QString::fromUtf8("a\U0001F600b")), "a?b");
}

TEST(Sjis, InvalidBytesDecodeToReplacement) {
  EXPECT_EQ(SjisToUtf8("a\x81"), "a\xEF\xBF\xBD");
  EXPECT_EQ(SjisToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Sjis, LiteralIsConvertedOnce) {
  const AnsiString& a = "確認"_sj;
  const AnsiString& b = "確認"_sj;
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(a, "\x8A\x6D\x94\x46");
}

TEST(Sjis, LeadBytes) {
  EXPECT_TRUE(IsSjisLeadByte(0x81));
  EXPECT_TRUE(IsSjisLeadByte(0x9F));
  EXPECT_TRUE(IsSjisLeadByte(0xE0));
  // The extension kanji and signs of CP932 ("ⅰ" 0xFA40, "﨑" 0xFAB1, "髙" 0xFBFC) and its last row.
  EXPECT_TRUE(IsSjisLeadByte(0xFA));
  EXPECT_TRUE(IsSjisLeadByte(0xFB));
  EXPECT_TRUE(IsSjisLeadByte(0xFC));
  EXPECT_FALSE(IsSjisLeadByte(0xFD));
  EXPECT_FALSE(IsSjisLeadByte(0xA2));
  EXPECT_FALSE(IsSjisLeadByte(0x41));
}

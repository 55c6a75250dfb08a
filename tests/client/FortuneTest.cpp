// The fortune box: its text byte for byte, and the double click's box drawn from the three
// tables while the panel's word stays.
#include "client/Fortune.h"
#include "tests/client/ClientTestSupport.h"

using namespace clienttest;

namespace {

// The expected text is built from Shift-JIS pieces, so the comparison is of bytes; each of the six
// parts is separated by a line feed followed by a carriage return.
TEST(FortuneBox, RowZeroByteForByte) {
  const AnsiString expected = Sj("<ラッキーカラー>") + "\x0a\x0d" + Sj("赤色") + "\x0a\x0d" + Sj("<ラッキーアイテム>") +
                              "\x0a\x0d" + Sj("紅茶") + "\x0a\x0d" + Sj("<今日の運勢>") + "\x0a\x0d" +
                              Sj("今日はあまり外に出ず家で過ごした方がいいでしょう。");
  EXPECT_EQ(FortuneBoxText(0, 0, 0), expected);
}

// Each case picks one row of the colour, item and message tables; the text is compared as UTF-8,
// where "\n\r" is the same separator as in the row-zero test.
TEST(FortuneBox, RowsOfTheThreeTables) {
  const struct {
    int colour, item, message;
    const char* text;
  } cases[] = {
      {8, 8, 8,
       "<ラッキーカラー>\n\rどどめ色\n\r<ラッキーアイテム>\n\rパソコン\n\r<今日の運勢>\n\r"
       "新しい発見がありそうです。廻りに注意して過ごしてましょう。"},
      {14, 14, 14,
       "<ラッキーカラー>\n\r深緑色\n\r<ラッキーアイテム>\n\rキャンディ\n\r<今日の運勢>\n\r"
       "楽しいことが続きそうな雰囲気の一日です。"},
      {6, 7, 13,
       "<ラッキーカラー>\n\rピンク色\n\r<ラッキーアイテム>\n\r花\n\r<今日の運勢>\n\r"
       "不思議な一日です。気がつけば大変なことになっているかも。。。"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8(FortuneBoxText(c.colour, c.item, c.message)), c.text) << c.colour;
}

TEST_F(ClientWindows, DoubleClickShowsTheDaysLuckAndKeepsTheWord) {
  WriteLocalIni();
  Start();
  const AnsiString word = Form1->Panel9->Caption();
  // A non-empty word makes the unchanged-caption check at the end meaningful.
  ASSERT_FALSE(word.empty());
  ExpectBoxes(1);
  korinta::test::DblClick(Form1->Panel9, 20, 40);
  ASSERT_EQ(FBoxes.Boxes.size(), 1u);
  EXPECT_EQ(FBoxes.Boxes[0].Caption, Application->Title());
  // The text is one row of each table.
  bool found = false;
  // Tries every combination of rows, up to kFortuneRows cubed, and stops at the first
  // byte-for-byte match with the box's text.
  for (int c = 0; c < kFortuneRows && !found; ++c)
    for (int i = 0; i < kFortuneRows && !found; ++i)
      for (int m = 0; m < kFortuneRows && !found; ++m) found = FBoxes.Boxes[0].Text == FortuneBoxText(c, i, m);
  EXPECT_TRUE(found) << FBoxes.Text(0);
  EXPECT_EQ(Form1->Panel9->Caption(), word);
}

}  // namespace

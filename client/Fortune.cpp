// The fortune panel: its word from a draw of 0 to 99, and the double click's box with a lucky
// colour, a lucky item and a message, each drawn after a fresh seeding from the clock.
#include "client/Fortune.h"

#include "client/Unit1.h"
#include "platform/forms/Dialogs.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/Sjis.h"

namespace korinta {

namespace {

const char* const kLuckyColours[kFortuneRows] = {
    "赤色", "緑色", "紫色", "青色", "水色", "黄色", "ピンク色", "うぐいす色",
    "どどめ色", "茶色", "白色", "金色", "銀色", "肌色", "深緑色"};

const char* const kLuckyItems[kFortuneRows] = {
    "紅茶", "ゲーム", "ダンボール", "クリップ", "鞄", "靴", "リボン", "花",
    "パソコン", "時計", "鉛筆", "電車", "めがね", "ガム", "キャンディ"};

const char* const kDayMessages[kFortuneRows] = {
    "今日はあまり外に出ず家で過ごした方がいいでしょう。",
    "最高の一日です。何をするにも今日しかありません。行動しましょう。",
    "最悪の一日です。もう何もしたくなくなるかもしれません。でも明日がありますから。",
    "特に何もない一日です。こういう日もありますね。",
    "すてきな出会いがあります。きっかけを見落とさないように。",
    "電子機器に運が向いています。メールや携帯電話を使ってみましょう。",
    "体を動かすといいことがありそうです。無理の無い程度に動いてみましょう。",
    "喧嘩しそうな一日です。今日はおとなしくしておいたほうがいいかも。",
    "新しい発見がありそうです。廻りに注意して過ごしてましょう。",
    "金運が上昇中です。思わぬ収入があるかも。",
    "健康運が停滞気味です。あまり無理をして動かないように。",
    "相談されやすい一日です。頼りがいがあるのかも。",
    "憂鬱な一日です。気分を変えて元気よくいきましょう。",
    "不思議な一日です。気がつけば大変なことになっているかも。。。",
    "楽しいことが続きそうな雰囲気の一日です。"};

// LF then CR, as the box has always broken its lines.
const char kBreak[] = "\n\r";

// A fresh seeding from the clock, then a row.
int DrawRow() {
  Randomize();
  return Random(kFortuneRows);
}

}  // namespace

AnsiString FortuneWord(int Number) {
  if (Number <= 5) return "大吉"_sj;
  if (Number <= 20) return "小吉"_sj;
  if (Number <= 35) return "末吉"_sj;
  if (Number <= 80) return "吉"_sj;
  if (Number <= 95) return "凶"_sj;
  return "大凶"_sj;
}

AnsiString FortuneBoxText(int Colour, int Item, int Message) {
  return "<ラッキーカラー>"_sj + kBreak + Utf8ToSjis(kLuckyColours[Colour]) + kBreak + "<ラッキーアイテム>"_sj +
         kBreak + Utf8ToSjis(kLuckyItems[Item]) + kBreak + "<今日の運勢>"_sj + kBreak +
         Utf8ToSjis(kDayMessages[Message]);
}

void TForm1::Panel9DblClick(TObject*) {
  const int colour = DrawRow();
  const int item = DrawRow();
  const int message = DrawRow();
  ShowMessage(FortuneBoxText(colour, item, message));
}

}  // namespace korinta

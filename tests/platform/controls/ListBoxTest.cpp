#include <gtest/gtest.h>

#include <QListView>
#include <QScrollBar>

#include <string>
#include <vector>

#include "platform/controls/ListBoxTextCache.h"
#include "platform/controls/StdCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"
#include "tests/support/FormsTestUtil.h"

using namespace korinta::test;

namespace {
// Watches the list-box messages as a derived class would, and checks what the list holds when
// each one arrives.
class WatchingListBox : public TCustomListBox {
 public:
  using TCustomListBox::TCustomListBox;
  struct Seen {
    UINT msg;
    std::string text;
    int countBefore;
  };
  std::vector<Seen> seen;

  void WndProc(TMessage& M) override {
    if (M.Msg == LB_ADDSTRING || M.Msg == LB_INSERTSTRING || M.Msg == LB_DELETESTRING || M.Msg == LB_RESETCONTENT ||
        M.Msg == LB_SETHORIZONTALEXTENT) {
      std::string text;
      if (M.Msg == LB_ADDSTRING || M.Msg == LB_INSERTSTRING) text = reinterpret_cast<const char*>(M.LParam);
      if (M.Msg == LB_DELETESTRING) text = Items()->Strings(static_cast<int>(M.WParam));  // may raise
      seen.push_back({M.Msg, text, Items()->Count()});
    }
    TCustomListBox::WndProc(M);
  }
};

std::vector<std::string> Lines(TStrings* s) {
  std::vector<std::string> v;
  for (int i = 0; i < s->Count(); ++i) v.push_back(SjisToUtf8(s->Strings(i)));
  return v;
}

struct Fixture {
  TForm form{nullptr};
  WatchingListBox* box;
  Fixture() {
    box = new WatchingListBox(&form);
    box->SetParent(&form);
    box->SetBounds(0, 0, 120, 80);
  }
};
}  // namespace

TEST(ControlsListBox, ADerivedBoxSeesEachMessageBeforeTheListChanges) {
  Fixture f;
  TStrings* items = f.box->Items();
  items->Add("one");
  items->Insert(0, "zero");
  items->Delete(1);
  items->Clear();
  ASSERT_EQ(f.box->seen.size(), 4u);
  EXPECT_EQ(f.box->seen[0].msg, LB_ADDSTRING);
  EXPECT_EQ(f.box->seen[0].text, "one");
  EXPECT_EQ(f.box->seen[0].countBefore, 0);
  EXPECT_EQ(f.box->seen[1].msg, LB_INSERTSTRING);
  EXPECT_EQ(f.box->seen[1].countBefore, 1);
  EXPECT_EQ(f.box->seen[2].msg, LB_DELETESTRING);
  EXPECT_EQ(f.box->seen[2].text, "one");
  EXPECT_EQ(f.box->seen[2].countBefore, 2);
  EXPECT_EQ(f.box->seen[3].msg, LB_RESETCONTENT);
  EXPECT_EQ(f.box->seen[3].countBefore, 1);
  EXPECT_EQ(items->Count(), 0);
  // Assigning a whole list goes through the same messages.
  TStringList other;
  other.Add("x");
  other.Add("y");
  f.box->SetItems(&other);
  EXPECT_EQ(Lines(items), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(f.box->seen.back().msg, LB_ADDSTRING);
}

TEST(ControlsListBox, ReadingAnIndexThatHoldsNoItemRaisesTheListIndexError) {
  Fixture f;
  f.box->Items()->Add("a");
  for (int i : {-1, 1, 7}) {
    try {
      f.box->Items()->Strings(i);
      ADD_FAILURE() << i;
    } catch (const EListError& e) {
      EXPECT_EQ(SjisToUtf8(e.Message()), "ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています (" + std::to_string(i) + ")");
    }
  }
  // A derived box that reads the item first stops a bad deletion before the list changes.
  EXPECT_THROW(f.box->Items()->Delete(-1), EListError);
  EXPECT_EQ(f.box->Items()->Count(), 1);
}

TEST(ControlsListBox, SortedInsertsIgnoreLetterCase) {
  Fixture f;
  f.box->SetSorted(true);
  for (const char* s : {"banana", "Apple", "cherry", "apricot", "Banana", "2001年04月11日[年休]", "2001年04月09日[出張]"})
    f.box->Items()->Add(Utf8ToSjis(s));
  EXPECT_EQ(Lines(f.box->Items()),
            (std::vector<std::string>{"2001年04月09日[出張]", "2001年04月11日[年休]", "Apple", "apricot", "banana",
                                      "Banana", "cherry"}));
  EXPECT_EQ(f.box->Items()->Add("Cat"), 6);  // Add gives the new line's place
  // Insert puts a line where it is told, sorted or not.
  f.box->Items()->Insert(0, "zzz");
  EXPECT_EQ(SjisToUtf8(f.box->Items()->Strings(0)), "zzz");
}

TEST(ControlsListBox, SelectionTopIndexAndExtent) {
  Fixture f;
  for (int i = 0; i < 30; ++i) f.box->Items()->Add("line " + IntToStr(i));
  EXPECT_EQ(f.box->ItemIndex(), -1);
  int clicks = 0, seen = -2;
  // OnClick sees the line the user chose already selected, by key and by mouse alike.
  f.box->OnClick = [&](TObject*) {
    ++clicks;
    seen = f.box->ItemIndex();
  };
  f.box->SetItemIndex(3);
  EXPECT_EQ(f.box->ItemIndex(), 3);
  EXPECT_EQ(clicks, 0);  // the program's choice fires nothing
  f.form.Show();
  f.box->SetFocus();
  PressKey(f.box, Qt::Key_Down);
  EXPECT_EQ(f.box->ItemIndex(), 4);
  EXPECT_EQ(clicks, 1);  // the user's choice fires OnClick
  EXPECT_EQ(seen, 4);
  Click(f.box, 10, 2);
  EXPECT_EQ(f.box->ItemIndex(), f.box->TopIndex());
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(seen, f.box->TopIndex());
  f.box->Items()->Delete(f.box->ItemIndex());
  EXPECT_EQ(f.box->ItemIndex(), -1);
  EXPECT_EQ(clicks, 2);
  f.box->SetTopIndex(10);
  EXPECT_EQ(f.box->TopIndex(), 10);
  f.box->Perform(LB_SETHORIZONTALEXTENT, 500, 0);
  EXPECT_EQ(f.box->Perform(LB_GETHORIZONTALEXTENT, 0, 0), 500);
}

namespace {
class HScrollBox : public TCustomListBox {
 public:
  using TCustomListBox::TCustomListBox;

 protected:
  void CreateParams(TCreateParams& P) override {
    TCustomListBox::CreateParams(P);
    P.Style |= WS_HSCROLL;
  }
};
}  // namespace

TEST(ControlsListBox, TheHorizontalExtentDrivesTheScrollBar) {
  TForm form(nullptr);
  auto* box = new HScrollBox(&form);
  box->SetParent(&form);
  box->SetBounds(0, 0, 120, 80);
  box->Items()->Add("wide");
  form.Show();
  auto* view = static_cast<QListView*>(box->Handle());
  box->Perform(LB_SETHORIZONTALEXTENT, 400, 0);
  ProcessEvents();
  EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);
  box->Perform(LB_SETHORIZONTALEXTENT, 10, 0);
  ProcessEvents();
  EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
}

// ---------------------------------------------------------------------------------------------
// A sorted box in an update collects the added lines and places them at the end: the result
// must be what adding each line at its place gives, item for item.

namespace {
std::vector<AnsiString> Sjis(std::initializer_list<const char*> Utf8) {
  std::vector<AnsiString> v;
  for (const char* s : Utf8) v.push_back(Utf8ToSjis(s));
  return v;
}

// Lines whose order depends on the comparison's finer points: letter case, equal and identical
// lines, double-byte and half-width texts, characters the collator ignores, mixed dates.
const std::vector<std::vector<AnsiString>>& OrderTables() {
  static const std::vector<std::vector<AnsiString>> tables = {
      Sjis({"2001年04月11日[Yamada年休]", "2001年04月11日[yamada年休]", "2001年04月11日[YAMADA年休]",
            "2001年04月11日[yamada年休]", "2001年04月11日[Yamada出張]"}),
      Sjis({"abc", "ABC", "Abc", "abc", "abd", "ABD", "ab", "AB", "abc"}),
      Sjis({"2001年04月11日[山田年休]", "2001年04月11日[鈴木出張]", "2001年04月11日[山田年休]",
            "2001年04月11日[佐藤午前半休]", "2001年04月11日[山田年休]", "ＡＢＣ", "ａｂｃ", "abc"}),
      Sjis({"2001年04月11日[ﾔﾏﾀﾞ年休]", "2001年04月11日[ヤマダ年休]", "2001年04月11日[やまだ年休]", "ｱ", "ア", "あ",
            "ｶﾞ", "ガ", "ｶ", "カ"}),
      Sjis({"2001年05月01日[a]", "2001年04月30日[b]", "1999年12月31日[c]", "2010年01月01日[d]", "2001年4月1日[e]",
            "2001年04月30日[B]", "", "[x]", "-", "2001"}),
      {"a\x01" "b", "ab", "AB", "\x01", "", "\x01", "a\x02" "b"},
  };
  return tables;
}

struct SortedBox : Fixture {
  SortedBox() {
    box->SetSorted(true);
    box->HandleNeeded();
  }
  // Adds the lines (in a batch or one by one) and gives the place each Add reported.
  std::vector<int> Fill(const std::vector<AnsiString>& lines, bool batch) {
    std::vector<int> places;
    if (batch) box->Items()->BeginUpdate();
    for (const AnsiString& s : lines) places.push_back(box->Items()->Add(s));
    if (batch) box->Items()->EndUpdate();
    return places;
  }
  std::vector<AnsiString> Items() const {
    std::vector<AnsiString> v;
    for (int i = 0; i < box->Items()->Count(); ++i) v.push_back(box->Items()->Get(i));
    return v;
  }
};

std::vector<AnsiString> Concat(const std::vector<AnsiString>& a, const std::vector<AnsiString>& b) {
  std::vector<AnsiString> v = a;
  v.insert(v.end(), b.begin(), b.end());
  return v;
}
}  // namespace

TEST(ControlsListBoxBatch, TheSortKeyComparesAsAnsiCompareTextAndIsAStrictWeakOrder) {
  std::vector<AnsiString> all;
  for (const auto& t : OrderTables()) all.insert(all.end(), t.begin(), t.end());
  std::vector<AnsiTextSortKey> keys;
  for (const AnsiString& s : all) keys.emplace_back(s);
  auto sign = [](int c) { return (c > 0) - (c < 0); };
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(keys[i].Compare(keys[i]), 0);
    for (size_t j = 0; j < all.size(); ++j) {
      int c = keys[i].Compare(keys[j]);
      ASSERT_EQ(sign(c), sign(AnsiCompareText(all[i], all[j]))) << SjisToUtf8(all[i]) << " / " << SjisToUtf8(all[j]);
      ASSERT_EQ(sign(c), -sign(keys[j].Compare(keys[i])));
      for (size_t k = 0; k < all.size(); ++k) {
        int d = keys[j].Compare(keys[k]);
        // Order and equality both carry over.
        if (c < 0 && d < 0) {
          ASSERT_LT(keys[i].Compare(keys[k]), 0);
        }
        if (c == 0 && d == 0) {
          ASSERT_EQ(keys[i].Compare(keys[k]), 0);
        }
      }
    }
  }
}

TEST(ControlsListBoxBatch, ABatchGivesTheOrderOfAddingEachLineAtItsPlace) {
  for (size_t t = 0; t < OrderTables().size(); ++t) {
    SCOPED_TRACE(t);
    const auto& lines = OrderTables()[t];
    SortedBox one, batch;
    std::vector<int> onePlaces = one.Fill(lines, false);
    // The places Add reports are those of adding one by one, and the box sees each message
    // with the same count before it.
    EXPECT_EQ(batch.Fill(lines, true), onePlaces);
    EXPECT_EQ(batch.Items(), one.Items());
    ASSERT_EQ(batch.box->seen.size(), one.box->seen.size());
    for (size_t i = 0; i < one.box->seen.size(); ++i) {
      EXPECT_EQ(batch.box->seen[i].msg, one.box->seen[i].msg);
      EXPECT_EQ(batch.box->seen[i].countBefore, one.box->seen[i].countBefore);
    }
    // A second batch adds to the lines already there, and a refill after clearing (which finds
    // its lines' keys kept) gives the same as filling a new box one by one.
    std::vector<AnsiString> more = Concat(OrderTables()[(t + 1) % OrderTables().size()], lines);
    one.Fill(more, false);
    batch.Fill(more, true);
    EXPECT_EQ(batch.Items(), one.Items());
    std::vector<AnsiString> refill(lines.rbegin(), lines.rend());
    refill = Concat(refill, Sjis({"2001年04月11日[yamada年休]", "ABC", "zzz"}));
    SortedBox fresh;
    fresh.Fill(refill, false);
    for (int round = 0; round < 2; ++round) {
      batch.box->Items()->BeginUpdate();
      batch.box->Items()->Clear();
      for (const AnsiString& s : refill) batch.box->Items()->Add(s);
      batch.box->Items()->EndUpdate();
      EXPECT_EQ(batch.Items(), fresh.Items()) << round;
    }
  }
}

TEST(ControlsListBoxBatch, ManyLinesWithRepeatsAndAFewNewOnesInARefill) {
  // More lines than one block of the collected order holds, drawn from a few pieces so that
  // equal lines and case variants abound.
  const std::vector<AnsiString> days = Sjis({"2001年04月11日", "2001年04月09日", "2000年12月31日", "2001年4月1日"});
  const std::vector<AnsiString> names = Sjis({"[山田", "[Yamada", "[yamada", "[ﾔﾏﾀﾞ", "[ヤマダ", "[鈴木", "[abc", "[ABC"});
  const std::vector<AnsiString> kinds = Sjis({"年休]", "出張]", "午前半休]", "]"});
  RandSeed = 11;
  std::vector<AnsiString> lines;
  for (int i = 0; i < 3000; ++i) lines.push_back(days[Random(4)] + names[Random(8)] + kinds[Random(4)]);
  SortedBox one, batch;
  EXPECT_EQ(batch.Fill(lines, true), one.Fill(lines, false));
  EXPECT_EQ(batch.Items(), one.Items());
  // The store gains a line and loses another; the list is cleared and filled again.
  lines.erase(lines.begin() + 100);
  lines.push_back(Utf8ToSjis("2001年04月10日[Yamada年休]"));
  SortedBox fresh;
  std::vector<int> places = fresh.Fill(lines, false);
  batch.box->Items()->BeginUpdate();
  batch.box->Items()->Clear();
  std::vector<int> batchPlaces;
  for (const AnsiString& s : lines) batchPlaces.push_back(batch.box->Items()->Add(s));
  batch.box->Items()->EndUpdate();
  EXPECT_EQ(batchPlaces, places);
  EXPECT_EQ(batch.Items(), fresh.Items());
}

TEST(ControlsListBoxBatch, ReadsAndOtherChangesDuringABatchSeeEveryLineInItsPlace) {
  const auto lines = Sjis({"b", "D", "a", "c", "B"});
  SortedBox one, batch;
  one.Fill(lines, false);
  TStrings* items = batch.box->Items();
  items->BeginUpdate();
  for (const AnsiString& s : lines) items->Add(s);
  EXPECT_EQ(items->Count(), 5);
  EXPECT_EQ(items->Get(1), "b");
  EXPECT_EQ(items->IndexOf("d"), 4);
  // Adding goes on after a read; a deletion and an insertion act on the lines as placed.
  items->Add("A");
  one.box->Items()->Add("A");
  EXPECT_EQ(items->Count(), 6);
  items->Delete(0);
  one.box->Items()->Delete(0);
  items->Add("bb");
  one.box->Items()->Add("bb");
  items->Insert(0, "zz");
  one.box->Items()->Insert(0, "zz");
  // The list is out of order now: what follows is added as one by one would, by its binary search.
  items->Add("c");
  one.box->Items()->Add("c");
  EXPECT_EQ(batch.Items(), one.Items());
  items->EndUpdate();
  EXPECT_EQ(batch.Items(), one.Items());
  // Clearing in a batch drops what was collected.
  items->BeginUpdate();
  items->Add("x");
  items->Clear();
  items->Add("y");
  items->EndUpdate();
  EXPECT_EQ(batch.Items(), Sjis({"y"}));
}

TEST(ControlsListBoxBatch, TheSelectedItemStaysSelectedAndTheViewShowsLinesOfAnUnfinishedBatch) {
  SortedBox batch;
  batch.Fill(Sjis({"b", "d"}), false);
  batch.box->SetItemIndex(1);
  int clicks = 0;
  batch.box->OnClick = [&](TObject*) { ++clicks; };
  batch.Fill(Sjis({"a", "c", "e", "a"}), true);
  EXPECT_EQ(batch.Items(), Sjis({"a", "a", "b", "c", "d", "e"}));
  EXPECT_EQ(batch.box->ItemIndex(), 4);  // still "d"
  EXPECT_EQ(clicks, 0);
  // An update left open does not hide its lines from the user once the event loop runs.
  batch.form.Show();
  batch.box->Items()->BeginUpdate();
  batch.box->Items()->Add("f");
  auto* view = static_cast<QListView*>(batch.box->Handle());
  EXPECT_TRUE(SpinUntil([&] { return view->model()->rowCount() == 7; }));
  batch.box->Items()->Add("0");
  batch.box->Items()->EndUpdate();
  EXPECT_EQ(view->model()->rowCount(), 8);
  EXPECT_EQ(SjisToUtf8(batch.box->Items()->Get(0)), "0");
}

TEST(ControlsListBoxBatch, AnUnsortedBoxAddsAtTheEndAsBefore) {
  Fixture f;
  f.box->Items()->BeginUpdate();
  EXPECT_EQ(f.box->Items()->Add("b"), 0);
  EXPECT_EQ(f.box->Items()->Add("a"), 1);
  auto* view = static_cast<QListView*>(f.box->Handle());
  EXPECT_EQ(view->model()->rowCount(), 2);
  f.box->Items()->EndUpdate();
  EXPECT_EQ(Lines(f.box->Items()), (std::vector<std::string>{"b", "a"}));
}

TEST(ControlsListBoxBatch, TheTextCacheKeepsValuesForOneRoundAfterTheListIsCleared) {
  TListBoxTextCache<int> cache;
  int made = 0;
  auto get = [&](std::string_view t) { return cache.Get(t, [&](std::string_view) { return ++made; }).value; };
  EXPECT_EQ(get("a"), 1);
  EXPECT_EQ(get("b"), 2);
  EXPECT_EQ(get("a"), 1);  // found again in the same round
  cache.Cleared();
  // The next round finds them, in the order of the last round or out of it.
  EXPECT_EQ(get("b"), 2);
  EXPECT_EQ(get("c"), 3);
  EXPECT_EQ(get("b"), 2);
  cache.Cleared();
  cache.Cleared();  // clearing an empty list loses nothing
  EXPECT_EQ(get("c"), 3);
  cache.Cleared();
  // "a", unused since, goes once the kept entries outnumber twice those of the last round.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(get("c"), 3);
    cache.Cleared();
  }
  EXPECT_EQ(get("a"), 4);
  cache.Clear();
  EXPECT_EQ(get("c"), 5);
}

TEST(ControlsListBoxBatch, RefillsThatComeAndGoKeepTheOrder) {
  // Rounds that drop and bring back lines, so that kept keys are found out of order, made anew
  // and let go of.
  std::vector<AnsiString> pool;
  for (const auto& t : OrderTables()) pool.insert(pool.end(), t.begin(), t.end());
  SortedBox batch;
  RandSeed = 3;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    std::vector<AnsiString> lines;
    for (size_t i = 0; i < pool.size(); ++i)
      if (Random(3) != 0) lines.push_back(pool[(i + static_cast<size_t>(round)) % pool.size()]);
    SortedBox fresh;
    std::vector<int> places = fresh.Fill(lines, false);
    batch.box->Items()->BeginUpdate();
    batch.box->Items()->Clear();
    std::vector<int> batchPlaces;
    for (const AnsiString& s : lines) batchPlaces.push_back(batch.box->Items()->Add(s));
    batch.box->Items()->EndUpdate();
    EXPECT_EQ(batchPlaces, places);
    EXPECT_EQ(batch.Items(), fresh.Items());
  }
}

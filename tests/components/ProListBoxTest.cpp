#include <gtest/gtest.h>

#include <QListView>

#include <string>
#include <vector>

#include "components/ProCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Streaming.h"
#include "platform/rtl/Sjis.h"
#include "tests/support/FormsTestUtil.h"

namespace {

// Records every extent the box sends to its window.
class WatchedListBox : public TProListBox {
 public:
  using TProListBox::TProListBox;
  std::vector<unsigned> sent;

 protected:
  void WndProc(TMessage& M) override {
    if (M.Msg == LB_SETHORIZONTALEXTENT) sent.push_back(static_cast<unsigned>(M.WParam));
    TProListBox::WndProc(M);
  }
};

class ProListBoxFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterProListBoxClasses();
    FBox = new WatchedListBox(&FForm);
    FBox->SetParent(&FForm);
    FBox->SetBounds(0, 0, 120, 80);
    FBox->SetHorzScrollExtent(kFixed);
    FBox->HandleNeeded();
    FBox->sent.clear();
  }

  // The width of an item as the box measures it: its text and "I" in the box's font.
  int Width(const AnsiString& Text) const {
    TCanvas c;
    c.SetFont(FBox->Font());
    return c.TextWidth(Text + "I");
  }

  static constexpr unsigned kFixed = 7;
  TForm FForm{nullptr};
  WatchedListBox* FBox = nullptr;
  // Three items whose widths rank like 30, 50 and 40 pixels.
  const AnsiString FNarrow = "ab", FWide = "abcdefghij", FMiddle = "abcdef";
};

}  // namespace

TEST_F(ProListBoxFixture, AddingFollowsTheWidestItem) {
  int n = Width(FNarrow), w = Width(FWide), m = Width(FMiddle);
  ASSERT_LT(n, m);
  ASSERT_LT(m, w);
  TStrings* items = FBox->Items();
  items->Add(FNarrow);
  items->Add(FWide);
  items->Insert(0, FMiddle);
  EXPECT_EQ(FBox->sent, (std::vector<unsigned>{kFixed + n, kFixed + w, kFixed + w}));
  EXPECT_EQ(FBox->HorizontalExtent(), static_cast<int>(kFixed + w));
  EXPECT_EQ(items->Count(), 3);
}

TEST_F(ProListBoxFixture, OnlyDeletingAWidestItemMeasuresAgain) {
  int w = Width(FWide), m = Width(FMiddle), n = Width(FNarrow);
  TStrings* items = FBox->Items();
  for (const AnsiString& s : {FNarrow, FWide, FMiddle}) items->Add(s);
  FBox->sent.clear();
  items->Delete(2);  // the middle one: nothing to send
  EXPECT_TRUE(FBox->sent.empty());
  items->Add(FMiddle);
  items->Delete(1);  // the widest: the rest are measured
  EXPECT_EQ(FBox->sent, (std::vector<unsigned>{kFixed + w, kFixed + m}));
  FBox->sent.clear();
  items->Delete(1);
  EXPECT_EQ(FBox->sent, (std::vector<unsigned>{kFixed + n}));
  EXPECT_EQ(items->Count(), 1);
  EXPECT_EQ(items->Get(0), FNarrow);
}

TEST_F(ProListBoxFixture, DeletingOneOfTwoWidestKeepsTheExtent) {
  int w = Width(FWide);
  TStrings* items = FBox->Items();
  for (const AnsiString& s : {FWide, FNarrow, FWide}) items->Add(s);
  FBox->sent.clear();
  items->Delete(0);
  EXPECT_EQ(FBox->sent, (std::vector<unsigned>{kFixed + w}));
}

TEST_F(ProListBoxFixture, ClearingLeavesTheFixedPartAndAnEmptyItemIsAsWideAsI) {
  TStrings* items = FBox->Items();
  items->Add(FWide);
  FBox->sent.clear();
  items->Clear();
  EXPECT_EQ(FBox->sent, (std::vector<unsigned>{kFixed}));
  items->Add("");
  EXPECT_EQ(FBox->sent.back(), kFixed + Width(""));
  EXPECT_GT(Width(""), 0);
  // A whole list assigned goes through the same messages.
  TStringList other;
  other.Add(FNarrow);
  other.Add(FWide);
  FBox->SetItems(&other);
  EXPECT_EQ(FBox->sent.back(), kFixed + Width(FWide));
}

TEST_F(ProListBoxFixture, PropertiesMeasureAgainWhenTheyChange) {
  int n = Width(FNarrow), w = Width(FWide);
  TStrings* items = FBox->Items();
  FBox->SetAutoHorzScroll(false);
  items->Add(FNarrow);
  items->Add(FWide);
  EXPECT_EQ(FBox->sent, (std::vector<unsigned>{kFixed, kFixed, kFixed}));
  FBox->sent.clear();
  FBox->SetAutoHorzScroll(false);
  FBox->SetHorzScrollExtent(kFixed);
  EXPECT_TRUE(FBox->sent.empty());  // equal values do nothing
  FBox->SetAutoHorzScroll(true);
  EXPECT_EQ(FBox->sent, (std::vector<unsigned>{kFixed + w}));
  items->Delete(1);
  FBox->SetHorzScrollExtent(0x10000 + 3);  // only the low 16 bits count
  EXPECT_EQ(FBox->sent.back(), 3u + n);
  FBox->SetHorzScrollExtent(65535);  // the sum wraps
  EXPECT_EQ(FBox->sent.back(), static_cast<unsigned>((65535 + n) % 65536));
}

TEST_F(ProListBoxFixture, DeletingAnIndexWithoutAnItemRaisesTheListIndexError) {
  TStrings* items = FBox->Items();
  items->Add(FNarrow);
  items->Add(FWide);
  FBox->sent.clear();
  for (int index : {-1, 2}) {
    SCOPED_TRACE(index);
    try {
      items->Delete(index);
      FAIL() << "no error";
    } catch (const EStringListError& e) {
      EXPECT_EQ(e.Message(), Format("ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています (%d)"_sj, index));
    }
  }
  EXPECT_EQ(items->Count(), 2);
  EXPECT_TRUE(FBox->sent.empty());
}

TEST_F(ProListBoxFixture, AFontChangeMeasuresInTheNewFont) {
  TStrings* items = FBox->Items();
  items->Add(FNarrow);
  items->Add(FWide);
  int before = Width(FWide);
  FBox->Font()->SetSize(FBox->Font()->Size() * 3);
  int after = Width(FWide);
  ASSERT_GT(after, before);
  EXPECT_EQ(FBox->sent.back(), kFixed + after);
  items->Add(FMiddle);
  EXPECT_EQ(FBox->sent.back(), kFixed + after);
}

TEST_F(ProListBoxFixture, LoadedFromADescriptionWithAHorizontalScrollBar) {
  TForm form(nullptr);
  ReadComponentText(&form,
                    "object Form1: TForm\n"
                    "  object ListBox1: TProListBox\n"
                    "    Left = 0\n"
                    "    Top = 0\n"
                    "    Width = 100\n"
                    "    Height = 60\n"
                    "    HorzScrollExtent = 4\n"
                    "    ItemHeight = 12\n"
                    "    Sorted = True\n"
                    "    Items.Strings = ('" "\xE3\x81\x84" "' 'a' '" "\xE3\x81\x82\xE3\x81\x82" "')\n"
                    "  end\n"
                    "end\n",
                    "");
  auto* box = dynamic_cast<TProListBox*>(form.FindComponent("ListBox1"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->HorzScrollExtent(), 4u);
  EXPECT_TRUE(box->AutoHorzScroll());
  ASSERT_EQ(box->Items()->Count(), 3);
  EXPECT_EQ(box->Items()->Get(0), "a");
  TCanvas c;
  c.SetFont(box->Font());
  EXPECT_EQ(box->HorizontalExtent(), 4 + c.TextWidth("ああI"_sj));
  auto* view = qobject_cast<QListView*>(box->Handle());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

namespace {
// Two sorted boxes alike: one filled one line at a time, the other in an update.
struct TwinBoxes {
  TForm form{nullptr};
  TProListBox* one;
  TProListBox* batch;
  TwinBoxes() {
    for (TProListBox** b : {&one, &batch}) {
      *b = new TProListBox(&form);
      (*b)->SetParent(&form);
      (*b)->SetBounds(0, 0, 120, 80);
      (*b)->SetSorted(true);
      (*b)->SetHorzScrollExtent(5);
    }
  }
  void Fill(const std::vector<AnsiString>& lines, bool clear) {
    if (clear) one->Items()->Clear();
    for (const AnsiString& s : lines) one->Items()->Add(s);
    batch->Items()->BeginUpdate();
    if (clear) batch->Items()->Clear();
    for (const AnsiString& s : lines) batch->Items()->Add(s);
    batch->Items()->EndUpdate();
  }
  std::vector<AnsiString> Lines(TProListBox* b) const {
    std::vector<AnsiString> v;
    for (int i = 0; i < b->Items()->Count(); ++i) v.push_back(b->Items()->Get(i));
    return v;
  }
};
}  // namespace

TEST_F(ProListBoxFixture, ABatchSetsTheExtentOfAddingOneByOne) {
  // Narrow, wide, middle as in adding one by one: the extent is that of the widest.
  int w = Width(FWide);
  TStrings* items = FBox->Items();
  items->BeginUpdate();
  for (const AnsiString& s : {FNarrow, FWide, FMiddle}) items->Add(s);
  items->EndUpdate();
  EXPECT_EQ(FBox->HorizontalExtent(), static_cast<int>(kFixed + w));
  EXPECT_EQ(FBox->sent.back(), kFixed + w);
  // Deleting the widest measures the rest, as it placed them.
  items->Delete(items->IndexOf(FWide));
  EXPECT_EQ(FBox->sent.back(), kFixed + Width(FMiddle));
}

TEST(ProListBoxBatch, RefillsGiveTheLinesAndExtentOfAddingOneByOne) {
  TwinBoxes t;
  const std::vector<std::vector<const char*>> fills = {
      {"2001年04月11日[山田年休]", "2001年04月11日[Yamada年休]", "2001年04月11日[yamada年休]", "2001年04月09日[ﾔﾏﾀﾞ出張]",
       "2001年04月11日[山田年休]"},
      // The same lines again and a longer one, then without it: the kept widths must not keep it wide.
      {"2001年04月11日[yamada年休]", "2001年04月11日[山田年休]", "2001年04月11日[Yamada年休]",
       "2001年04月11日[佐藤午前半休のあと出張]", "2001年04月09日[ﾔﾏﾀﾞ出張]"},
      {"2001年04月11日[yamada年休]", "2001年04月11日[山田年休]", "2001年04月09日[ﾔﾏﾀﾞ出張]"},
      {},
  };
  for (size_t i = 0; i < fills.size(); ++i) {
    SCOPED_TRACE(i);
    std::vector<AnsiString> lines;
    for (const char* s : fills[i]) lines.push_back(Utf8ToSjis(s));
    t.Fill(lines, true);
    EXPECT_EQ(t.Lines(t.batch), t.Lines(t.one));
    EXPECT_EQ(t.batch->HorizontalExtent(), t.one->HorizontalExtent());
  }
  EXPECT_EQ(t.batch->HorizontalExtent(), 5);
}

TEST(ProListBoxBatch, KeptWidthsGiveWayToANewFont) {
  TwinBoxes t;
  std::vector<AnsiString> lines = {"ab"_sj, "2001年04月11日[山田年休]"_sj, "abcdef"_sj};
  t.Fill(lines, true);
  int before = t.batch->HorizontalExtent();
  // The box's font, and the measuring canvas's font set on its own.
  t.one->Font()->SetSize(t.one->Font()->Size() * 2);
  t.batch->Font()->SetSize(t.batch->Font()->Size() * 2);
  t.Fill(lines, true);
  EXPECT_GT(t.batch->HorizontalExtent(), before);
  EXPECT_EQ(t.batch->HorizontalExtent(), t.one->HorizontalExtent());
  t.batch->Canvas()->Font()->SetSize(t.batch->Font()->Size() * 2);
  t.batch->RecalcMaxWidth();
  TCanvas c;
  c.SetFont(t.batch->Canvas()->Font());
  EXPECT_EQ(t.batch->HorizontalExtent(), 5 + c.TextWidth("2001年04月11日[山田年休]I"_sj));
}

// A long list is measured while the event loop is idle: once it is done the extent is that of
// the widest item, as measuring every item at once gives, whichever way the items came; a
// widest item's going then leaves the next widest without measuring again.
TEST_F(ProListBoxFixture, ALongListMeasuredWhileIdleEndsAtTheWidestItem) {
  const int count = TProCustomListBox::kMeasuredAtOnce + 500;
  std::vector<AnsiString> lines;
  for (int i = 0; i < count; ++i) lines.push_back(i == 1700 ? FWide : i % 3 ? FNarrow : FMiddle);
  const unsigned wide = kFixed + Width(FWide), middle = kFixed + Width(FMiddle);

  TStrings* items = FBox->Items();
  InBatch(*items, [&] {
    for (const AnsiString& s : lines) items->Add(s);
  });
  ASSERT_TRUE(korinta::test::SpinUntil([&] { return !FBox->MeasuringPending(); }));
  EXPECT_EQ(FBox->HorizontalExtent(), static_cast<int>(wide));
  items->Delete(items->IndexOf(FWide));
  EXPECT_EQ(FBox->HorizontalExtent(), static_cast<int>(middle));

  items->Clear();
  FBox->AppendLines(lines);
  EXPECT_EQ(items->Count(), count);
  ASSERT_TRUE(korinta::test::SpinUntil([&] { return !FBox->MeasuringPending(); }));
  EXPECT_EQ(FBox->HorizontalExtent(), static_cast<int>(wide));
  // An item added or deleted while the measuring waits is counted once.
  FBox->RecalcMaxWidth();
  EXPECT_TRUE(FBox->MeasuringPending());
  items->Insert(0, FWide);
  items->Delete(items->Count() - 1);
  ASSERT_TRUE(korinta::test::SpinUntil([&] { return !FBox->MeasuringPending(); }));
  EXPECT_EQ(FBox->HorizontalExtent(), static_cast<int>(wide));
  items->Delete(0);
  EXPECT_EQ(FBox->HorizontalExtent(), static_cast<int>(wide));  // the other wide item stays
  items->Delete(items->IndexOf(FWide));
  EXPECT_EQ(FBox->HorizontalExtent(), static_cast<int>(middle));
}

// While a long list is measured, an item added wider than every width measured so far sets the
// extent at once, wherever it goes (among the items measured or after them); the extent grows
// with the measuring and does not shrink, and each item is counted once, as the extent after the
// widest one's going shows.
TEST_F(ProListBoxFixture, AnItemAddedWhileALongListIsMeasuredSetsTheExtentAtOnce) {
  const unsigned wide = kFixed + Width(FWide), middle = kFixed + Width(FMiddle), narrow = kFixed + Width(FNarrow);
  FBox->AppendLines(std::vector<AnsiString>(50 * TProCustomListBox::kMeasuredAtOnce, FNarrow));
  ASSERT_TRUE(FBox->MeasuringPending());
  TStrings* items = FBox->Items();
  items->Add(FMiddle);  // after the items measured
  EXPECT_EQ(FBox->HorizontalExtent(), static_cast<int>(middle));
  korinta::test::ProcessEvents();
  ASSERT_TRUE(FBox->MeasuringPending());
  EXPECT_EQ(FBox->HorizontalExtent(), static_cast<int>(middle));
  items->Insert(0, FWide);  // among them
  EXPECT_EQ(FBox->HorizontalExtent(), static_cast<int>(wide));
  items->Add(FNarrow);
  EXPECT_EQ(FBox->HorizontalExtent(), static_cast<int>(wide));
  EXPECT_EQ(FBox->sent.back(), wide);
  ASSERT_TRUE(korinta::test::SpinUntil([&] { return !FBox->MeasuringPending(); }));
  EXPECT_EQ(FBox->HorizontalExtent(), static_cast<int>(wide));
  items->Delete(0);
  EXPECT_EQ(FBox->HorizontalExtent(), static_cast<int>(middle));
  items->Delete(items->IndexOf(FMiddle));
  EXPECT_EQ(FBox->HorizontalExtent(), static_cast<int>(narrow));
}

#include <gtest/gtest.h>

#include <QListView>
#include <QScrollBar>

#include <string>
#include <vector>

#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Sjis.h"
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
  int clicks = 0;
  f.box->OnClick = [&](TObject*) { ++clicks; };
  f.box->SetItemIndex(3);
  EXPECT_EQ(f.box->ItemIndex(), 3);
  EXPECT_EQ(clicks, 0);  // the program's choice fires nothing
  f.form.Show();
  f.box->SetFocus();
  PressKey(f.box, Qt::Key_Down);
  EXPECT_EQ(f.box->ItemIndex(), 4);
  EXPECT_EQ(clicks, 1);  // the user's choice fires OnClick
  Click(f.box, 10, 2);
  EXPECT_EQ(f.box->ItemIndex(), f.box->TopIndex());
  EXPECT_EQ(clicks, 2);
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

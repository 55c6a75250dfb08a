/*
 * Checks the forms layer's layout, painting and messaging end to end. Aligned controls are placed
 * by their Align and their order, and windowless children paint after their parent. A window
 * region passes to the window that receives it, and size, erase and user messages reach a
 * control's WndProc or an AllocateHWnd callback. Each test builds a TForm that owns its controls.
 * Several tests call Show first, so the Qt widgets behind Handle() exist before their geometry,
 * mask or painted pixels are read.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

#include "platform/forms/Forms.h"
#include "platform/graphics/Regions.h"
#include "tests/support/FormsTestUtil.h"

using namespace korinta::test;

namespace {
// Makes a control owned by Owner inside Parent, setting its size before its alignment; an aligned
// control keeps the dimension across its edge, as the top-aligned title keeps its 23 rows.
TCustomControl* Box(TWinControl* Parent, TAlign Align, int W, int H, TComponent* Owner) {
  auto* c = new TCustomControl(Owner);
  c->SetParent(Parent);
  c->SetBounds(0, 0, W, H);
  c->SetAlign(Align);
  return c;
}

// Formats position and size as "left,top widthxheight" so a whole placement compares as one
// string.
std::string Where(const TControl* c) {
  return std::to_string(c->Left()) + "," + std::to_string(c->Top()) + " " + std::to_string(c->Width()) + "x" +
         std::to_string(c->Height());
}
}  // namespace

TEST(FormsAlign, NestedPanelsTakeTopBottomLeftRightThenClient) {
  TForm form(nullptr);
  form.SetClientWidth(640);
  form.SetClientHeight(423);
  TCustomControl* outer = Box(&form, alClient, 10, 10, &form);
  TCustomControl* title = Box(outer, alTop, 10, 23, &form);
  TCustomControl* body = Box(outer, alClient, 10, 10, &form);
  TCustomControl* status = Box(body, alBottom, 10, 19, &form);
  TCustomControl* left = Box(body, alLeft, 640 / 3, 10, &form);
  TCustomControl* right = Box(body, alRight, 640 / 6, 10, &form);
  TCustomControl* centre = Box(body, alClient, 10, 10, &form);
  EXPECT_EQ(Where(outer), "0,0 640x423");
  EXPECT_EQ(Where(title), "0,0 640x23");
  EXPECT_EQ(Where(body), "0,23 640x400");
  // The body is 423 - 23 = 400 rows high, so the bottom status bar starts at 400 - 19 = 381 and
  // leaves 381 rows for the side and client controls.
  EXPECT_EQ(Where(status), "0,381 640x19");
  EXPECT_EQ(Where(left), "0,0 213x381");
  // Left takes 640 / 3 = 213 columns and right takes 640 / 6 = 106, placed at 640 - 106 = 534; the
  // client control fills the 534 - 213 = 321 columns between them.
  EXPECT_EQ(Where(right), "534,0 106x381");
  EXPECT_EQ(Where(centre), "213,0 321x381");
  // Hiding an aligned control gives its room to the others; resizing the form lays out again.
  left->SetVisible(false);
  // With left hidden, the client control starts at 0 and runs up to the right control at 534.
  EXPECT_EQ(Where(centre), "0,0 534x381");
  form.SetClientWidth(700);
  // At width 700 the right control moves to 700 - 106 = 594 and keeps its width, while the client
  // control stretches.
  EXPECT_EQ(Where(right), "594,0 106x381");
  EXPECT_EQ(Where(centre), "0,0 594x381");
  // The same once the windows exist.
  form.Show();
  left->SetVisible(true);
  // Showing left again puts the client control at 213 with 594 - 213 = 381 columns, and the widget
  // geometry agrees once handles exist.
  EXPECT_EQ(Where(centre), "213,0 381x381");
  EXPECT_EQ(centre->Handle()->geometry(), QRect(213, 0, 381, 381));
}

TEST(FormsAlign, TwoBottomControlsKeepTheirOrderByPosition) {
  TForm form(nullptr);
  form.SetClientWidth(200);
  form.SetClientHeight(200);
  TCustomControl* lower = Box(&form, alNone, 200, 19, &form);
  lower->SetTop(180);
  TCustomControl* upper = Box(&form, alNone, 200, 50, &form);
  upper->SetTop(100);
  // Upper sits above lower when both turn bottom-aligned, so lower (top 180) stays at the edge at
  // 200 - 19 = 181 and upper stacks on it at 181 - 50 = 131.
  lower->SetAlign(alBottom);
  upper->SetAlign(alBottom);
  EXPECT_EQ(Where(lower), "0,181 200x19");
  EXPECT_EQ(Where(upper), "0,131 200x50");
}

// ---------------------------------------------------------------------------------------------

namespace {
// Lets the Paint overrides record the order they run in; the test points it at a local vector only
// while the form is shown and grabbed.
std::vector<std::string>* g_paints = nullptr;

class Painted : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;

 protected:
  void Paint() override {
    g_paints->push_back("parent");
    Canvas()->Brush()->SetColor(clBlue);
    Canvas()->FillRect(ClientRect());
  }
};

class Mark : public TGraphicControl {
 public:
  // Keeps a colour and a label for the log; the label pointer is stored rather than copied, so it
  // must outlive the control, as the string literals here do.
  Mark(TComponent* AOwner, TColor c, const char* name) : TGraphicControl(AOwner), FColor(c), FName(name) {}

 protected:
  void Paint() override {
    g_paints->push_back(FName);
    Canvas()->Brush()->SetColor(FColor);
    Canvas()->FillRect(Rect(0, 0, 100, 100));  // clipped to the control
  }

 private:
  TColor FColor;
  const char* FName;
};
}  // namespace

TEST(FormsPaint, WindowlessChildrenPaintAfterTheParentInZOrderClippedToTheirBounds) {
  std::vector<std::string> paints;
  g_paints = &paints;
  TForm form(nullptr);
  auto* p = new Painted(&form);
  p->SetParent(&form);
  p->SetBounds(0, 0, 40, 40);
  auto* a = new Mark(&form, clRed, "a");
  a->SetParent(p);
  a->SetBounds(5, 5, 10, 10);
  auto* b = new Mark(&form, clLime, "b");
  b->SetParent(p);
  b->SetBounds(10, 10, 10, 10);
  form.Show();
  QImage img = p->Handle()->grab().toImage();
  g_paints = nullptr;
  ASSERT_GE(paints.size(), 3u);
  // Earlier paints may already have run, so only the last three entries are compared.
  EXPECT_EQ(std::vector<std::string>(paints.end() - 3, paints.end()), (std::vector<std::string>{"parent", "a", "b"}));
  EXPECT_EQ(img.pixelColor(2, 2), QColor(0, 0, 255));
  // Within the 40x40 parent, a covers 5..15 and b covers 10..20, so (6,6) lies only in a.
  EXPECT_EQ(img.pixelColor(6, 6), QColor(255, 0, 0));
  EXPECT_EQ(img.pixelColor(12, 12), QColor(0, 255, 0));  // b lies over a
  EXPECT_EQ(img.pixelColor(30, 30), QColor(0, 0, 255));  // nothing spilled out of b
}

TEST(FormsWindowRegion, TheWindowOwnsTheRegionAndFreesIt) {
  size_t before = LiveGdiObjectCount();
  {
    TForm form(nullptr);
    auto* p = new TCustomControl(&form);
    p->SetParent(&form);
    p->SetBounds(0, 0, 50, 20);
    form.Show();
    // SetWindowRgn returns 1 on success, and from then on the region counts as one live GDI object
    // held by the window.
    ASSERT_EQ(SetWindowRgn(p->Handle(), CreateRectRgn(0, 0, 10, 10), TRUE), 1);
    EXPECT_EQ(p->Handle()->mask(), QRegion(0, 0, 10, 10));
    EXPECT_EQ(LiveGdiObjectCount(), before + 1);
    SetWindowRgn(p->Handle(), CreateRectRgn(0, 0, 5, 5), FALSE);  // the first is deleted
    EXPECT_EQ(LiveGdiObjectCount(), before + 1);
    SetWindowRgn(p->Handle(), nullptr, TRUE);  // rectangular again
    EXPECT_TRUE(p->Handle()->mask().isEmpty());
    EXPECT_EQ(LiveGdiObjectCount(), before);
    // This region is still set when the scope ends and must be freed when the form and its window
    // are destroyed.
    SetWindowRgn(p->Handle(), CreateRectRgn(0, 0, 5, 5), FALSE);
  }
  EXPECT_EQ(LiveGdiObjectCount(), before);  // gone with the window
  // A null window is refused with 0.
  EXPECT_EQ(SetWindowRgn(nullptr, nullptr, FALSE), 0);
}

TEST(FormsMessages, SizeAndEraseGoThroughWndProcAndHandlesComeWithTheForm) {
  struct Watcher : TCustomControl {
    using TCustomControl::TCustomControl;
    std::vector<std::string> seen;
    void WndProc(TMessage& M) override {
      // WM_SIZE carries the new width in the low word of LParam and the height in the high word.
      if (M.Msg == WM_SIZE) seen.push_back("size " + std::to_string(LOWORD(M.LParam)) + "x" + std::to_string(HIWORD(M.LParam)));
      if (M.Msg == WM_ERASEBKGND) {
        seen.push_back("erase");
        M.Result = 1;
        return;  // answered without erasing
      }
      TCustomControl::WndProc(M);
    }
  };
  TForm form(nullptr);
  auto* w = new Watcher(&form);
  w->SetParent(&form);
  w->SetBounds(0, 0, 30, 20);
  // Before Show no handle exists, so no size message has been delivered.
  EXPECT_FALSE(w->HandleAllocated());
  EXPECT_TRUE(w->seen.empty());
  form.Show();
  EXPECT_TRUE(w->HandleAllocated());
  ASSERT_FALSE(w->seen.empty());
  EXPECT_EQ(w->seen.front(), "size 30x20");
  w->SetWidth(44);
  EXPECT_EQ(w->seen.back(), "size 44x20");
  // Grabbing makes the widget paint, and the erase message must be the last one the watcher
  // records.
  w->Handle()->grab();
  EXPECT_EQ(w->seen.back(), "erase");
}

TEST(FormsMessages, HiddenWindowsGetSentMessages) {
  std::vector<std::string> got;
  // The callback records each message's offset from WM_USER and its LParam, then answers 7, which
  // SendMessage returns.
  HWND w = AllocateHWnd([&](TMessage& M) {
    got.push_back(std::to_string(M.Msg - WM_USER) + ":" + std::to_string(M.LParam));
    M.Result = 7;
  });
  // 0x202 is logged in decimal, as 514.
  EXPECT_EQ(SendMessage(w, WM_USER, 1, 0x202), 7);
  EXPECT_EQ(SendMessage(w, WM_USER + 1, 1, 5), 7);
  EXPECT_EQ(got, (std::vector<std::string>{"0:514", "1:5"}));
  DeallocateHWnd(w);
  // After DeallocateHWnd, processing pending events must deliver nothing more to the callback.
  ProcessEvents();
  EXPECT_EQ(got.size(), 2u);
}

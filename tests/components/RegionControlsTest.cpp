// The shaped bitmap TRgn and the shaped button TRgnBtn on a shown form.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <string>

#include "components/Region.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Streaming.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"
#include "tests/components/ShapeTestSupport.h"
#include "tests/support/FormsTestUtil.h"

using namespace shapes_test;
using namespace korinta::test;

namespace {
// A lime form with a windowed panel along its top; both are shown.
struct Stage {
  // The lime colour is what every screenshot reads where nothing else paints, so a key pixel that
  // lets the parent show through reads as clLime.
  TForm form{nullptr};
  TCustomControl* panel;
  // The panel sits at (0, 0), so panel coordinates and form coordinates agree, and a point on a
  // control placed on the panel is read from the shot at the same numbers. The panel is a windowed
  // control, which gives the region tests a Handle whose mask they can inspect.
  Stage() {
    form.SetBounds(0, 0, 720, 120);
    form.SetColor(clLime);
    panel = new TCustomControl(&form);
    panel->SetParent(&form);
    panel->SetBounds(0, 0, 700, 60);
    form.Show();
    ProcessEvents();
  }
  // Pending events are processed first so that repaints queued by the last change reach the grab;
  // otherwise the image can show the state before that change.
  QImage Shot() {
    ProcessEvents();
    return form.Handle()->grab().toImage();
  }
};

// Expected shapes are built as QRegions so that they compare directly with RegionOfHandle results
// and with widget masks.
QRegion Rects(std::initializer_list<TRect> List) { return ToQRegion(std::vector<TRect>(List)); }
}  // namespace

// ---------------------------------------------------------------------------------------------
// TRgn

TEST(ShapeRgn, ConstructedEmptyAt105) {
  TRgn rgn(nullptr);
  EXPECT_EQ(rgn.Width(), 105);
  EXPECT_EQ(rgn.Height(), 105);
  EXPECT_TRUE(rgn.RgnBitmap()->Empty());
  EXPECT_TRUE(rgn.RgnData().empty());
  EXPECT_EQ(rgn.Rgn(), nullptr);
  // The erase-background message goes straight to WndProc, and the control must answer 1 to it.
  TMessage m;
  m.Msg = WM_ERASEBKGND;
  rgn.WndProc(m);
  EXPECT_EQ(m.Result, 1);
}

TEST(ShapeRgn, AutoSizeKeepsThePictureSize) {
  TRgn rgn(nullptr);
  auto title = TitlePicture();
  rgn.SetRgnBitmap(title.get());
  EXPECT_EQ(rgn.Width(), 105) << "at run time assigning the picture does not resize";
  // Before this line the width stays 105. With AutoSize on, the bounds take the picture's 640 x
  // 23, and later SetBounds or SetWidth calls keep the position but not a different size.
  rgn.SetAutoSize(true);
  EXPECT_EQ(rgn.BoundsRect(), Rect(0, 0, 640, 23));
  rgn.SetBounds(3, 4, 100, 200);
  EXPECT_EQ(rgn.BoundsRect(), Bounds(3, 4, 640, 23));
  rgn.SetWidth(7);
  EXPECT_EQ(rgn.Width(), 640);
}

TEST(ShapeRgn, MakeRgnScalesTheStoredShapeAndPlacesItOverTheControl) {
  TRgn rgn(nullptr);
  auto title = TitlePicture();
  rgn.SetRgnBitmap(title.get());
  // A copy of the region data made when the picture was assigned, used to show that later in-place
  // loads leave it alone.
  const TRgnDataBlock stored = rgn.RgnData();
  rgn.SetBounds(10, 5, 640, 23);
  rgn.MakeRgn();
  // The title picture's bands are (0,0,640,22) and (1,22,640,23). Shifted by the control's (10, 5)
  // and at scale 1 (640 / 640), they give these rectangles.
  EXPECT_EQ(RegionOfHandle(rgn.Rgn()), Rects({Rect(10, 5, 650, 27), Rect(11, 27, 650, 28)}));

  // A picture of half the width loaded in place keeps the stored shape, stretched to twice
  // its width.
  auto half = TitlePicture(320, 23);
  rgn.RgnBitmap()->Assign(half.get());
  EXPECT_EQ(rgn.RgnData(), stored);
  rgn.MakeRgn();
  // The control is 640 wide and the picture 320, so x is scaled by 2 and y by 1: 640 becomes 1280
  // + 10 = 1290, and the second band's left 1 becomes 2 + 10 = 12.
  EXPECT_EQ(RegionOfHandle(rgn.Rgn()), Rects({Rect(10, 5, 1290, 27), Rect(12, 27, 1290, 28)}));

  // With AutoSize the scale is 1 whatever the sizes.
  rgn.SetAutoSize(true);
  rgn.MakeRgn();
  EXPECT_EQ(RegionOfHandle(rgn.Rgn()), Rects({Rect(10, 5, 650, 27), Rect(11, 27, 650, 28)}));
}

TEST(ShapeRgn, ApplyRgnHandsTheRegionToTheParentOnce) {
  Stage s;
  auto* rgn = new TRgn(&s.form);
  rgn->SetParent(s.panel);
  auto title = TitlePicture();
  rgn->SetRgnBitmap(title.get());
  rgn->SetBounds(10, 5, 640, 23);
  rgn->SetTransparent(true);
  rgn->MakeRgn();
  rgn->ApplyRgn();
  // The mask is set on the parent panel, in the panel's coordinates, not on the TRgn itself.
  EXPECT_EQ(s.panel->Handle()->mask(), Rects({Rect(10, 5, 650, 27), Rect(11, 27, 650, 28)}));
  EXPECT_EQ(rgn->Rgn(), nullptr) << "the window owns the region now";
  EXPECT_FALSE(rgn->Transparent());
  EXPECT_EQ(s.form.BorderStyle(), bsSizeable) << "only a form parent loses its border";

  // Without a MakeRgn in between, the parent becomes rectangular again.
  rgn->ApplyRgn();
  // A second ApplyRgn with no region held clears the mask, so the order MakeRgn then ApplyRgn must
  // be repeated for each reshaping.
  EXPECT_TRUE(s.panel->Handle()->mask().isEmpty());

  rgn->MakeRgn();
  rgn->ApplyRgn();
  EXPECT_FALSE(s.panel->Handle()->mask().isEmpty());
}

TEST(ShapeRgn, ApplyRgnOnAFormRemovesItsBorder) {
  Stage s;
  auto* rgn = new TRgn(&s.form);
  rgn->SetParent(&s.form);
  auto title = TitlePicture(40, 8);
  rgn->SetRgnBitmap(title.get());
  rgn->SetBounds(2, 3, 40, 8);
  rgn->MakeRgn();
  rgn->ApplyRgn();
  // The 40 x 8 title picture gives bands (0,0,40,7) and (1,7,40,8). Offset by (2, 3), these become
  // the form's mask.
  EXPECT_EQ(s.form.BorderStyle(), bsNone);
  EXPECT_EQ(s.form.Handle()->mask(), Rects({Rect(2, 3, 42, 10), Rect(3, 10, 42, 11)}));
}

TEST(ShapeRgn, FailuresAndWhatTheyLeave) {
  // The count of live GDI objects is taken before the block. When the block ends the control is
  // destroyed, so a region handle still alive afterwards shows up as a changed count.
  const std::size_t handles = LiveGdiObjectCount();
  {
    TRgn rgn(nullptr);
    rgn.SetName("Rgn1");
    EXPECT_EQ(MessageOf([&] { rgn.ApplyRgn(); }), "Parentが設定されていません");
    // The message names the control, which is why the control is given a name first.
    EXPECT_EQ(MessageOf([&] { rgn.MakeRgn(); }), "Rgn1 のﾘｰｼﾞｮﾝ情報がありません");

    auto title = TitlePicture(40, 8);
    rgn.SetRgnBitmap(title.get());
    rgn.MakeRgn();
    HRGN held = rgn.Rgn();
    ASSERT_NE(held, nullptr);
    // An empty picture: the held region stays.
    rgn.RgnBitmap()->Clear();
    EXPECT_EQ(MessageOf([&] { rgn.MakeRgn(); }), "Rgn1:RgnBitmap のﾋﾞｯﾄﾏｯﾌﾟが正しくありません");
    EXPECT_EQ(rgn.Rgn(), held);
    // Data that makes no region: none is held afterwards.
    rgn.RgnBitmap()->Assign(title.get());
    // These bytes replace the stored data without touching the picture, so MakeRgn works from them
    // alone.
    rgn.ReadRgnData(AnsiString("\x20\x00\x00\x00", 4));
    EXPECT_EQ(MessageOf([&] { rgn.MakeRgn(); }), "ｳｨﾝﾄﾞｳﾘｰｼﾞｮﾝが作成できません");
    EXPECT_EQ(rgn.Rgn(), nullptr);

    // A failed assignment leaves neither picture nor region data.
    rgn.SetRgnBitmap(title.get());
    rgn.MakeRgn();
    TBitmap empty;
    EXPECT_EQ(MessageOf([&] { rgn.SetRgnBitmap(&empty); }), "ﾋﾞｯﾄﾏｯﾌﾟが正しくｾｯﾄされていません");
    EXPECT_TRUE(rgn.RgnBitmap()->Empty());
    EXPECT_TRUE(rgn.RgnData().empty());
    EXPECT_EQ(rgn.Rgn(), nullptr);
    // A picture 210 wide whose top row alternates blue and white gives 105 runs in one row. That
    // is above the 102 runs which RegionDataTest shows always fail, so the conversion is refused.
    auto ragged = Picture(210, 2, [](int x, int y) { return y == 0 && x % 2 == 0 ? clBlue : clWhite; });
    rgn.SetRgnBitmap(title.get());
    EXPECT_EQ(MessageOf([&] { rgn.SetRgnBitmap(ragged.get()); }), "ﾋﾞｯﾄﾏｯﾌﾟの形状が不適です");
    EXPECT_TRUE(rgn.RgnBitmap()->Empty());
    EXPECT_TRUE(rgn.RgnData().empty());
    // The test ends holding a region so that destroying the control has a handle to release, which
    // the count check below covers.
    rgn.SetRgnBitmap(title.get());
    rgn.MakeRgn();
  }
  EXPECT_EQ(LiveGdiObjectCount(), handles) << "the region is deleted with the control";
}

// A 20 x 10 picture: red (the key) on its left quarter, blue elsewhere, drawn stretched to
// 40 x 20 at (20, 10) on the lime panel.
TEST(ShapeRgn, TransparentDrawingShowsTheParentThroughKeyPixels) {
  Stage s;
  auto* rgn = new TRgn(&s.form);
  rgn->SetParent(s.panel);
  rgn->SetBounds(20, 10, 40, 20);
  // The bottom-left pixel is red, so red is the key here.
  auto picture = Picture(20, 10, [](int x, int) { return x < 5 ? clRed : clBlue; });

  rgn->SetRgnBitmap(picture.get());
  QImage shot = s.Shot();
  // The picture is stretched by 2, so shot pixel (22,12) is picture pixel (1,1), which is red, and
  // (50,25) is (15,7), which is blue.
  EXPECT_EQ(At(shot, 22, 12), clRed) << "opaque: the key colour is drawn";
  EXPECT_EQ(At(shot, 50, 25), clBlue);

  rgn->SetTransparent(true);
  rgn->SetRgnBitmap(picture.get());  // the mask is made with Transparent set
  shot = s.Shot();
  EXPECT_EQ(At(shot, 22, 12), clLime) << "transparent: the parent shows";
  // (29,29) maps to picture (4,9), still inside the red quarter, and (30,12) maps to column 5, the
  // first blue one.
  EXPECT_EQ(At(shot, 29, 29), clLime);
  EXPECT_EQ(At(shot, 30, 12), clBlue);
  EXPECT_EQ(At(shot, 59, 29), clBlue);
  EXPECT_EQ(At(shot, 60, 12), clLime) << "outside the control";

  // After ApplyRgn the control paints opaquely and only the parent's window region hides
  // what lies outside the shape.
  rgn->MakeRgn();
  rgn->ApplyRgn();
  EXPECT_FALSE(s.panel->Handle()->mask().contains(QPoint(22, 12)));
  EXPECT_TRUE(s.panel->Handle()->mask().contains(QPoint(50, 25)));
  shot = s.Shot();
  EXPECT_EQ(At(shot, 50, 25), clBlue);
  rgn->ApplyRgn();  // no region held: the panel is rectangular again
  shot = s.Shot();
  // ApplyRgn has cleared Transparent, so with the mask gone the key colour is drawn again.
  EXPECT_EQ(At(shot, 22, 12), clRed);
  EXPECT_EQ(At(shot, 50, 25), clBlue);
}

TEST(ShapeRgn, DesignTimeAssignmentSizesTheControlAndDrawsTransparently) {
  Stage s;
  auto* rgn = new TRgn(&s.form);
  rgn->SetParent(s.panel);
  // In designing mode, assigning the picture sizes the control to 20 x 10 and draws key pixels
  // transparently even though Transparent was never set.
  rgn->SetDesigning(true);
  auto picture = Picture(20, 10, [](int x, int) { return x < 5 ? clRed : clBlue; });
  rgn->SetRgnBitmap(picture.get());
  EXPECT_EQ(rgn->BoundsRect(), Rect(0, 0, 20, 10));
  const QImage shot = s.Shot();
  EXPECT_EQ(At(shot, 2, 2), clLime);
  EXPECT_EQ(At(shot, 10, 2), clBlue);
}

// ---------------------------------------------------------------------------------------------
// TRgnBtn

namespace {
// A 25 x 25 round face of the given colour on white (the key).
std::unique_ptr<TBitmap> Face(TColor Body) {
  // A disc of radius 12 centred at (12, 12). The corner pixels lie outside it, for example (0,24)
  // gives 144 + 144 = 288 > 144, so the bottom-left pixel is white and white is the key.
  return Picture(25, 25, [Body](int x, int y) { return (x - 12) * (x - 12) + (y - 12) * (y - 12) <= 144 ? Body : clWhite; });
}

struct ButtonStage : Stage {
  TRgnBtn* btn;
  int clicks = 0;
  int dblclicks = 0;
  int downs = 0;
  bool pressedAtClick = false;
  // Glyph 1 is the normal face, 2 the pressed face and 3 the disabled face. MakeRgn is needed
  // because, without a region, a press never shows the pressed face.
  explicit ButtonStage(bool PressedFace = true, bool DisabledFace = true) {
    btn = new TRgnBtn(&form);
    btn->SetName("RgnBtn1");
    btn->SetParent(panel);
    btn->SetBounds(10, 10, 25, 25);
    btn->SetGlyph(1, Face(clBlue).get());
    if (PressedFace) btn->SetGlyph(2, Face(clRed).get());
    if (DisabledFace) btn->SetGlyph(3, Face(clGray).get());
    btn->MakeRgn();
    btn->OnClick = [this](TObject*) {
      ++clicks;
      // Records whether the pressed face was still up when OnClick ran.
      pressedAtClick = btn->Pressed();
    };
    btn->OnDblClick = [this](TObject*) { ++dblclicks; };
    btn->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
  }
  // Shot point (22,22) is the button's (12,12), the centre of the face.
  TColor Centre() { return At(Shot(), 22, 22); }
};
}  // namespace

TEST(ShapeRgnBtn, ConstructedAt25WithClicksButNoDoubleClicks) {
  TRgnBtn btn(nullptr);
  EXPECT_EQ(btn.Width(), 25);
  EXPECT_EQ(btn.Height(), 25);
  // csDoubleClicks is absent from the style, which is why a double-click later arrives as two
  // clicks and never as OnDblClick.
  EXPECT_EQ(btn.ControlStyle(), (TControlStyle{csCaptureMouse, csClickEvents}));
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(btn.GetGlyph(i)->Empty());
  EXPECT_EQ(btn.GetGlyph(0), nullptr);
  EXPECT_EQ(btn.GetGlyph(4), nullptr);
}

TEST(ShapeRgnBtn, PressedFaceOnlyForPressesInsideTheShape) {
  struct Case {
    const char* what;
    Qt::MouseButton button;
    int x, y;
    TColor whilePressed;
    int clicks;
  };
  // The corner (1,1) is outside the disc (121 + 121 > 144), so it gets no pressed face but still
  // clicks. Right and middle presses show the pressed face but never click.
  const Case cases[] = {
      {"left inside", Qt::LeftButton, 12, 12, clRed, 1},
      {"left in a corner outside the shape", Qt::LeftButton, 1, 1, clBlue, 1},
      {"right inside", Qt::RightButton, 12, 12, clRed, 0},
      {"middle inside", Qt::MiddleButton, 12, 12, clRed, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ButtonStage s;
    EXPECT_EQ(s.Centre(), clBlue);
    // Shot (10,10) is the button's (0,0), a white key pixel, so the lime form shows there.
    EXPECT_EQ(At(s.Shot(), 10, 10), clLime) << "the key colour of the face is transparent";
    MouseDown(s.btn, c.x, c.y, c.button);
    EXPECT_EQ(s.downs, 1);
    EXPECT_EQ(s.Centre(), c.whilePressed);
    MouseUp(s.btn, c.x, c.y, c.button);
    EXPECT_EQ(s.Centre(), clBlue);
    EXPECT_FALSE(s.btn->Pressed());
    EXPECT_EQ(s.clicks, c.clicks);
    if (c.clicks && c.whilePressed == clRed) {
      EXPECT_TRUE(s.pressedAtClick) << "the click runs on the pressed face";
    }
  }
}

TEST(ShapeRgnBtn, DoubleClickGivesTwoClicks) {
  ButtonStage s;
  DblClick(s.btn, 12, 12);
  EXPECT_EQ(s.clicks, 2);
  EXPECT_EQ(s.dblclicks, 0);
  EXPECT_FALSE(s.btn->Pressed());
}

TEST(ShapeRgnBtn, PressedWithoutPressedFaceShowsTheParent) {
  // With no pressed face (glyph 2 empty), the shape's inside is transparent while the button is
  // pressed.
  ButtonStage s(false);
  MouseDown(s.btn, 12, 12);
  EXPECT_EQ(s.Centre(), clLime);
  MouseUp(s.btn, 12, 12);
  EXPECT_EQ(s.Centre(), clBlue);
}

TEST(ShapeRgnBtn, DisabledFaces) {
  {
    ButtonStage s;
    s.btn->SetEnabled(false);
    EXPECT_EQ(s.Centre(), clGray);
    MouseDown(s.btn, 12, 12);
    // A disabled button gets no OnMouseDown, no click and no pressed face.
    EXPECT_EQ(s.downs, 0) << "a disabled button gets no mouse input";
    EXPECT_EQ(s.Centre(), clGray);
    MouseUp(s.btn, 12, 12);
    EXPECT_EQ(s.clicks, 0);
  }
  {
    ButtonStage s(true, false);
    s.btn->SetEnabled(false);
    EXPECT_EQ(s.Centre(), clBlue) << "without a disabled face the normal one shows";
  }
}

TEST(ShapeRgnBtn, RegionLiesInTheButtonsOwnCoordinates) {
  ButtonStage s;
  // The region is in the button's own coordinates, so moving the button and remaking the region
  // gives the same shape.
  const QRegion before = RegionOfHandle(s.btn->Rgn());
  EXPECT_TRUE(before.contains(QPoint(12, 12)));
  EXPECT_FALSE(before.contains(QPoint(1, 1)));
  s.btn->SetBounds(200, 30, 25, 25);
  s.btn->MakeRgn();
  EXPECT_EQ(RegionOfHandle(s.btn->Rgn()), before);
}

// A 61 x 20 push button whose normal face is replaced in place by a 122 x 20 picture.
TEST(ShapeRgnBtn, WiderFaceLoadedInPlaceHalvesTheShapeAndIsSqueezed) {
  ButtonStage s;
  // Only the four corner pixels are white, so the bottom-left key is white. The remaining pixels
  // split into a Left half and a Right half at W / 2.
  auto corners = [](int W, int H, TColor Left, TColor Right) {
    return Picture(W, H, [=](int x, int y) {
      const bool corner = (x == 0 || x == W - 1) && (y == 0 || y == H - 1);
      return corner ? clWhite : x < W / 2 ? Left : Right;
    });
  };
  s.btn->SetBounds(10, 10, 61, 20);
  // The 61 x 20 face gives rows 0 and 19 spanning 1..60 and rows 1..18 spanning 0..61, and these
  // spans are stored.
  s.btn->SetGlyph(1, corners(61, 20, clBlue, clBlue).get());
  const TRgnDataBlock stored = s.btn->RgnData();
  s.btn->GetGlyph(1)->Assign(corners(122, 20, clGreen, clNavy).get());
  EXPECT_EQ(s.btn->RgnData(), stored);
  s.btn->MakeRgn();
  // The button is 61 wide and the stored shape was 61 wide, but the new face is 122 wide. The
  // shape is halved, so 60 becomes 30 and 61 becomes 31.
  EXPECT_EQ(RegionOfHandle(s.btn->Rgn()), Rects({Rect(1, 0, 30, 1), Rect(0, 1, 31, 19), Rect(1, 19, 30, 20)}));
  const QImage shot = s.Shot();
  // The 122-wide face is squeezed into 61 pixels, so its green left half covers button x 0..30 and
  // its navy right half covers the rest. The shot adds the button's left of 10.
  EXPECT_EQ(At(shot, 10 + 20, 15), clGreen);
  EXPECT_EQ(At(shot, 10 + 29, 15), clGreen);
  EXPECT_EQ(At(shot, 10 + 31, 15), clNavy);
  EXPECT_EQ(At(shot, 10 + 60, 15), clNavy);
  EXPECT_EQ(At(shot, 10 + 61, 15), clLime) << "drawn at the button's own size";
}

TEST(ShapeRgnBtn, FailuresAndWhatTheyLeave) {
  const std::size_t handles = LiveGdiObjectCount();
  {
    ButtonStage s;
    TRgnBtn fresh(nullptr);
    fresh.SetName("RgnBtn2");
    EXPECT_EQ(MessageOf([&] { fresh.MakeRgn(); }), "RgnBtn2 のﾘｰｼﾞｮﾝ情報がありません");

    HRGN held = s.btn->Rgn();
    ASSERT_NE(held, nullptr);
    auto face = Face(clBlue);
    s.btn->GetGlyph(1)->Clear();
    EXPECT_EQ(MessageOf([&] { s.btn->MakeRgn(); }), "RgnBtn1:Glyph1 のﾋﾞｯﾄﾏｯﾌﾟが正しくありません");
    EXPECT_EQ(s.btn->Rgn(), held);

    s.btn->GetGlyph(1)->Assign(face.get());
    // The held region is released when MakeRgn fails on these bytes, so the press that follows has
    // no region.
    s.btn->ReadRgnData(AnsiString("\x20\x00\x00\x00", 4));
    EXPECT_EQ(MessageOf([&] { s.btn->MakeRgn(); }), "ﾘｰｼﾞｮﾝが作成できません");
    EXPECT_EQ(s.btn->Rgn(), nullptr);
    MouseDown(s.btn, 12, 12);
    EXPECT_EQ(s.Centre(), clBlue) << "without a region no press shows the pressed face";
    MouseUp(s.btn, 12, 12);
    EXPECT_EQ(s.clicks, 1);

    TBitmap empty;
    EXPECT_EQ(MessageOf([&] { s.btn->SetGlyph(1, &empty); }), "ﾋﾞｯﾄﾏｯﾌﾟが正しくｾｯﾄされていません");
    EXPECT_TRUE(s.btn->GetGlyph(1)->Empty());
    EXPECT_TRUE(s.btn->RgnData().empty());
    // A failed SetGlyph on face 1 clears only that face and the shared region data.
    EXPECT_FALSE(s.btn->GetGlyph(2)->Empty()) << "the other faces stay";

    s.btn->SetGlyph(1, face.get());
    s.btn->MakeRgn();
  }
  EXPECT_EQ(LiveGdiObjectCount(), handles) << "the region is deleted with the button";
}

TEST(ShapeRgnBtn, AutoSizeAndDesignTimeAssignmentFollowTheNormalFace) {
  TRgnBtn btn(nullptr);
  // At run time, assigning the normal face leaves the size alone.
  btn.SetGlyph(1, Face(clBlue).get());
  EXPECT_EQ(btn.Width(), 25);
  btn.SetBounds(0, 0, 40, 30);
  // AutoSize takes the normal face's 25 x 25 over the 40 x 30 bounds.
  btn.SetAutoSize(true);
  EXPECT_EQ(btn.BoundsRect(), Rect(0, 0, 25, 25));
  btn.SetAutoSize(false);

  btn.SetDesigning(true);
  btn.SetGlyph(1, TitlePicture(61, 20).get());
  EXPECT_EQ(btn.BoundsRect(), Rect(0, 0, 61, 20));
  btn.SetGlyph(2, TitlePicture(30, 30).get());
  EXPECT_EQ(btn.BoundsRect(), Rect(0, 0, 61, 20)) << "only the normal face sizes the button";
}

// ---------------------------------------------------------------------------------------------
// Loading from descriptions

TEST(ShapeLoading, EmptyRegionDataEndsTheLoading) {
  // Registration lets the streaming code create TRgn and TRgnBtn by class name. An empty RgnData
  // block raises the no-region-data error, which stops the load.
  RegisterRegionClasses();
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"object F: TForm\n  object Rgn1: TRgn\n    RgnData = {}\n  end\nend\n", "Rgn1 のﾘｰｼﾞｮﾝ情報がありません"},
      {"object F: TForm\n  object RgnBtn1: TRgnBtn\n    RgnData = {}\n  end\nend\n",
       "RgnBtn1 のﾘｰｼﾞｮﾝ情報がありません"},
  };
  for (const Case& c : cases) {
    TForm form(nullptr);
    EXPECT_EQ(MessageOf([&] { ReadComponentText(&form, c.text, ""); }), c.message);
  }
}

TEST(ShapeLoading, StoredRegionDataMakesTheRegionsAtLoad) {
  RegisterRegionClasses();
  auto title = TitlePicture(40, 8);
  TRgnDataBlock block;
  // The expected block comes from the same picture that the description loads by file name.
  BitmapToRgnData(title.get(), block);
  std::string hex;
  // Each byte is written as two uppercase hex digits, high nibble first, for example 32 becomes
  // "20", which is how the binary property is written in text.
  for (Byte b : block) {
    static const char* digits = "0123456789ABCDEF";
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  QTemporaryDir dir;
  // The FileName properties are resolved against the base directory passed to ReadComponentText
  // below.
  title->SaveToFile(FromSystemPath(dir.path().toStdString() + "/title.bmp"));
  const std::string text = "object F: TForm\n"
                           "  object Rgn1: TRgn\n"
                           "    Left = 3\n    Top = 4\n    Width = 80\n    Height = 8\n"
                           "    Transparent = True\n"
                           "    RgnBitmap.FileName = 'title.bmp'\n"
                           "    RgnData = {" + hex + "}\n"
                           "  end\n"
                           "  object RgnBtn1: TRgnBtn\n"
                           "    Width = 40\n    Height = 8\n"
                           "    Glyph1.FileName = 'title.bmp'\n"
                           "    RgnData = {" + hex + "}\n"
                           "  end\n"
                           "end\n";
  TForm form(nullptr);
  ReadComponentText(&form, text, FromSystemPath(dir.path().toStdString()));
  auto* rgn = dynamic_cast<TRgn*>(form.FindComponent("Rgn1"));
  auto* btn = dynamic_cast<TRgnBtn*>(form.FindComponent("RgnBtn1"));
  ASSERT_TRUE(rgn && btn);
  EXPECT_EQ(rgn->RgnData(), block);
  // Rgn1 is 80 wide over a 40-wide picture, so x doubles: (1,7,40,8) becomes (2,7,80,8). Both
  // bands are then shifted by (3, 4).
  EXPECT_EQ(RegionOfHandle(rgn->Rgn()), Rects({Rect(3, 4, 83, 11), Rect(5, 11, 83, 12)}));
  // The button's region is at scale 1 and in its own coordinates, so it is the stored bands
  // unshifted.
  EXPECT_EQ(RegionOfHandle(btn->Rgn()), Rects({Rect(0, 0, 40, 7), Rect(1, 7, 40, 8)}));
  // Transparent, which ApplyRgn would clear, is still set after the regions are made.
  EXPECT_TRUE(rgn->Transparent());
}

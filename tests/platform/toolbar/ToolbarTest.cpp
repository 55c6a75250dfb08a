// The dock, its toolbars and their image buttons.
#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QImage>
#include <QTemporaryDir>
#include <QToolTip>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/Register.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Streaming.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"
#include "platform/toolbar/TB97.h"
#include "tests/support/FormsTestUtil.h"

using namespace korinta::test;

namespace {
constexpr TColor kMask = clFuchsia;

// A strip of 16 x 16 images, each a square of its colour inside a frame of the mask colour
// (the strip's bottom-left pixel).
std::unique_ptr<TBitmap> Strip(std::initializer_list<TColor> Colors) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(16 * static_cast<int>(Colors.size()), 16);
  TCanvas* c = b->Canvas();
  c->Brush()->SetColor(kMask);
  c->FillRect(Rect(0, 0, b->Width(), 16));
  int x = 0;
  for (TColor col : Colors) {
    c->Brush()->SetColor(col);
    c->FillRect(Rect(x + 2, 2, x + 14, 14));
    x += 16;
  }
  return b;
}

TToolbarButton97* AddButton(TToolbar97* Bar, TImageList* Images, int Index) {
  auto* b = new TToolbarButton97(Bar->Owner());
  b->SetParent(Bar);
  b->SetImages(Images);
  b->SetImageIndex(Index);
  return b;
}

// A form with a client-aligned panel under a dock of two bars (five and four buttons).
struct DockStage {
  TForm form{nullptr};
  TImageList* images;
  TDock97* dock;
  TToolbar97* bar1;
  TToolbar97* bar2;
  TPanel* body;
  std::vector<TToolbarButton97*> buttons;
  DockStage() {
    RegisterToolbarClasses();
    form.SetBounds(0, 0, 320, 120);
    images = new TImageList(&form);
    auto strip = Strip({clRed, clBlue, clLime});
    images->AddMasked(strip.get(), kMask);
    body = new TPanel(&form);
    body->SetParent(&form);
    body->SetAlign(alClient);
    dock = new TDock97(&form);
    dock->SetParent(&form);
    dock->SetBoundLines({blTop, blBottom});
    bar1 = new TToolbar97(&form);
    bar1->SetParent(dock);
    bar2 = new TToolbar97(&form);
    bar2->SetParent(dock);
    bar2->SetDockPos(125);
    for (int i = 0; i < 5; ++i) buttons.push_back(AddButton(bar1, images, i % 3));
    for (int i = 0; i < 4; ++i) buttons.push_back(AddButton(bar2, images, i % 3));
  }
  QImage Shot() {
    ProcessEvents();
    return form.Handle()->grab().toImage();
  }
};

QColor Q(TColor C) { return ColorToQColor(C); }

// The point of a control's top-left corner on the form's client area.
TPoint OnForm(TControl* C) {
  TPoint p = C->ClientToScreen(Point(0, 0));
  TPoint f = C->Parent() ? GetParentForm(C)->ClientToScreen(Point(0, 0)) : Point(0, 0);
  return Point(p.X - f.X, p.Y - f.Y);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Layout

TEST(ToolbarLayout, BarsSitAtTheirDockPositionsAndTheDockTakesTheirHeight) {
  DockStage s;
  EXPECT_EQ(s.dock->Align(), alTop);
  EXPECT_EQ(s.bar1->BoundsRect(), Rect(0, 2, 115, 24));
  EXPECT_EQ(s.bar2->BoundsRect(), Rect(125, 2, 217, 24));
  EXPECT_EQ(s.dock->Height(), 26);
  EXPECT_EQ(s.dock->Width(), 320);
  EXPECT_EQ(s.body->Top(), 26);
  // Buttons left to right in the order they were added, by their own size.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.buttons[i]->BoundsRect(), Rect(23 * i, 0, 23 * i + 23, 22)) << i;
  // A taller button makes its bar and the dock taller; the body moves down.
  s.buttons[6]->SetHeight(30);
  EXPECT_EQ(s.bar2->Height(), 30);
  EXPECT_EQ(s.dock->Height(), 34);
  EXPECT_EQ(s.body->Top(), 34);
  // A bar cannot be given another size than its buttons'.
  s.bar1->SetBounds(0, 0, 500, 80);
  EXPECT_EQ(s.bar1->BoundsRect(), Rect(0, 2, 115, 24));
}

TEST(ToolbarLayout, RowsPositionsLinesAndEdges) {
  struct Case {
    const char* name;
    TDockPosition position;
    TDockBoundLines lines;
    int pos2, row2;
    TRect bar1, bar2;
    int thickness;
  } cases[] = {
      {"no lines", dpTop, {}, 125, 0, Rect(0, 0, 115, 22), Rect(125, 0, 217, 22), 22},
      {"all lines", dpTop, {blTop, blBottom, blLeft, blRight}, 125, 0, Rect(2, 2, 117, 24), Rect(127, 2, 219, 24), 26},
      {"overlap pushed along", dpTop, {blTop}, 50, 0, Rect(0, 2, 115, 24), Rect(115, 2, 207, 24), 24},
      {"second row", dpTop, {blTop, blBottom}, 0, 1, Rect(0, 2, 115, 24), Rect(0, 24, 92, 46), 48},
      {"sparse rows close up", dpBottom, {}, 0, 5, Rect(0, 0, 115, 22), Rect(0, 22, 92, 44), 44},
      {"left dock: columns", dpLeft, {blRight}, 125, 0, Rect(0, 0, 23, 110), Rect(0, 125, 23, 213), 25},
  };
  for (const Case& c : cases) {
    DockStage s;
    s.dock->SetPosition(c.position);
    s.dock->SetBoundLines(c.lines);
    s.bar2->SetDockPos(c.pos2);
    s.bar2->SetDockRow(c.row2);
    EXPECT_EQ(s.bar1->BoundsRect(), c.bar1) << c.name;
    EXPECT_EQ(s.bar2->BoundsRect(), c.bar2) << c.name;
    const bool vert = c.position == dpLeft || c.position == dpRight;
    EXPECT_EQ(vert ? s.dock->Width() : s.dock->Height(), c.thickness) << c.name;
    static constexpr TAlign kAlign[] = {alTop, alBottom, alLeft, alRight};
    EXPECT_EQ(s.dock->Align(), kAlign[c.position]) << c.name;
  }
}

TEST(ToolbarLayout, HidingBarsAndTheDockReflowsTheParent) {
  DockStage s;
  s.form.Show();
  s.bar1->Hide();
  EXPECT_EQ(s.dock->Height(), 26);  // the other bar still shows
  EXPECT_EQ(s.bar2->Left(), 125);
  s.bar2->Hide();
  EXPECT_EQ(s.dock->Height(), 4);  // only the bound lines
  EXPECT_EQ(s.body->Top(), 4);
  s.bar1->Show();
  s.bar2->Show();
  EXPECT_EQ(s.dock->Height(), 26);
  EXPECT_EQ(s.body->Top(), 26);
  // The dock itself hidden gives its room to the body; shown, it takes it back.
  s.dock->Hide();
  EXPECT_EQ(s.body->Top(), 0);
  EXPECT_EQ(s.body->Height(), 120);
  s.dock->Show();
  EXPECT_EQ(s.body->Top(), 26);
  // A hidden button leaves no gap; a bar moved out of the dock no longer counts.
  s.buttons[0]->Hide();
  EXPECT_EQ(s.bar1->Width(), 92);
  EXPECT_EQ(s.buttons[1]->Left(), 0);
  s.bar2->SetParent(&s.form);
  s.bar1->Hide();
  EXPECT_EQ(s.dock->Height(), 4);
  QImage shot = s.Shot();
  EXPECT_FALSE(shot.isNull());
}

// ---------------------------------------------------------------------------------------------
// Stored descriptions

namespace {
class TToolbarForm : public TForm {
 public:
  TDock97* Dock971 = nullptr;
  TToolbar97* Toolbar971 = nullptr;
  TToolbarButton97* ToolbarButton971 = nullptr;
  TToolbarButton97* ToolbarButton972 = nullptr;
  TToolbar97* Toolbar972 = nullptr;
  TToolbarButton97* ToolbarButton973 = nullptr;
  TImageList* ImageList1 = nullptr;
  int clicks = 0;
  explicit TToolbarForm(TComponent* AOwner) : TForm(AOwner) {}
  void ToolbarButton971Click(TObject*) { ++clicks; }

 protected:
  void DeclarePublished(TPublishedTable& P) override {
    TForm::DeclarePublished(P);
    P.Field("Dock971", Dock971);
    P.Field("Toolbar971", Toolbar971);
    P.Field("ToolbarButton971", ToolbarButton971);
    P.Field("ToolbarButton972", ToolbarButton972);
    P.Field("Toolbar972", Toolbar972);
    P.Field("ToolbarButton973", ToolbarButton973);
    P.Field("ImageList1", ImageList1);
    P.Method("ToolbarButton971Click", &TToolbarForm::ToolbarButton971Click);
  }
};
}  // namespace

TEST(ToolbarDescription, ReadsDockBarsButtonsAndTheirImageList) {
  RegisterToolbarClasses();
  QTemporaryDir dir;
  Strip({clRed, clBlue})->SaveToFile(FromSystemPath(dir.path().toStdString() + "/toolbar.bmp"));
  const std::string text =
      "object Form1: TToolbarForm\n"
      "  Width = 400\n  Height = 100\n  ShowHint = True\n"
      "  object Dock971: TDock97\n"
      "    Left = 0\n    Top = 0\n    Width = 640\n    Height = 26\n"
      "    BoundLines = [blTop, blBottom]\n"
      "    object Toolbar971: TToolbar97\n"
      "      Left = 0\n      Top = 0\n"
      "      Caption = '基本バー'\n"
      "      DockPos = 0\n      TabOrder = 0\n"
      "      object ToolbarButton971: TToolbarButton97\n"
      "        Left = 0\n        Top = 0\n        Width = 23\n        Height = 22\n"
      "        Hint = '日めくりカレンダー表示'\n"
      "        ImageIndex = 1\n"
      "        Images = ImageList1\n"
      "        OnClick = ToolbarButton971Click\n"
      "      end\n"
      "      object ToolbarButton972: TToolbarButton97\n"
      "        Left = 0\n        Top = 0\n        Width = 23\n        Height = 22\n"
      "        ImageIndex = 0\n        Images = ImageList1\n"
      "      end\n"
      "    end\n"
      "    object Toolbar972: TToolbar97\n"
      "      Caption = '設定その他バー'\n"
      "      DockPos = 125\n      DockRow = 0\n      BorderStyle = bsSingle\n"
      "      object ToolbarButton973: TToolbarButton97\n"
      "        Images = ImageList1\n"
      "      end\n"
      "    end\n"
      "  end\n"
      "  object ImageList1: TImageList\n"
      "    Bitmap.FileName = 'toolbar.bmp'\n"
      "  end\n"
      "end\n";
  TToolbarForm form(nullptr);
  ReadComponentText(&form, text, FromSystemPath(dir.path().toStdString()));
  ASSERT_TRUE(form.Dock971 && form.Toolbar971 && form.ToolbarButton971 && form.ImageList1);
  auto* bar2 = dynamic_cast<TToolbar97*>(form.FindComponent("Toolbar972"));
  ASSERT_TRUE(bar2);
  EXPECT_EQ(form.Dock971->BoundLines(), (TDockBoundLines{blTop, blBottom}));
  EXPECT_EQ(form.Dock971->Position(), dpTop);
  EXPECT_EQ(SjisToUtf8(form.Toolbar971->Caption()), "基本バー");
  EXPECT_EQ(form.ToolbarButton971->Images(), form.ImageList1);
  EXPECT_EQ(form.ToolbarButton971->ImageIndex(), 1);
  EXPECT_EQ(form.ImageList1->Count(), 2);
  EXPECT_EQ(SjisToUtf8(form.ToolbarButton971->Hint()), "日めくりカレンダー表示");
  EXPECT_TRUE(form.ToolbarButton971->HintShowing());
  // Laid out after loading: the stored zeros of the buttons do not pile them up.
  EXPECT_EQ(form.Toolbar971->BoundsRect(), Rect(0, 2, 46, 24));
  EXPECT_EQ(form.ToolbarButton971->Left(), 0);
  EXPECT_EQ(dynamic_cast<TControl*>(form.FindComponent("ToolbarButton972"))->Left(), 23);
  EXPECT_EQ(bar2->BorderStyle(), bsSingle);
  EXPECT_EQ(bar2->BoundsRect(), Rect(125, 2, 150, 26));  // one button in a frame of one pixel
  EXPECT_EQ(form.Dock971->Height(), 28);
  EXPECT_EQ(form.Dock971->Width(), 400);
  form.Show();
  ProcessEvents();
  Click(form.ToolbarButton971, 5, 5);
  EXPECT_EQ(form.clicks, 1);
  // The bar's caption is not drawn: the bar shows only its buttons.
  QImage shot = form.Handle()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(30, 4), Q(clBtnFace));  // masked frame of image 0 on button 2
}

TEST(ToolbarDescription, UnknownEnumMembersAndBadReferencesFailTheRead) {
  RegisterToolbarClasses();
  for (const char* text : {
           "object F: TForm\n  object D: TDock97\n    BoundLines = [blMiddle]\n  end\nend\n",
           "object F: TForm\n  object D: TDock97\n    Position = dpCentre\n  end\nend\n",
           "object F: TForm\n  object D: TDock97\n    object B: TToolbarButton97\n      Images = D\n    end\n  end\nend\n",
       }) {
    TForm form(nullptr);
    EXPECT_THROW(ReadComponentText(&form, text, ""), EReadError) << text;
  }
}

// ---------------------------------------------------------------------------------------------
// Buttons

TEST(ToolbarButton, ClicksHintsAndDisabledButtons) {
  DockStage s;
  s.form.SetShowHint(true);
  TToolbarButton97* b = s.buttons[1];
  int clicks = 0;
  b->OnClick = [&](TObject* Sender) {
    EXPECT_EQ(Sender, b);
    ++clicks;
  };
  b->SetHint("予定入力"_sj);
  s.form.Show();
  ProcessEvents();
  Click(b, 4, 4);
  EXPECT_EQ(clicks, 1);
  // A quick second click is a click too.
  DblClick(b, 4, 4);
  EXPECT_EQ(clicks, 3);
  // A release outside the button is no click.
  MouseDown(b, 4, 4);
  MouseMove(b, 40, 4, Qt::LeftButton);
  EXPECT_FALSE(b->Down());
  MouseUp(b, 40, 4);
  EXPECT_EQ(clicks, 3);
  // The hint shows over the button through its bar.
  TPoint g = b->ClientToScreen(Point(5, 5));
  QWidget* w = s.bar1->Handle();
  QHelpEvent help(QEvent::ToolTip, w->mapFromGlobal(QPoint(g.X, g.Y)), QPoint(g.X, g.Y));
  QCoreApplication::sendEvent(w, &help);
  EXPECT_EQ(QToolTip::text(), QString::fromUtf8("予定入力"));
  QToolTip::hideText();
  b->SetParentShowHint(false);
  EXPECT_FALSE(b->HintShowing());
  // Disabled: no clicks.
  b->SetEnabled(false);
  Click(b, 4, 4);
  EXPECT_EQ(clicks, 3);
}

// The bars show their buttons' hints on a form that shows none; a button can still refuse.
TEST(ToolbarButton, HintsShowOnAFormWithoutHints) {
  DockStage s;
  ASSERT_FALSE(s.form.ShowHint());
  s.buttons[0]->SetHint("予定入力"_sj);
  s.buttons[6]->SetHint("設定"_sj);
  s.form.Show();
  ProcessEvents();
  EXPECT_EQ(ToolTipAt(s.buttons[0], 5, 5), QString::fromUtf8("予定入力"));
  EXPECT_EQ(ToolTipAt(s.buttons[6], 5, 5), QString::fromUtf8("設定"));
  s.buttons[0]->SetShowHint(false);
  EXPECT_FALSE(s.buttons[0]->HintShowing());
  s.bar2->SetShowHint(false);
  EXPECT_FALSE(s.buttons[6]->HintShowing());
}

TEST(ToolbarButton, FlatUntilTheMouseIsOverItSunkenWhilePressed) {
  DockStage s;
  TToolbarButton97* b = s.buttons[2];
  s.form.Show();
  TPoint p = OnForm(b);
  auto corner = [&] { return s.Shot().pixelColor(p.X, p.Y); };
  auto far = [&] { return s.Shot().pixelColor(p.X + 22, p.Y + 21); };
  EXPECT_EQ(corner(), Q(clBtnFace));
  MouseMove(b, 5, 5);
  EXPECT_TRUE(b->MouseInControl());
  EXPECT_EQ(corner(), Q(clBtnHighlight));
  EXPECT_EQ(far(), Q(clBtnShadow));
  // Moving to the neighbour moves the frame.
  MouseMove(s.buttons[3], 5, 5);
  EXPECT_FALSE(b->MouseInControl());
  EXPECT_TRUE(s.buttons[3]->MouseInControl());
  MouseMove(b, 5, 5);
  MouseDown(b, 5, 5);
  EXPECT_TRUE(b->Down());
  EXPECT_EQ(corner(), Q(clBtnShadow));
  EXPECT_EQ(far(), Q(clBtnHighlight));
  MouseUp(b, 5, 5);
  EXPECT_EQ(corner(), Q(clBtnHighlight));
  // Leaving the bar takes the frame away.
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(s.bar1->Handle(), &leave);
  EXPECT_FALSE(b->MouseInControl());
  EXPECT_EQ(corner(), Q(clBtnFace));
}

TEST(ToolbarButton, DrawsItsImageCentredWithTheMaskLeftOutAndGreyWhenDisabled) {
  DockStage s;
  s.form.SetColor(clWhite);  // the dock and bars take their parent's colour
  s.body->SetParentColor(false);
  TToolbarButton97* b = s.buttons[0];  // image 0: red
  s.form.Show();
  TPoint p = OnForm(b);
  QImage shot = s.Shot();
  // The 16 x 16 image lies at (3, 3) of the 23 x 22 button; its 2-pixel mask frame is not drawn.
  EXPECT_EQ(shot.pixelColor(p.X + 3 + 2, p.Y + 3 + 2), QColor(255, 0, 0));
  EXPECT_EQ(shot.pixelColor(p.X + 3 + 13, p.Y + 3 + 13), QColor(255, 0, 0));
  EXPECT_EQ(shot.pixelColor(p.X + 3 + 1, p.Y + 3 + 1), QColor(255, 255, 255));
  EXPECT_EQ(shot.pixelColor(p.X + 3 + 14, p.Y + 3 + 8), QColor(255, 255, 255));
  // Image 1 on the next button: blue.
  EXPECT_EQ(shot.pixelColor(p.X + 23 + 10, p.Y + 10), QColor(0, 0, 255));
  b->SetEnabled(false);
  shot = s.Shot();
  QColor grey = shot.pixelColor(p.X + 10, p.Y + 10);
  EXPECT_EQ(grey.red(), grey.green());
  EXPECT_EQ(grey.green(), grey.blue());
  EXPECT_NE(grey, QColor(255, 255, 255));
  EXPECT_EQ(shot.pixelColor(p.X + 3 + 1, p.Y + 3 + 1), QColor(255, 255, 255));
  // An index without an image, and a list that goes away, draw nothing (and do not fail).
  b->SetEnabled(true);
  b->SetImageIndex(7);
  EXPECT_EQ(s.Shot().pixelColor(p.X + 10, p.Y + 10), QColor(255, 255, 255));
  b->SetImageIndex(0);
  s.images->Free();
  EXPECT_EQ(b->Images(), nullptr);
  EXPECT_EQ(s.Shot().pixelColor(p.X + 10, p.Y + 10), QColor(255, 255, 255));
}

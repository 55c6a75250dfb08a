/*
 * Tests how a form turns Qt mouse, key, drag and tooltip input into control events. Recording logs
 * the mouse steps of any control class into a vector. Fixture builds a shown form holding a
 * windowed Pane at 10,10 with a windowless Spot at 20,20 inside it. Tests drive input through the
 * FormsTestUtil helpers and compare the logs. KeyPane records key codes and answers WM_GETDLGCODE
 * with its dlgCode field, so a test can choose whether it wants the arrows. FramedPane adds a
 * client edge so the border of the client area can be probed.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTextDocument>

#include <functional>
#include <string>
#include <vector>

#include "platform/forms/Forms.h"
#include "tests/support/FormsTestUtil.h"

using namespace korinta::test;

namespace {
// Logs the mouse steps of a control.
template <class Base>
class Recording : public Base {
 public:
  explicit Recording(TComponent* AOwner) : Base(AOwner) {
    this->OnClick = [this](TObject*) { log.push_back("click"); };
    this->OnDblClick = [this](TObject*) { log.push_back("dblclick"); };
    this->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) {
      // "down2" marks a press that carries ssDouble, the second press of a double click.
      log.push_back(std::string(s.Contains(ssDouble) ? "down2 " : "down ") + std::to_string(x) + "," +
                    std::to_string(y));
    };
    this->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { log.push_back("up"); };
  }
  std::vector<std::string> log;
};

using Pane = Recording<TCustomControl>;
using Spot = Recording<TGraphicControl>;

struct Fixture {
  TForm form{nullptr};
  Pane* pane;
  Spot* spot;
  Fixture() {
    form.SetBounds(0, 0, 300, 200);
    pane = new Pane(&form);
    pane->SetParent(&form);
    pane->SetBounds(10, 10, 100, 100);
    spot = new Spot(&form);
    spot->SetParent(pane);
    // In pane coordinates the spot covers 20..49 on each axis, so pane point 25,25 lands on it.
    spot->SetBounds(20, 20, 30, 30);
    form.Show();
  }
};
}  // namespace

TEST(FormsMouse, ClickComesOnReleaseInsideBeforeMouseUp) {
  Fixture f;
  Click(f.spot, 5, 6);
  // The click is reported on the release, before OnMouseUp.
  EXPECT_EQ(f.spot->log, (std::vector<std::string>{"down 5,6", "click", "up"}));
  f.spot->log.clear();
  // Released outside the control: no click, but the control keeps the mouse until the release.
  MouseDown(f.spot, 5, 5);
  // 60,60 in spot coordinates is past its 30 by 30 bounds, so the release is outside.
  MouseUp(f.spot, 60, 60);
  EXPECT_EQ(f.spot->log, (std::vector<std::string>{"down 5,5", "up"}));
  // The pane gets nothing because the spot holds the mouse until the release.
  EXPECT_TRUE(f.pane->log.empty());
}

TEST(FormsMouse, DoubleClickNeedsTheDoubleClickStyle) {
  struct Case {
    bool doubleClicks;
    std::vector<std::string> expected;
  };
  // With csDoubleClicks, the second press gives "dblclick" and then "down2" and no second click.
  // Without it, the same input gives two plain clicks.
  for (const Case& c : {Case{true, {"down 1,1", "click", "up", "dblclick", "down2 1,1", "up"}},
                        Case{false, {"down 1,1", "click", "up", "down 1,1", "click", "up"}}}) {
    Fixture f;
    TControlStyle style = f.spot->ControlStyle();
    f.spot->SetControlStyle(c.doubleClicks ? style + csDoubleClicks : style - csDoubleClicks);
    DblClick(f.spot, 1, 1);
    EXPECT_EQ(f.spot->log, c.expected) << "csDoubleClicks " << c.doubleClicks;
  }
}

TEST(FormsMouse, DisabledOrHiddenWindowlessControlLetsItsParentHaveTheMouse) {
  Fixture f;
  f.spot->SetEnabled(false);
  // 25,25 falls inside the disabled spot, yet the pane gets the whole click.
  Click(f.pane, 25, 25);
  EXPECT_TRUE(f.spot->log.empty());
  EXPECT_EQ(f.pane->log, (std::vector<std::string>{"down 25,25", "click", "up"}));
  f.spot->SetEnabled(true);
  f.spot->SetVisible(false);
  f.pane->log.clear();
  Click(f.pane, 25, 25);
  EXPECT_TRUE(f.spot->log.empty());
  // Three entries: down, click and up.
  EXPECT_EQ(f.pane->log.size(), 3u);
}

TEST(FormsMouse, ADisabledWindowedControlGetsNoMouseInput) {
  Fixture f;
  f.pane->SetEnabled(false);
  Click(f.pane, 5, 5);
  // The disabled windowed pane also blocks its windowless child.
  Click(f.spot, 5, 5);
  EXPECT_TRUE(f.pane->log.empty());
  EXPECT_TRUE(f.spot->log.empty());
}

TEST(FormsMouse, AnExceptionInAClickHandlerIsShownAndContained) {
  MessageBoxRecorder boxes;
  Fixture f;
  f.spot->OnClick = [](TObject*) { throw Exception("クリックの失敗"_sj); };
  Click(f.spot, 2, 2);
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Caption(0), "ｴﾗｰ");
  EXPECT_EQ(boxes.Text(0), "クリックの失敗");
  // The handler's event ended there (no OnMouseUp), and the control works on.
  EXPECT_EQ(f.spot->log, (std::vector<std::string>{"down 2,2"}));
  f.spot->OnClick = [&](TObject*) { f.spot->log.push_back("click"); };
  Click(f.spot, 2, 2);
  // A final "up" shows the control handles input again after the exception.
  EXPECT_EQ(f.spot->log.back(), "up");
}

// ---------------------------------------------------------------------------------------------

namespace {
class KeyPane : public TCustomControl {
 public:
  explicit KeyPane(TComponent* AOwner) : TCustomControl(AOwner) {
    SetTabStop(true);
    OnKeyDown = [this](TObject*, Word& Key, TShiftState) { downs.push_back(Key); };
    OnKeyPress = [this](TObject*, char& Key) { chars.push_back(static_cast<Byte>(Key)); };
    OnKeyUp = [this](TObject*, Word& Key, TShiftState) { ups.push_back(Key); };
  }
  std::vector<int> downs, chars, ups;
  // By default the pane wants arrows and characters. Setting it to 0 lets arrows move the focus
  // instead.
  LRESULT dlgCode = DLGC_WANTARROWS | DLGC_WANTCHARS;

 protected:
  // Answers WM_GETDLGCODE itself and passes every other message to the base.
  void Dispatch(TMessage& M) override {
    if (M.Msg == WM_GETDLGCODE) {
      M.Result = dlgCode;
      return;
    }
    TCustomControl::Dispatch(M);
  }
};
}  // namespace

namespace {
// A windowed control with a sunken 2-pixel edge, as the calendars have; it logs moves too.
class FramedPane : public Pane {
 public:
  explicit FramedPane(TComponent* AOwner) : Pane(AOwner) {
    OnMouseMove = [this](TObject*, TShiftState, int x, int y) {
      log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    };
  }

 protected:
  void CreateParams(TCreateParams& Params) override {
    Pane::CreateParams(Params);
    Params.ExStyle |= WS_EX_CLIENTEDGE;
  }
};
}  // namespace

// The edge is not the client area: presses, double clicks and hovering there do nothing; a press
// inside keeps the mouse while it crosses the edge. Client points run from 0 to 95.
TEST(FormsMouse, TheFrameIsNotTheClientArea) {
  using Steps = std::function<void(FramedPane*)>;
  struct Case {
    const char* what;
    Steps steps;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"clicks on each side of the edge", [](FramedPane* p) {
         // In client coordinates, -2 and -1 are the left edge, 96 and 97 are the right edge, and
         // 97,97 is a corner.
         Click(p, -2, 10);
         Click(p, -1, 10);
         Click(p, 97, 10);
         Click(p, 10, -2);
         Click(p, 10, 96);
         DblClick(p, 97, 97);
       }, {}},
      {"the right button on the edge", [](FramedPane* p) { Click(p, -1, 50, Qt::RightButton); }, {}},
      {"hovering over the edge, then inside", [](FramedPane* p) {
         MouseMove(p, -2, 10);
         MouseMove(p, 10, 97);
         // 0,95 is inside, so it is the only move logged.
         MouseMove(p, 0, 95);
       }, {"move 0,95"}},
      {"the first and last client points", [](FramedPane* p) {
         Click(p, 0, 0);
         Click(p, 95, 95);
       }, {"down 0,0", "click", "up", "down 95,95", "click", "up"}},
      {"a press inside released on the edge", [](FramedPane* p) {
         MouseDown(p, 10, 10);
         // The press inside keeps the mouse, so the move over the edge is reported with a negative
         // client x.
         MouseMove(p, -2, 10, Qt::LeftButton);
         MouseUp(p, -2, 10);
       }, {"down 10,10", "move -2,10", "up"}},
      {"a press on the edge released inside", [](FramedPane* p) {
         // A press on the edge starts nothing, so the release inside logs nothing; only the later
         // click appears.
         MouseDown(p, -2, 10);
         MouseUp(p, 10, 10);
         Click(p, 20, 20);
       }, {"down 20,20", "click", "up"}},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh form and pane, so one case's log or capture cannot leak into the
    // next.
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* pane = new FramedPane(&form);
    pane->SetParent(&form);
    pane->SetBounds(10, 10, 100, 100);
    form.Show();
    ASSERT_EQ(pane->ClientWidth(), 96);
    c.steps(pane);
    EXPECT_EQ(pane->log, c.expected) << c.what;
  }
}

TEST(FormsKeys, VirtualKeyCodesAndCharacters) {
  TForm form(nullptr);
  auto* p = new KeyPane(&form);
  p->SetParent(&form);
  form.Show();
  struct Case {
    int qtKey;
    QString text;
    int vk;
    int ch;  // -1: no character
  };
  // Navigation and function keys give no character. Escape gives 27 even when Qt supplies no text.
  // Key A gives virtual key 'A' with the character 'a'.
  const Case cases[] = {
      {Qt::Key_Left, {}, VK_LEFT, -1},       {Qt::Key_Up, {}, VK_UP, -1},
      {Qt::Key_Right, {}, VK_RIGHT, -1},     {Qt::Key_Down, {}, VK_DOWN, -1},
      {Qt::Key_PageUp, {}, VK_PRIOR, -1},    {Qt::Key_PageDown, {}, VK_NEXT, -1},
      {Qt::Key_Home, {}, VK_HOME, -1},       {Qt::Key_End, {}, VK_END, -1},
      {Qt::Key_Escape, "\x1b", VK_ESCAPE, 27}, {Qt::Key_Escape, {}, VK_ESCAPE, 27},
      {Qt::Key_Return, "\r", VK_RETURN, 13}, {Qt::Key_A, "a", 'A', 'a'},
      {Qt::Key_5, "5", '5', '5'},            {Qt::Key_F1, {}, VK_F1, -1},
      {Qt::Key_Space, " ", VK_SPACE, ' '},
  };
  for (const Case& c : cases) {
    p->downs.clear();
    p->chars.clear();
    p->ups.clear();
    PressKey(p, c.qtKey, c.text);
    // Each press must give exactly one key-down.
    ASSERT_EQ(p->downs.size(), 1u) << c.vk;
    EXPECT_EQ(p->downs[0], c.vk);
    EXPECT_EQ(p->ups, std::vector<int>{c.vk});
    if (c.ch < 0)
      EXPECT_TRUE(p->chars.empty()) << c.vk;
    else
      EXPECT_EQ(p->chars, std::vector<int>{c.ch}) << c.vk;
  }
  // A double-byte character comes as its two Shift-JIS bytes, lead byte first.
  p->chars.clear();
  PressKey(p, Qt::Key_unknown, QString::fromUtf8("年"));
  EXPECT_EQ(p->chars, (std::vector<int>{0x94, 0x4E}));
  // A character CP932 cannot hold is refused.
  p->chars.clear();
  PressKey(p, Qt::Key_unknown, QString::fromUtf8("😀"));
  EXPECT_TRUE(p->chars.empty());
}

TEST(FormsKeys, KeyPreviewLetsTheFormSeeKeysFirstAndUseThemUp) {
  TForm form(nullptr);
  auto* p = new KeyPane(&form);
  p->SetParent(&form);
  form.Show();
  std::vector<int> formChars;
  form.OnKeyPress = [&](TObject*, char& Key) {
    formChars.push_back(Key);
    // Setting Key to 0 uses up Escape, so the pane never gets it, while 'a' goes on to the pane.
    if (Key == 27) Key = 0;
  };
  PressKey(p, Qt::Key_Escape, "\x1b");
  EXPECT_TRUE(formChars.empty());  // no preview: the form does not see it
  EXPECT_EQ(p->chars, std::vector<int>{27});
  form.SetKeyPreview(true);
  p->chars.clear();
  PressKey(p, Qt::Key_Escape, "\x1b");
  PressKey(p, Qt::Key_A, "a");
  EXPECT_EQ(formChars, (std::vector<int>{27, 'a'}));
  EXPECT_EQ(p->chars, std::vector<int>{'a'});
}

TEST(FormsKeys, TabAndArrowsMoveTheFocusUnlessTheControlWantsThem) {
  TForm form(nullptr);
  KeyPane* panes[3];
  for (int i = 0; i < 3; ++i) {
    panes[i] = new KeyPane(&form);
    panes[i]->SetParent(&form);
  }
  // Moving pane 2 to tab order 0 gives the order 2, 0, 1.
  panes[2]->SetTabOrder(0);  // order: 2, 0, 1
  std::vector<std::string> focus;
  for (int i = 0; i < 3; ++i) {
    panes[i]->OnEnter = [&, i](TObject*) { focus.push_back("enter" + std::to_string(i)); };
    panes[i]->OnExit = [&, i](TObject*) { focus.push_back("exit" + std::to_string(i)); };
  }
  form.Show();
  // On Show, the first control in tab order gets the focus.
  EXPECT_EQ(form.ActiveControl(), panes[2]);
  PressKey(panes[2], Qt::Key_Tab, "\t");
  EXPECT_EQ(form.ActiveControl(), panes[0]);
  EXPECT_TRUE(panes[2]->downs.empty());  // Tab moved the focus instead
  PressKey(panes[0], Qt::Key_Backtab, {}, Qt::ShiftModifier);
  EXPECT_EQ(form.ActiveControl(), panes[2]);
  EXPECT_EQ(focus, (std::vector<std::string>{"enter2", "exit2", "enter0", "exit0", "enter2"}));
  // Arrows reach a control that asks for them, else they move the focus.
  PressKey(panes[2], Qt::Key_Down);
  EXPECT_EQ(panes[2]->downs, std::vector<int>{VK_DOWN});
  // With no dlgCode the pane no longer wants arrows, so Down moves the focus from 2 to the next
  // pane, 0.
  panes[2]->dlgCode = 0;
  PressKey(panes[2], Qt::Key_Down);
  EXPECT_EQ(form.ActiveControl(), panes[0]);
  panes[1]->SetFocus();
  EXPECT_EQ(form.ActiveControl(), panes[1]);
  panes[1]->SetVisible(false);
  // A hidden control cannot take the focus, so SetFocus throws.
  EXPECT_THROW(panes[1]->SetFocus(), EInvalidOperation);
}

TEST(FormsDrag, APressStartsADragThatTheTargetAcceptsAndDropsAtItsPoint) {
  Fixture f;
  auto* target = new Spot(&f.form);
  target->SetParent(f.pane);
  target->SetBounds(60, 10, 30, 30);
  std::vector<std::string> events;
  // BeginDrag(true) starts the drag at once, inside the press itself.
  f.spot->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { f.spot->BeginDrag(true); };
  target->OnDragOver = [&](TObject*, TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    // Only a drag coming from the spot is accepted.
    Accept = Source == f.spot;
    if (State == dsDragEnter) events.push_back("enter");
  };
  target->OnDragDrop = [&](TObject*, TObject* Source, int X, int Y) {
    events.push_back("drop " + std::to_string(X) + "," + std::to_string(Y));
  };
  f.spot->OnEndDrag = [&](TObject*, TObject* Target, int, int) {
    events.push_back(Target == target ? "end on target" : "end elsewhere");
  };
  MouseDown(f.spot, 5, 5);
  EXPECT_TRUE(f.spot->Dragging());
  MouseMove(target, 10, 12, Qt::LeftButton);
  // The drop point is given in the target's own coordinates: 12,14.
  MouseUp(target, 12, 14);
  EXPECT_FALSE(f.spot->Dragging());
  EXPECT_EQ(events, (std::vector<std::string>{"enter", "drop 12,14", "end on target"}));
  EXPECT_TRUE(target->log.empty());  // the drag had the mouse

  // Dropped where nobody accepts: no drop, the drag just ends.
  events.clear();
  MouseDown(f.spot, 5, 5);
  // The target spans pane x 60..89, so 90,90 misses it. Nothing accepts there, so only the end of
  // the drag is reported.
  MouseUp(f.pane, 90, 90);
  EXPECT_EQ(events, (std::vector<std::string>{"end elsewhere"}));
}

namespace {
// What the tip on the screen reads: Qt's tip label shows its text as markup where it might be
// markup, else as it stands.
std::string ShownTip() {
  // Finds the visible Qt tip label by its object name. Plain text is returned as it stands; markup
  // is rendered through QTextDocument, so the result is what the user reads.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* label = qobject_cast<QLabel*>(w);
    if (!label || label->objectName() != QLatin1String("qtooltip_label") || !label->isVisible()) continue;
    if (label->textFormat() == Qt::PlainText ||
        (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text())))
      return label->text().toStdString();
    QTextDocument shown;
    shown.setHtml(label->text());
    return shown.toPlainText().toStdString();
  }
  // None of the test hints equals this text, so a missing tip fails the comparison.
  return "(no tip)";
}
}  // namespace

// A windowed control's tip and a windowless one's show their text exactly as typed, markup and
// entities included.
TEST(FormsHints, ATipShowsItsTextAsTyped) {
  Fixture f;
  f.pane->SetShowHint(true);
  f.spot->SetShowHint(true);
  // The hints hold markup, entities, double spaces and lone angle brackets. A tip that matches
  // each one shows it exactly as typed.
  for (const char* hint : {"<b>太字</b>&lt;x&gt;", "a  <i>b</i>  c", "<br>", "&amp;", "x < y > z", "年休", "<p>"}) {
    SCOPED_TRACE(hint);
    // The hints are set as Shift-JIS, while ShownTip returns UTF-8, so the comparison also covers
    // the conversion.
    f.pane->SetHint(Utf8ToSjis(hint));
    f.spot->SetHint(Utf8ToSjis(hint));
    // 80,80 is outside the spot (pane 20..49), so this is the pane's own tip.
    ToolTipAt(f.pane, 80, 80);
    EXPECT_EQ(ShownTip(), hint);
    // Hides the tip so the next ShownTip cannot read the previous one.
    QToolTip::hideText();
    ToolTipAt(f.spot, 5, 5);
    EXPECT_EQ(ShownTip(), hint);
    QToolTip::hideText();
  }
}

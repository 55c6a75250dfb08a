/*
 * Exercises the VCL-style control wrappers (edits, combo boxes, check boxes, labels, status bars,
 * date pickers, popup menus, dialogs, panels and pictures) by building a TForm, placing controls
 * with Put, showing the form and driving the Qt widgets under them with helpers such as TypeText,
 * PressKey and Click. Each test checks the wrapper's state (Text, ItemIndex, Checked) and the Qt
 * widget reached through Handle(), and counts handler calls to see which changes fire events. Text
 * crosses the boundary in Shift-JIS, so expectations convert back with SjisToUtf8. Handle() is
 * read after form.Show(), and tests that need focus wait with SpinUntil for the window to be
 * active. Dialogs and popup menus are answered by hooks that a test installs and then puts back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <QDateEdit>
#include <QLineEdit>

#include <string>
#include <vector>

#include "platform/controls/ComCtrls.h"
#include "platform/controls/CommonDialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/forms/Menus.h"
#include "platform/forms/Streaming.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Sjis.h"
#include "tests/support/FormsTestUtil.h"

using namespace korinta::test;

namespace {
// Makes a control with parent as its owner, sets parent as its parent as well so it sits inside
// it, and places it at l,t with size w x h; tests never delete the returned pointer.
template <class T>
T* Put(TWinControl* parent, int l, int t, int w, int h) {
  auto* c = new T(parent);
  c->SetParent(parent);
  c->SetBounds(l, t, w, h);
  return c;
}
}  // namespace

TEST(ControlsEdit, TypingChangesTheTextAndRefusesWhatCp932CannotHold) {
  TForm form(nullptr);
  auto* edit = Put<TEdit>(&form, 0, 0, 100, 20);
  int changes = 0;
  edit->OnChange = [&](TObject*) { ++changes; };
  edit->SetText("ab");  // no window yet: nothing to notify
  EXPECT_EQ(changes, 0);
  form.Show();
  static_cast<QLineEdit*>(edit->Handle())->setCursorPosition(2);
  TypeText(edit, "c年");
  EXPECT_EQ(SjisToUtf8(edit->Text()), "abc年");
  // Typing "c年" is two characters, each one a change, so the count reaches 2.
  EXPECT_EQ(changes, 2);
  // The emoji has no Shift-JIS form, so the key is refused and the text is left unchanged.
  PressKey(edit, Qt::Key_unknown, QString::fromUtf8("😀"));
  EXPECT_EQ(SjisToUtf8(edit->Text()), "abc年");
  // The limit counts Shift-JIS bytes.
  edit->SetMaxLength(6);
  // "abc年" takes 5 bytes, since 年 is two: "x" brings it to exactly 6, and the second "年" would
  // need 8, so it is refused.
  TypeText(edit, "x年");
  EXPECT_EQ(SjisToUtf8(edit->Text()), "abc年x");
  edit->SetText("");
  // "x" was the third change and clearing the text the fourth; refused characters fire nothing.
  EXPECT_EQ(changes, 4);
  // A key handler can take a character away or change it; a double-byte character goes with
  // either of its bytes.
  edit->OnKeyPress = [](TObject*, char& Key) {
    if (Key == 'q') Key = 0;
    if (Key == 'k') Key = 'K';
    if (static_cast<Byte>(Key) == 0xFA) Key = 0;  // the lead byte of "ⅰ" (FA 40)
  };
  // Traced from the empty text: 'q' is dropped, 'k' becomes 'K', both bytes of 髙 pass, and zeroing
  // the lead byte of ⅰ drops the whole character, which leaves "K髙".
  TypeText(edit, "qk髙ⅰ");  // "髙" is FB FC
  EXPECT_EQ(SjisToUtf8(edit->Text()), "K髙");
  // A key set to 0 in OnKeyDown stops the edit's own handling of it (the cursor stays).
  auto* e = static_cast<QLineEdit*>(edit->Handle());
  e->setCursorPosition(1);
  edit->OnKeyDown = [](TObject*, Word& Key, TShiftState) {
    if (Key == VK_LEFT) Key = 0;
  };
  // Left is swallowed by OnKeyDown, so the cursor stays at 1; Home is left alone and moves it to
  // 0.
  PressKey(edit, Qt::Key_Left);
  EXPECT_EQ(e->cursorPosition(), 1);
  PressKey(edit, Qt::Key_Home);
  EXPECT_EQ(e->cursorPosition(), 0);
}

// A one-line edit never holds a line break, whether set from code, pasted or inserted.
TEST(ControlsEdit, NeverTakesLineBreaks) {
  TForm form(nullptr);
  auto* edit = Put<TEdit>(&form, 0, 0, 100, 20);
  edit->SetText("1.2\r\n3.4");  // no window yet
  EXPECT_EQ(edit->Text(), "1.23.4");
  form.Show();
  auto* e = static_cast<QLineEdit*>(edit->Handle());
  EXPECT_EQ(e->text().toStdString(), "1.23.4");
  int changes = 0;
  edit->OnChange = [&](TObject*) { ++changes; };
  edit->SetText("1.23.4\n");  // the same text once the break is gone
  EXPECT_EQ(changes, 0);
  // Each break is removed without putting anything in its place, so the lines run together.
  edit->SetText("9.9.9.9\r\n[Skin]\r\nPath=Evil");
  EXPECT_EQ(edit->Text(), "9.9.9.9[Skin]Path=Evil");
  EXPECT_EQ(e->text().toStdString(), "9.9.9.9[Skin]Path=Evil");
  edit->SetText("");
  // The clipboard holds both CRLF and LF; pasting drops them and leaves the cursor after the two
  // characters.
  QGuiApplication::clipboard()->setText(QString::fromUtf8("年\r\n休\n"));
  e->paste();
  EXPECT_EQ(SjisToUtf8(edit->Text()), "年休");
  EXPECT_EQ(e->cursorPosition(), 2);
  e->setCursorPosition(1);
  // Only "x" lands, at position 1, and the cursor ends up just after it, at 2.
  e->insert("\rx\n");
  EXPECT_EQ(SjisToUtf8(edit->Text()), "年x休");
  EXPECT_EQ(e->cursorPosition(), 2);
}

TEST(ControlsEdit, EscReachesKeyPressAs27) {
  TForm form(nullptr);
  auto* edit = Put<TEdit>(&form, 0, 0, 100, 20);
  auto* combo = Put<TComboBox>(&form, 0, 30, 100, 20);
  auto* check = Put<TCheckBox>(&form, 0, 60, 12, 12);
  auto* date = Put<TDateTimePicker>(&form, 0, 80, 97, 17);
  form.Show();
  std::vector<int> keys;
  TKeyPressEvent record = [&](TObject*, char& Key) { keys.push_back(static_cast<Byte>(Key)); };
  // One handler records every key; each of the four kinds, whatever Qt widget it wraps, must
  // report Escape as 27.
  for (TWinControl* c : std::initializer_list<TWinControl*>{edit, combo, check, date}) {
    c->OnKeyPress = record;
    PressKey(c, Qt::Key_Escape, "\x1b");
  }
  EXPECT_EQ(keys, (std::vector<int>{27, 27, 27, 27}));
}

TEST(ControlsComboBox, TheEditTextStaysWhenTheListIsClearedOrChanged) {
  TForm form(nullptr);
  auto* combo = Put<TComboBox>(&form, 0, 0, 121, 20);
  form.Show();
  combo->Items()->Add("山田"_sj);
  combo->Items()->Add("佐藤"_sj);
  // The edit text need not be an item; clearing the list keeps it and leaves no selection.
  combo->SetText("鈴木"_sj);
  combo->Items()->Clear();
  EXPECT_EQ(SjisToUtf8(combo->Text()), "鈴木");
  EXPECT_EQ(combo->ItemIndex(), -1);
  for (const char* n : {"a", "b", "c"}) combo->Items()->Add(n);
  int clicks = 0;
  combo->OnClick = [&](TObject*) { ++clicks; };
  // The user picks the third: then the handler moves it to the top, as a person list does.
  QComboBox* q = static_cast<QComboBox*>(combo->Handle());
  // Emitting activated stands for the user's pick: it fires OnClick once and selects the third
  // item.
  q->activated(2);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(combo->ItemIndex(), 2);
  EXPECT_EQ(combo->Text(), "c");
  // Moving the picked item to the top, then selecting it in code, keeps the text and fires no
  // further click.
  combo->Items()->Delete(2);
  combo->Items()->Insert(0, "c");
  combo->SetItemIndex(0);
  EXPECT_EQ(combo->Text(), "c");
  EXPECT_EQ(combo->Items()->Strings(0), "c");
  EXPECT_EQ(q->itemText(0), "c");
  EXPECT_EQ(clicks, 1);
  combo->SelectAll();
  EXPECT_TRUE(q->lineEdit()->hasSelectedText());
}

// Qt's combo box selects the item matching the typed text when its edit is left or takes Enter;
// only a pick by the user (here the arrow key) is a click, and the box keeps what was typed.
TEST(ControlsComboBox, LeavingTheEditOrEnterPicksNothing) {
  TForm form(nullptr);
  auto* combo = Put<TComboBox>(&form, 0, 0, 121, 20);
  auto* other = Put<TEdit>(&form, 0, 30, 121, 20);
  for (const char* n : {"Suzuki", "Tanaka", "山田"}) combo->Items()->Add(Utf8ToSjis(n));
  int clicks = 0;
  combo->OnClick = [&](TObject*) { ++clicks; };
  form.Show();
  // Qt sends focus changes only in the active window.
  ASSERT_TRUE(SpinUntil([&] { return form.Handle()->isActiveWindow(); }));
  auto* q = static_cast<QComboBox*>(combo->Handle());
  // Each text matches an item; after typing it, Enter and leaving the edit, the box must select
  // nothing, fire no click and keep the typed text in both the wrapper and Qt.
  for (const char* typed : {"Tanaka", "山田"}) {
    SCOPED_TRACE(typed);
    combo->SetFocus();
    // The edit is emptied first so that each round's typing stands alone.
    combo->SetText(AnsiString());
    TypeText(combo, typed);
    ASSERT_EQ(SjisToUtf8(combo->Text()), typed);
    PressKey(combo, Qt::Key_Return);
    other->SetFocus();
    ASSERT_TRUE(other->Focused());
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(SjisToUtf8(combo->Text()), typed);
    EXPECT_EQ(q->currentText().toStdString(), typed);
  }
  combo->SetFocus();
  combo->SetItemIndex(0);
  // From item 0, Down is a user pick: one click, and the text becomes item 1.
  PressKey(combo, Qt::Key_Down);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(combo->Text(), "Tanaka");
}

// A press on a control other than the edit where text is being composed commits that text
// first: a button that takes no focus too. A press in the edit itself leaves it composing.
TEST(ControlsEdit, APressElsewhereCommitsTheComposedText) {
  TForm form(nullptr);
  auto* edit = Put<TEdit>(&form, 0, 0, 121, 20);
  auto* button = Put<TButton>(&form, 0, 30, 61, 20);
  auto* label = new TLabel(&form);
  label->SetParent(&form);
  label->SetBounds(0, 60, 40, 14);
  label->SetCaption("反映"_sj);
  std::vector<std::string> seen;
  label->OnClick = [&](TObject*) { seen.push_back(SjisToUtf8(edit->Text())); };
  form.Show();
  ASSERT_TRUE(SpinUntil([&] { return form.Handle()->isActiveWindow(); }));
  edit->SetFocus();
  // Composed text is still in the input method's preedit and not yet in Text.
  Compose(edit, "ねんきゅう");
  // A click inside the edit itself keeps composing, so Text stays empty.
  Click(edit, 5, 5);
  EXPECT_EQ(edit->Text(), "");
  // The label's handler reads Text, so finding the word there shows the commit came before the
  // click ran.
  Click(label, 5, 5);
  EXPECT_EQ(seen, std::vector<std::string>{"ねんきゅう"});
  edit->SetFocus();
  Compose(edit, "しゅっちょう");
  // The press alone must commit, so the text is checked before MouseUp; the new word is appended
  // to the first.
  MouseDown(button, 5, 5);
  EXPECT_EQ(SjisToUtf8(edit->Text()), "ねんきゅうしゅっちょう");
  MouseUp(button, 5, 5);
}

TEST(ControlsCheckBox, EveryChangeFiresOnClickAlsoByCode) {
  TForm form(nullptr);
  auto* check = Put<TCheckBox>(&form, 0, 0, 12, 12);
  int clicks = 0;
  check->OnClick = [&](TObject*) { ++clicks; };
  // SetChecked fires OnClick even before the form is shown; repeating the same value fires
  // nothing.
  check->SetChecked(true);
  check->SetChecked(true);  // no change
  EXPECT_EQ(clicks, 1);
  form.Show();
  // Space unchecks the box as a user would, and that counts as the second click.
  PressKey(check, Qt::Key_Space, " ");
  EXPECT_FALSE(check->Checked());
  EXPECT_EQ(clicks, 2);
  check->Toggle();
  EXPECT_TRUE(check->Checked());
  EXPECT_EQ(clicks, 3);
}

TEST(ControlsLabel, AutoSizeFollowsTheCaptionAndAClickRunsItsHandler) {
  TForm form(nullptr);
  auto* label = new TLabel(&form);
  label->SetParent(&form);
  // AutoSize overrides the 5 x 5 bounds as soon as a caption is set.
  label->SetBounds(10, 10, 5, 5);
  label->SetCaption("反映"_sj);
  int w1 = label->Width();
  EXPECT_GT(w1, 10);
  EXPECT_GT(label->Height(), 8);
  label->SetCaption("反映反映"_sj);
  EXPECT_GT(label->Width(), w1);
  // With AutoSize off, the shorter caption keeps the width of the last autosized caption, which
  // was wider than w1.
  label->SetAutoSize(false);
  label->SetCaption("x");
  EXPECT_GT(label->Width(), w1);
  int clicks = 0;
  label->OnClick = [&](TObject*) { ++clicks; };
  form.Show();
  Click(label, 2, 2);
  EXPECT_EQ(clicks, 1);
}

TEST(ControlsStatusBar, PanelsAndTheSimplePanel) {
  TForm form(nullptr);
  form.SetClientWidth(200);
  form.SetClientHeight(100);
  auto* bar = new TStatusBar(&form);
  bar->SetParent(&form);
  // A status bar aligns to the bottom by default; with a client height of 100, a top of 81 leaves
  // it 19 high.
  EXPECT_EQ(bar->Align(), alBottom);
  EXPECT_EQ(bar->Top(), 81);
  bar->Panels()->Add()->SetText("ローカルで利用します。"_sj);
  EXPECT_EQ(SjisToUtf8(bar->Panels()->Items(0)->Text()), "ローカルで利用します。");
  // Only one panel exists, so index 1 raises EListError.
  EXPECT_THROW(bar->Panels()->Items(1), EListError);
  bar->SetSimplePanel(true);
  bar->SetSimpleText("x");
  form.Show();
  // A non-null grab shows that the bar paints in simple-panel mode.
  EXPECT_FALSE(bar->Handle()->grab().isNull());
}

TEST(ControlsDatePicker, DateOnlyInTheShortDateFormat) {
  TForm form(nullptr);
  auto* date = Put<TDateTimePicker>(&form, 0, 0, 97, 17);
  // The 0.75 time part is dropped; Date keeps only the day.
  date->SetDate(EncodeDate(2001, 4, 11) + 0.75);
  EXPECT_EQ(date->Date(), EncodeDate(2001, 4, 11));
  form.Show();
  auto* q = static_cast<QDateEdit*>(date->Handle());
  EXPECT_EQ(q->date(), QDate(2001, 4, 11));
  EXPECT_EQ(q->displayFormat(), SjisToQString(ShortDateFormat()));
  EXPECT_TRUE(q->calendarPopup());
  int changes = 0;
  date->OnChange = [&](TObject*) { ++changes; };
  // Changing the Qt widget's date reaches Date and fires OnChange once.
  q->setDate(QDate(2001, 4, 9));  // as the user's calendar choice
  EXPECT_EQ(date->Date(), EncodeDate(2001, 4, 9));
  EXPECT_EQ(changes, 1);
}

namespace {
// Publishes DateTimePicker1 so that ReadComponentText can bind the stored object of that name to
// the field.
class TPickerForm : public TForm {
 public:
  using TForm::TForm;
  TDateTimePicker* DateTimePicker1 = nullptr;

 protected:
  void DeclarePublished(TPublishedTable& P) override { P.Field("DateTimePicker1", DateTimePicker1); }
};
}  // namespace

// A value with no date is refused and the picker keeps its date, set in code or stored.
TEST(ControlsDatePicker, AValueOutsideTheDateRangeIsRefused) {
  TForm form(nullptr);
  auto* date = Put<TDateTimePicker>(&form, 0, 0, 97, 17);
  date->SetDate(EncodeDate(2001, 4, 11));
  form.Show();
  // Each value, including NaN and infinity, raises EConvertError and leaves both the wrapper's
  // date and the Qt widget's date unchanged.
  for (double v : {1e19, -1e19, 2958466.0, double(NAN), double(INFINITY)}) {
    SCOPED_TRACE(v);
    EXPECT_THROW(date->SetDate(v), EConvertError);
    EXPECT_EQ(date->Date(), EncodeDate(2001, 4, 11));
    EXPECT_EQ(static_cast<QDateEdit*>(date->Handle())->date(), QDate(2001, 4, 11));
  }
  // The same rule holds for a stored form: reading Date = 1e19 raises EConvertError.
  TPickerForm stored(nullptr);
  EXPECT_THROW(ReadComponentText(&stored,
                                 "object F: TForm\n  object DateTimePicker1: TDateTimePicker\n"
                                 "    Date = 1e19\n  end\nend\n",
                                 ""),
               EConvertError);
}

TEST(ControlsLocale, AbbreviatedWeekdayNamesSundayFirst) {
  std::vector<std::string> names;
  // ShortDayNames counts from 1, Sunday, to 7, Saturday.
  for (int i = 1; i <= 7; ++i) names.push_back(SjisToUtf8(ShortDayNames(i)));
  EXPECT_EQ(names, (std::vector<std::string>{"日", "月", "火", "水", "木", "金", "土"}));
}

TEST(ControlsPopupMenu, RightClickOnAControlOpensItsMenuAndRunsTheChosenItem) {
  TForm form(nullptr);
  auto* list = Put<TListBox>(&form, 0, 0, 100, 80);
  auto* menu = new TPopupMenu(&form);
  auto* hidden = new TMenuItem(&form);
  hidden->SetCaption("予定日へジャンプ(&J)"_sj);
  hidden->SetVisible(false);
  auto* del = new TMenuItem(&form);
  del->SetCaption("削除(&D)"_sj);
  menu->Items()->Add(hidden);
  menu->Items()->Add(del);
  int deletes = 0;
  del->OnClick = [&](TObject*) { ++deletes; };
  list->SetPopupMenu(menu);
  form.Show();
  TPopupMenu* shown = nullptr;
  // The hook stands in for the real menu: it records which menu was asked for and returns del as
  // the chosen item; the previous hook is put back after the click.
  auto previous = SetPopupMenuHook([&](TPopupMenu* m, int, int) {
    shown = m;
    return del;
  });
  Click(list, 10, 10, Qt::RightButton);
  SetPopupMenuHook(previous);
  EXPECT_EQ(shown, menu);
  // PopupComponent names the control that was right-clicked.
  EXPECT_EQ(menu->PopupComponent(), list);
  EXPECT_EQ(deletes, 1);
  // A freed menu is no longer the control's.
  menu->Free();
  EXPECT_EQ(list->PopupMenu(), nullptr);
}

TEST(ControlsDialogs, ColourDialogAndFolderPickerAnsweredByHooks) {
  TColorDialog dlg(nullptr);
  dlg.SetColor(clWhite);
  // The hook sees the dialog's current colour and may change it; returning true accepts the
  // change.
  auto prevColour = SetColorDialogHook([](TColor& c) {
    EXPECT_EQ(c, clWhite);
    c = clRed;
    return true;
  });
  EXPECT_TRUE(dlg.Execute());
  EXPECT_EQ(dlg.Color(), clRed);
  // Returning false cancels, so clBlue written into the colour is not kept.
  SetColorDialogHook([](TColor& c) {
    c = clBlue;
    return false;
  });
  EXPECT_FALSE(dlg.Execute());
  EXPECT_EQ(dlg.Color(), clRed);  // cancel keeps the colour
  SetColorDialogHook(prevColour);

  TSelectDirOpts seen;
  // The hook receives the options given to SelectDirectory and fills in the directory.
  auto prevDir = SetSelectDirectoryHook([&](AnsiString& d, TSelectDirOpts o) {
    seen = o;
    d = "/tmp";
    return true;
  });
  AnsiString dir;
  EXPECT_TRUE(SelectDirectory(dir, {sdAllowCreate, sdPerformCreate, sdPrompt}, 0));
  EXPECT_EQ(dir, "/tmp");
  EXPECT_TRUE(seen.Contains(sdAllowCreate));
  SetSelectDirectoryHook(prevDir);
}

// Qt's colour dialog speaks the user's language (Japanese under the tests' locale).
TEST(ControlsDialogs, TheRealColourDialogIsInTheUsersLanguage) {
  // A null hook makes Execute open the real QColorDialog; InspectModal reads its title while it
  // runs and rejects it, so Execute returns false.
  auto previous = SetColorDialogHook(nullptr);
  std::string title;
  TColorDialog dlg(nullptr);
  InspectModal<QColorDialog>([&] { EXPECT_FALSE(dlg.Execute()); },
                             [&](QColorDialog* D) {
                               title = D->windowTitle().toStdString();
                               D->reject();
                             });
  SetColorDialogHook(previous);
  EXPECT_EQ(title, "色を選択");
}

TEST(ControlsPanel, BevelsTakeRoomFromAlignedChildren) {
  TForm form(nullptr);
  auto* panel = Put<TPanel>(&form, 0, 0, 100, 50);
  panel->SetBevelOuter(bvLowered);
  panel->SetBevelInner(bvRaised);
  panel->SetBevelWidth(2);
  auto* inner = Put<TPanel>(panel, 0, 0, 10, 10);
  inner->SetAlign(alClient);
  // Outer and inner bevels of width 2 take 4 pixels per side: 100 x 50 leaves 4..96 across and
  // 4..46 down.
  EXPECT_EQ(inner->BoundsRect(), Rect(4, 4, 96, 46));
  panel->SetBorderStyle(bsSingle);  // a sunken frame: the client area shrinks by 2 on each side
  EXPECT_EQ(panel->ClientWidth(), 96);
  // Inside the 96 x 46 client area, the bevels leave 4..92 and 4..42.
  EXPECT_EQ(inner->BoundsRect(), Rect(4, 4, 92, 42));
}

#include "platform/controls/ImgList.h"

TEST(ControlsPictures, ImagesDrawUnscaledFromTheTopLeftAndListsLeaveTheirMaskOut) {
  TForm form(nullptr);
  form.SetColor(clBlue);
  form.SetBounds(0, 0, 100, 60);
  // A 4 x 2 picture: green with a white bottom-left pixel (the transparent colour).
  TBitmap pic;
  pic.SetPixelFormat(pf24bit);
  pic.SetSize(4, 2);
  pic.Canvas()->Brush()->SetColor(clLime);
  pic.Canvas()->FillRect(Rect(0, 0, 4, 2));
  pic.Canvas()->SetPixels(0, 1, clWhite);
  auto* image = new TImage(&form);
  image->SetParent(&form);
  image->SetBounds(10, 10, 20, 20);
  image->Picture()->Bitmap()->Assign(pic);
  auto* list = new TImageList(&form);
  list->SetWidth(2);
  list->SetHeight(2);
  // With 2 x 2 entries, the 4 x 2 picture is cut into two images; Add returns the first index, 0,
  // and the count becomes 2.
  EXPECT_EQ(list->Add(&pic), 0);
  EXPECT_EQ(list->Count(), 2);
  // Paints entry 0 of the list at its own top left, so the list's drawing shows up in the form's
  // grab.
  struct Drawer : TGraphicControl {
    TImageList* list = nullptr;
    using TGraphicControl::TGraphicControl;
    void Paint() override { list->Draw(Canvas(), 0, 0, 0); }
  };
  auto* drawer = new Drawer(&form);
  drawer->list = list;
  drawer->SetParent(&form);
  drawer->SetBounds(50, 10, 2, 2);
  form.Show();
  QImage shot = form.Handle()->grab().toImage();
  // The image sits at 10,10, so form pixels (10,10) and (13,11) are the picture's pixels (0,0) and
  // (3,1), both lime.
  EXPECT_EQ(shot.pixelColor(10, 10), QColor(0, 255, 0));
  EXPECT_EQ(shot.pixelColor(13, 11), QColor(0, 255, 0));
  EXPECT_EQ(shot.pixelColor(10, 11), QColor(255, 255, 255));  // opaque: the key colour is drawn
  EXPECT_EQ(shot.pixelColor(14, 10), QColor(0, 0, 255));      // unscaled: the form beyond it
  // A transparent image leaves its key colour out, so the form's blue shows at the white pixel.
  image->SetTransparent(true);
  shot = form.Handle()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(10, 11), QColor(0, 0, 255));
  // Drawer sits at 50,10: its top-left pixel is lime, and the white pixel below it is masked.
  EXPECT_EQ(shot.pixelColor(50, 10), QColor(0, 255, 0));
  EXPECT_EQ(shot.pixelColor(50, 11), QColor(0, 0, 255));  // the list's mask colour is left out
}

TEST(ControlsGroupBox, TheCaptionTakesRoomFromAlignedChildren) {
  TForm form(nullptr);
  auto* box = Put<TGroupBox>(&form, 0, 0, 137, 161);
  box->SetCaption("短縮設定"_sj);
  auto* inner = Put<TPanel>(box, 0, 0, 10, 10);
  inner->SetAlign(alClient);
  // The caption takes room at the top, so an alClient child starts below 8; on the left only a
  // 2-pixel frame remains.
  EXPECT_GT(inner->Top(), 8);
  EXPECT_EQ(inner->Left(), 2);
  form.Show();
  EXPECT_FALSE(box->Handle()->grab().isNull());
}

namespace {
// The darkness of the darkest pixel a control shows (0 = white, 765 = black).
int DarkestInk(TWinControl* control) {
  QImage img = control->Handle()->grab().toImage();
  int darkest = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      QColor c = img.pixelColor(x, y);
      // The three channels sum to 0..765, so 765 minus that sum is largest for the darkest pixel.
      darkest = std::max(darkest, 765 - c.red() - c.green() - c.blue());
    }
  return darkest;
}
}  // namespace

TEST(ControlsLook, DisabledControlsShowGreyTextWhateverTheirFontColour) {
  TForm form(nullptr);
  auto* on = Put<TButton>(&form, 0, 0, 75, 25);
  auto* off = Put<TButton>(&form, 0, 30, 75, 25);
  auto* onEdit = Put<TEdit>(&form, 80, 0, 100, 20);
  auto* offEdit = Put<TEdit>(&form, 80, 30, 100, 20);
  for (TWinControl* c : std::vector<TWinControl*>{on, off}) static_cast<TButton*>(c)->SetCaption("待機状態"_sj);
  for (TWinControl* c : std::vector<TWinControl*>{onEdit, offEdit}) static_cast<TEdit*>(c)->SetText("901");
  off->SetEnabled(false);
  offEdit->SetEnabled(false);
  form.Show();
  // Runs pending events so the controls have painted before they are grabbed.
  ProcessEvents();
  // The font's colour (black) stays for enabled controls; disabled ones are drawn lighter.
  EXPECT_LT(DarkestInk(off) + 100, DarkestInk(on));
  EXPECT_LT(DarkestInk(offEdit) + 100, DarkestInk(onEdit));
}

// The five windows as their descriptions store them.
#include "tests/calendar/ClientHolidays.h"
#include "tests/client/ClientTestSupport.h"
#include "tests/support/PublishedFields.h"

using namespace clienttest;

namespace {

// The font is checked by name, height and character set, and the window's name goes into any
// failure message.
void ExpectDialogFont(TForm* F) {
  EXPECT_EQ(Utf8(F->Font()->Name()), "ＭＳ Ｐゴシック") << F->Name();
  EXPECT_EQ(F->Font()->Height(), -12) << F->Name();
  EXPECT_EQ(F->Font()->Charset(), SHIFTJIS_CHARSET) << F->Name();
}

// Each window's description sets every component the window publishes.
TEST_F(ClientWindows, EveryPublishedFieldIsRead) {
  // The windows are only created, never shown, so every value checked in this file is one set by
  // the descriptions, before any activation step runs.
  Create();
  for (TForm* f : {static_cast<TForm*>(Form1), static_cast<TForm*>(Form2), static_cast<TForm*>(Form3),
                   static_cast<TForm*>(Form4), static_cast<TForm*>(Form5)})
    EXPECT_TRUE(korinta::test::EveryPublishedFieldSet(f));
}

// A borderless window centred on the screen, with a 640 by 423 client area and the dialogs' font.
TEST_F(ClientWindows, MainWindowAsStored) {
  Create();
  TForm1* f = Form1;
  EXPECT_EQ(Utf8(f->Caption()), "Korinta！");
  EXPECT_EQ(f->BorderStyle(), bsNone);
  EXPECT_EQ(f->Position(), poScreenCenter);
  EXPECT_EQ(f->ClientWidth(), 640);
  EXPECT_EQ(f->ClientHeight(), 423);
  ExpectDialogFont(f);
  EXPECT_GT(f->Icon()->Width(), 0);

  // Title strip.
  EXPECT_EQ(f->Rgn1->BoundsRect(), Rect(0, 0, 640, 23));
  // The strip's region bitmap is as wide as the strip, 640 pixels.
  EXPECT_EQ(f->Rgn1->RgnBitmap()->Width(), 640);
  EXPECT_EQ(Utf8(f->Label1->Caption()), "Korinta！");
  EXPECT_TRUE(f->Label1->Font()->Style().Contains(fsBold));
  EXPECT_EQ(f->Label1->Font()->Color(), clWhite);
  EXPECT_TRUE(f->Label1->Transparent());
  // The three title-strip buttons are stored hidden, each 19 by 21 and each with region data.
  for (TRgnBtn* b : {f->RgnBtn1, f->RgnBtn2, f->RgnBtn3}) {
    EXPECT_FALSE(b->Visible()) << b->Name();
    EXPECT_EQ(b->Width(), 19) << b->Name();
    EXPECT_EQ(b->Height(), 21) << b->Name();
    EXPECT_FALSE(b->RgnData().empty()) << b->Name();
  }

  // Toolbar: two bars, nine buttons with their images and tool-tips.
  EXPECT_EQ(Utf8(f->Toolbar971->Caption()), "基本バー");
  // Dock positions 0 and 125 put the settings bar after the basic bar.
  EXPECT_EQ(f->Toolbar971->DockPos(), 0);
  EXPECT_EQ(Utf8(f->Toolbar972->Caption()), "設定その他バー");
  EXPECT_EQ(f->Toolbar972->DockPos(), 125);
  // The nine buttons use image indices 0 to 8, each exactly once, all from ImageList1.
  struct Button {
    TToolbarButton97* b;
    TToolbar97* bar;
    int image;
    const char* hint;
  };
  for (const Button& b : {Button{f->ToolbarButton971, f->Toolbar971, 0, "日めくりカレンダー表示"},
                          Button{f->ToolbarButton974, f->Toolbar971, 1, "予定入力"},
                          Button{f->ToolbarButton975, f->Toolbar971, 2, "削除"},
                          Button{f->ToolbarButton976, f->Toolbar971, 3, "修正"},
                          Button{f->ToolbarButton979, f->Toolbar971, 8, "終了"},
                          Button{f->ToolbarButton972, f->Toolbar972, 4, "設定"},
                          Button{f->ToolbarButton973, f->Toolbar972, 5, "スキン設定"},
                          Button{f->ToolbarButton977, f->Toolbar972, 7, "バージョン情報"},
                          Button{f->ToolbarButton978, f->Toolbar972, 6, "ヘルプ"}}) {
    EXPECT_EQ(b.b->Parent(), b.bar) << b.b->Name();
    EXPECT_EQ(b.b->ImageIndex(), b.image) << b.b->Name();
    EXPECT_EQ(b.b->Images(), f->ImageList1) << b.b->Name();
    EXPECT_EQ(Utf8(b.b->Hint()), b.hint) << b.b->Name();
    // A non-empty OnClick means that the description bound a click handler.
    EXPECT_TRUE(b.b->OnClick) << b.b->Name();
  }
  // Nine images, one for each toolbar button.
  EXPECT_EQ(f->ImageList1->Count(), 9);

  // Month caption buttons: stored hints, no tab stops.
  struct Nav {
    TButton* b;
    const char* caption;
    const char* hint;
  };
  // The hints are stored but ShowHint is off, so these 17 by 17 buttons show no tool-tip, and none
  // of them takes the focus by tab.
  for (const Nav& n : {Nav{f->Button1, "<<", "前月"}, Nav{f->Button2, "<", "前日"}, Nav{f->Button3, "○", "今日"},
                       Nav{f->Button6, "□", "月日指定"}, Nav{f->Button4, ">", "翌日"}, Nav{f->Button5, ">>", "翌月"}}) {
    EXPECT_EQ(Utf8(n.b->Caption()), n.caption);
    EXPECT_EQ(Utf8(n.b->Hint()), n.hint);
    EXPECT_FALSE(n.b->ShowHint()) << n.caption;
    EXPECT_FALSE(n.b->TabStop()) << n.caption;
    EXPECT_EQ(n.b->Width(), 17);
    EXPECT_EQ(n.b->Height(), 17);
  }

  // Calendars.
  TMonthlyCalendar* m = f->MonthlyCalendar1;
  // The monthly calendar starts its weeks on Sunday and shows neighbouring months' days in silver,
  // which can be clicked to jump, and it shows rokuyo.
  EXPECT_EQ(m->FirstDayOfWeek(), dowSun);
  EXPECT_EQ(m->NeighborColor(), clSilver);
  EXPECT_EQ(m->DayOfWeekBkColor(), clNavy);
  EXPECT_TRUE(m->ShowNeighbor());
  EXPECT_TRUE(m->NeighborJump());
  EXPECT_TRUE(m->AutoResize());
  EXPECT_TRUE(m->ShowRokuyo());
  EXPECT_FALSE(m->FirstRowFirstDay());
  EXPECT_FALSE(m->LastRowLastDay());
  EXPECT_EQ(m->Color(), clWindow);
  // The holiday list is compared line by line with ClientHolidayLines.
  std::vector<std::string> holidays(ClientHolidayLines().begin(), ClientHolidayLines().end());
  EXPECT_EQ(Lines(m->HolidayList()), holidays);
  EXPECT_EQ(f->WeeklyCalendar1->FirstDayOfWeek(), dowSun);
  EXPECT_EQ(f->WeeklyCalendar1->BorderColor(), clInfoText);
  EXPECT_EQ(f->WeeklyCalendar1->Color(), clInfoBk);
  EXPECT_EQ(f->DailyCalendar1->Color(), clWindow);
  // Each row gives a font slot's colour, its height in the monthly calendar, and its height in the
  // weekly and daily calendars. cfSaturday, for example, is blue, -13 in the monthly calendar and
  // -12 in the other two.
  struct FontRow {
    int index;
    TColor color;
    int monthly, others;
  };
  for (const FontRow& r : {FontRow{cfWeekday, clBlack, -12, -12}, FontRow{cfSaturday, clBlue, -13, -12},
                           FontRow{cfSunday, clRed, -13, -12}, FontRow{cfDayOfWeek, clWhite, -13, -12},
                           FontRow{cfHoliday, clRed, -13, -12}, FontRow{cfSpecialDay, clGreen, -13, -12},
                           FontRow{cfRokuyo, clBlack, -13, -13}}) {
    EXPECT_EQ(m->Fonts()->GetFont(r.index)->Color(), r.color) << r.index;
    EXPECT_EQ(m->Fonts()->GetFont(r.index)->Height(), r.monthly) << r.index;
    for (TCustomCalendarEx* c : {static_cast<TCustomCalendarEx*>(f->WeeklyCalendar1),
                                 static_cast<TCustomCalendarEx*>(f->DailyCalendar1)}) {
      EXPECT_EQ(c->Fonts()->GetFont(r.index)->Color(), r.color) << c->Name() << r.index;
      EXPECT_EQ(c->Fonts()->GetFont(r.index)->Height(), r.others) << c->Name() << r.index;
      EXPECT_EQ(Utf8(c->Fonts()->GetFont(r.index)->Name()), "ＭＳ Ｐゴシック");
    }
  }
  // All three calendars have click and key handlers. The double-click and day-change handlers are
  // checked only on the monthly and weekly calendars.
  for (TCustomCalendarEx* c : {static_cast<TCustomCalendarEx*>(m), static_cast<TCustomCalendarEx*>(f->WeeklyCalendar1),
                               static_cast<TCustomCalendarEx*>(f->DailyCalendar1)}) {
    EXPECT_TRUE(c->OnClick) << c->Name();
    EXPECT_TRUE(c->OnKeyPress) << c->Name();
  }
  EXPECT_TRUE(m->OnDblClick);
  EXPECT_TRUE(m->OnDayChange);
  EXPECT_TRUE(f->WeeklyCalendar1->OnDblClick);
  EXPECT_TRUE(f->WeeklyCalendar1->OnDayChange);

  // Clock and fortune.
  EXPECT_EQ(f->Clock1->ArmColor(), clAqua);
  // The clock's long hand is 2 pixels wide and its short hand 3.
  EXPECT_EQ(f->Clock1->DotColor(), clLime);
  EXPECT_EQ(f->Clock1->LongArmWidth(), 2);
  EXPECT_EQ(f->Clock1->ShortArmWidth(), 3);
  EXPECT_EQ(f->Clock1->Font()->Color(), clBlue);
  EXPECT_EQ(f->Clock1->Font()->Height(), -12);
  // Panel9 uses a much larger font than the rest, with height -43.
  EXPECT_EQ(f->Panel9->Font()->Height(), -43);
  EXPECT_EQ(f->Panel9->Color(), clWindow);
  EXPECT_EQ(Utf8(f->Panel10->Caption()), "運勢");
  EXPECT_EQ(f->Panel10->Font()->Height(), -12);
  EXPECT_EQ(Utf8(f->Panel8->Caption()), "時計");
  EXPECT_EQ(Utf8(f->Panel4->Caption()), "予定一覧");
  EXPECT_EQ(f->Panel7->BevelOuter(), bvLowered);

  // The list, the status bar and the non-visual components.
  EXPECT_TRUE(f->ListBox1->Sorted());
  EXPECT_EQ(f->ListBox1->ItemHeight(), 12);
  EXPECT_EQ(f->ListBox1->PopupMenu(), f->PopupMenu1);
  EXPECT_EQ(f->StatusBar1->Panels()->Count(), 1);
  EXPECT_FALSE(f->StatusBar1->SimplePanel());
  EXPECT_FALSE(f->StatusBar1->SizeGrip());
  // The connection's stored host and port are the same texts as the settings dialog's Edit1 and
  // Edit2.
  EXPECT_EQ(f->TCPClient1->Host(), "127.0.0.1");
  EXPECT_EQ(f->TCPClient1->Port(), "901");
  EXPECT_EQ(f->IniKw1->DefaultDir(), ddApplication);
  EXPECT_EQ(f->IniKw1->Fence(), fnNone);
  // Stored without a file name: the program's own name with ".ini".
  EXPECT_EQ(f->IniKw1->FileName(), "Korinta.ini");
  // DefaultDir is ddApplication, so the path is the temporary program folder that SetUp sets
  // through SetProgramFileNameForTesting.
  EXPECT_EQ(f->IniKw1->FilePath(), FFolder + "Korinta.ini");
  struct Item {
    TMenuItem* item;
    const char* caption;
    bool visible;
  };
  // Only the jump item is stored hidden, and each of the five items has a click handler.
  for (const Item& i : {Item{f->N1, "予定日へジャンプ(&J)", false}, Item{f->Delete1, "削除(&D)", true},
                        Item{f->U1, "修正(&U)", true}, Item{f->N2, "バージョン情報(&V)", true},
                        Item{f->Exit1, "終了(&E)", true}}) {
    EXPECT_EQ(Utf8(i.item->Caption()), i.caption);
    EXPECT_EQ(i.item->Visible(), i.visible) << i.caption;
    EXPECT_TRUE(i.item->OnClick) << i.caption;
  }
  // A right click on the tray icon opens PopupMenu2, and a double-click runs its handler.
  EXPECT_EQ(f->IconTray1->RBtnPopupMenu(), f->PopupMenu2);
  EXPECT_TRUE(f->IconTray1->OnDblClick);
}

// The settings dialog has a 385 by 199 client area, a dialog border and the shared font.
TEST_F(ClientWindows, SettingsDialogAsStored) {
  Create();
  TForm5* f = Form5;
  EXPECT_EQ(Utf8(f->Caption()), "設定");
  EXPECT_EQ(f->ClientWidth(), 385);
  EXPECT_EQ(f->ClientHeight(), 199);
  EXPECT_EQ(f->BorderStyle(), bsDialog);
  EXPECT_EQ(f->Position(), poScreenCenter);
  ExpectDialogFont(f);
  struct Placed {
    TControl* c;
    int left, top;
    const char* text;
  };
  // Each caption label lies inside its region button: Label5 (275,180) inside RgnBtn1 (256..317,
  // 176..196), Label6 (339) inside RgnBtn2 (320..381), and Label9 (187,156) inside RgnBtn3.
  for (const Placed& p : {Placed{f->Label1, 9, 8, "サーバーの場所"}, Placed{f->Label2, 9, 32, "ポート番号"},
                          Placed{f->Label4, 27, 59, "時計、運勢を表示する"}, Placed{f->Label7, 27, 83, "六曜を表示する。"},
                          Placed{f->Label3, 27, 107, "ローカルで使用する"},
                          Placed{f->Label8, 27, 131, "スキンはローカルを利用する。"}, Placed{f->Label9, 187, 156, "選択"},
                          Placed{f->GroupBox1, 240, 0, "短縮設定"}, Placed{f->Label5, 275, 180, "反映"},
                          Placed{f->Label6, 339, 180, "終了"}}) {
    EXPECT_EQ(p.c->Left(), p.left) << p.text;
    EXPECT_EQ(p.c->Top(), p.top) << p.text;
    EXPECT_EQ(Utf8(p.c->Caption()), p.text);
  }
  struct Edit {
    TEdit* e;
    int left, top, width;
    const char* text;
  };
  // Every edit is 20 pixels high. Edit4 to Edit9 hold the quick texts, and Edit5 to Edit9 are the
  // same as the entry dialog's quick-button hints.
  for (const Edit& e : {Edit{f->Edit1, 104, 4, 121, "127.0.0.1"}, Edit{f->Edit2, 104, 28, 121, "901"},
                        Edit{f->Edit3, 8, 152, 153, ""}, Edit{f->Edit4, 32, 16, 97, "年休"},
                        Edit{f->Edit5, 32, 40, 97, "午前半休"}, Edit{f->Edit6, 32, 64, 97, "午後半休"},
                        Edit{f->Edit7, 32, 88, 97, "出張"}, Edit{f->Edit8, 32, 112, 97, "午前出張"},
                        Edit{f->Edit9, 32, 136, 97, "午後出張"}}) {
    EXPECT_EQ(e.e->BoundsRect(), Rect(e.left, e.top, e.left + e.width, e.top + 20)) << e.text;
    EXPECT_EQ(Utf8(e.e->Text()), e.text);
  }
  // The path box, its select button and the button's label are all stored disabled.
  EXPECT_TRUE(f->Edit3->ReadOnly());
  EXPECT_FALSE(f->Edit3->Enabled());
  EXPECT_FALSE(f->RgnBtn3->Enabled());
  EXPECT_FALSE(f->Label9->Enabled());
  EXPECT_EQ(f->Edit4->Parent(), f->GroupBox1);
  struct Box {
    TCheckBox* b;
    int top, tab;
    bool checked;
  };
  // The check boxes are 12 by 12 at left 8 and 24 pixels apart, each one pixel above its label.
  // Tab order does not follow top to bottom: CheckBox1 at top 106 comes before CheckBox2 at top
  // 58.
  for (const Box& b : {Box{f->CheckBox1, 106, 2, false}, Box{f->CheckBox2, 58, 3, true},
                       Box{f->CheckBox3, 82, 4, true}, Box{f->CheckBox4, 130, 5, false}}) {
    EXPECT_EQ(b.b->BoundsRect(), Rect(8, b.top, 20, b.top + 12)) << b.b->Name();
    EXPECT_EQ(b.b->TabOrder(), b.tab) << b.b->Name();
    EXPECT_EQ(b.b->Checked(), b.checked) << b.b->Name();
    EXPECT_EQ(b.b->Caption(), "") << b.b->Name();
    EXPECT_TRUE(b.b->OnKeyPress) << b.b->Name();
  }
  // Together with the check boxes, the tab order runs without gaps from 0 (Edit1) to 7
  // (GroupBox1).
  EXPECT_EQ(f->Edit1->TabOrder(), 0);
  EXPECT_EQ(f->Edit2->TabOrder(), 1);
  EXPECT_EQ(f->Edit3->TabOrder(), 6);
  EXPECT_EQ(f->GroupBox1->TabOrder(), 7);
  EXPECT_EQ(f->RgnBtn1->BoundsRect(), Rect(256, 176, 317, 196));
  // RgnBtn2 sits one pixel higher than RgnBtn1, at top 175 instead of 176.
  EXPECT_EQ(f->RgnBtn2->BoundsRect(), Rect(320, 175, 381, 195));
  EXPECT_EQ(f->RgnBtn3->BoundsRect(), Rect(168, 152, 229, 172));
  EXPECT_EQ(f->Label5->Font()->Height(), -11);
  // The wallpaper component is owned by the settings dialog.
  EXPECT_EQ(f->MDIWallpaper2->Owner(), f);
}

TEST_F(ClientWindows, OtherDialogsAsStored) {
  Create();
  struct Dialog {
    TForm* f;
    const char* caption;
    int width, height;
  };
  // The entry, jump and skin dialogs share the dialog border, the screen-centre position and the
  // font, and differ in caption and client size.
  for (const Dialog& d : {Dialog{Form2, "予定入力", 340, 130}, Dialog{Form3, "ジャンプ", 285, 67},
                          Dialog{Form4, "スキン設定", 640, 165}}) {
    EXPECT_EQ(Utf8(d.f->Caption()), d.caption);
    EXPECT_EQ(d.f->ClientWidth(), d.width) << d.caption;
    EXPECT_EQ(d.f->ClientHeight(), d.height) << d.caption;
    EXPECT_EQ(d.f->BorderStyle(), bsDialog) << d.caption;
    EXPECT_EQ(d.f->Position(), poScreenCenter) << d.caption;
    ExpectDialogFont(d.f);
  }
  // Entry dialog: quick buttons in a row with their tool-tips, the push buttons' captions.
  const char* hints[] = {"", "午前半休", "午後半休", "出張", "午前出張", "午後出張"};
  // Button i spans 192+24i to 211+24i, 19 pixels wide, so RgnBtn6 (i=5) ends at 331, inside
  // Edit1's right edge of 337. Only the first hint is empty.
  TRgnBtn* quick[] = {Form2->RgnBtn1, Form2->RgnBtn2, Form2->RgnBtn3, Form2->RgnBtn4, Form2->RgnBtn5, Form2->RgnBtn6};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(quick[i]->BoundsRect(), Rect(192 + 24 * i, 24, 211 + 24 * i, 45)) << i;
    EXPECT_EQ(Utf8(quick[i]->Hint()), hints[i]);
    EXPECT_TRUE(quick[i]->ShowHint()) << i;
  }
  EXPECT_EQ(Form2->Edit1->BoundsRect(), Rect(8, 64, 337, 84));
  EXPECT_EQ(Form2->ComboBox1->PopupMenu(), Form2->PopupMenu1);
  EXPECT_EQ(Utf8(Form2->Delete1->Caption()), "削除(&D)");
  EXPECT_EQ(Utf8(Form2->Label3->Caption()), "反映");
  EXPECT_EQ(Utf8(Form2->Label4->Caption()), "終了");
  // Jump dialog.
  EXPECT_EQ(Utf8(Form3->Label1->Caption()), "ジャンプ先日付は？");
  // The jump and cancel captions are stored in half-width katakana.
  EXPECT_EQ(Utf8(Form3->Label3->Caption()), "ｼﾞｬﾝﾌﾟ");
  EXPECT_EQ(Utf8(Form3->Label2->Caption()), "ｷｬﾝｾﾙ");
  EXPECT_TRUE(Form3->DateTimePicker1->OnKeyDown);
  // Skin dialog: the preview, the position boxes, the colours.
  EXPECT_EQ(Utf8(Form4->ComboBox1->Text()), "Default");
  // The two colour dialogs start with white and black.
  EXPECT_EQ(Form4->ColorDialog1->Color(), clWhite);
  EXPECT_EQ(Form4->ColorDialog2->Color(), clBlack);
  EXPECT_EQ(Form4->Image1->Height(), 28);
  EXPECT_EQ(Utf8(Form4->Label4->Caption()), "Korinta！");
  const char* boxes[] = {"終了ﾎﾞﾀﾝ位置", "ｼｪｰﾄﾞﾎﾞﾀﾝ位置", "ﾂｰﾙﾊﾞｰﾎﾞﾀﾝ位置", "スキンパス設定", "色設定"};
  TGroupBox* groups[] = {Form4->GroupBox1, Form4->GroupBox2, Form4->GroupBox3, Form4->GroupBox4, Form4->GroupBox5};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Utf8(groups[i]->Caption()), boxes[i]);
  // Twelve arrow buttons, four to a group in the order up, down, left, right. For index i, i%4
  // picks the mark and i/4 the group, so Button9 (i=7) is "→" in GroupBox2.
  TButton* arrows[] = {Form4->Button2, Form4->Button3, Form4->Button4,  Form4->Button5,  Form4->Button6,  Form4->Button7,
                       Form4->Button8, Form4->Button9, Form4->Button10, Form4->Button11, Form4->Button12, Form4->Button13};
  const char* marks[] = {"↑", "↓", "←", "→"};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(Utf8(arrows[i]->Caption()), marks[i % 4]) << i;
    EXPECT_EQ(arrows[i]->Parent(), groups[i / 4]) << i;
    EXPECT_EQ(arrows[i]->Width(), 25);
    EXPECT_FALSE(arrows[i]->TabStop()) << i;
    EXPECT_TRUE(arrows[i]->OnKeyDown) << i;
  }
  // The three button-position groups share one size, 110 by 70.
  for (TGroupBox* g : {Form4->GroupBox1, Form4->GroupBox2, Form4->GroupBox3}) {
    EXPECT_EQ(g->Width(), 110);
    EXPECT_EQ(g->Height(), 70);
  }
}

}  // namespace

/*
 * Loads the registered demo form and checks what was read from it, its layout by alignment, and a
 * short session of clicks and typing. Clicking the button with an empty edit shows a message box,
 * which MessageBoxRecorder captures instead of showing. A typed entry goes into the sorted list,
 * empties the edit and raises the count in the status bar, and Escape clears the edit. The window
 * is then grabbed and saved as an artifact image.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include <string>

#include "platform/rtl/Sjis.h"
#include "tests/support/FormsTestUtil.h"
#include "tools/formsdemo/DemoForm.h"

using namespace korinta::test;
using formsdemo::TDemoForm;

TEST(ControlsDemoForm, ReadShownClickedAndTypedInto) {
  formsdemo::RegisterDemoClasses();
  MessageBoxRecorder boxes;
  TDemoForm form(nullptr);
  form.AfterConstruction();
  ASSERT_NE(form.ListBox1, nullptr);
  EXPECT_EQ(SjisToUtf8(form.Caption()), "フォームの見本");
  EXPECT_EQ(form.ListBox1->Items()->Count(), 2);
  EXPECT_EQ(SjisToUtf8(form.ListBox1->Items()->Strings(0)), "2001年04月09日[出張]");  // sorted on reading
  EXPECT_EQ(SjisToUtf8(form.StatusBar1->Panels()->Items(0)->Text()), "2 件");
  // Laid out by alignment: the title panel on top, the status bar at the bottom, the body between.
  EXPECT_EQ(form.Panel1->BoundsRect(), Rect(0, 0, 360, 28));
  EXPECT_EQ(form.StatusBar1->BoundsRect(), Rect(0, 231, 360, 250));
  EXPECT_EQ(form.Panel2->BoundsRect(), Rect(0, 28, 360, 231));

  form.Show();
  ASSERT_TRUE(form.HandleAllocated());
  EXPECT_EQ(form.ActiveControl(), form.Edit1);  // the first in tab order
  Click(form.Button1, 10, 10);                   // nothing typed yet
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Text(0), "内容が記述されてませんよ？");

  TypeText(form.Edit1, "2001年04月10日[山田]");
  EXPECT_EQ(SjisToUtf8(form.Edit1->Text()), "2001年04月10日[山田]");
  Click(form.Button1, 10, 10);
  // A successful add empties the edit and places the entry at index 1 of the sorted list.
  EXPECT_EQ(form.Edit1->Text(), "");
  ASSERT_EQ(form.ListBox1->Items()->Count(), 3);
  EXPECT_EQ(SjisToUtf8(form.ListBox1->Items()->Strings(1)), "2001年04月10日[山田]");
  EXPECT_EQ(SjisToUtf8(form.StatusBar1->Panels()->Items(0)->Text()), "3 件");

  Click(form.CheckBox1, 6, 8);
  EXPECT_TRUE(form.CheckBox1->Checked());
  TypeText(form.Edit1, "abc");
  // Escape clears whatever was typed into the edit.
  PressKey(form.Edit1, Qt::Key_Escape, "\x1b");
  EXPECT_EQ(form.Edit1->Text(), "");
  form.ListBox1->SetItemIndex(1);
  TypeText(form.Edit1, "typed");

  QImage shot = form.Handle()->grab().toImage();
  EXPECT_EQ(shot.width(), 360);
  EXPECT_EQ(shot.height(), 250);
  QString path = ArtifactPath("forms-demo.png");
  EXPECT_TRUE(shot.save(path)) << path.toStdString();
}

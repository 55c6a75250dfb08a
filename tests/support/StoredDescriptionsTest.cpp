// Every stored form description of the programs, read into its form: each field the form
// publishes holds a component afterwards. A new window joins the table with one row. (The
// shaped controls' fixture is checked by its own test, where its form class lives.)
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>

#include "platform/shell/ShellSeam.h"
#include "platform/rtl/SysUtils.h"
#include "client/Unit1.h"
#include "client/Unit2.h"
#include "client/Unit3.h"
#include "client/Unit4.h"
#include "client/Unit5.h"
#include "server/Unit1.h"
#include "tests/support/FormsTestUtil.h"
#include "tests/support/PublishedFields.h"
#include "tools/formsdemo/DemoForm.h"

namespace {
struct StoredForm {
  const char* description;
  std::function<void()> registerClasses;
  std::function<TComponent*()> create;  // reads the description in its constructor
};

const StoredForm kForms[] = {
    {"server/Unit1.desc", korinhub::RegisterServerClasses, [] { return new korinhub::TForm1(nullptr); }},
    {"client/Unit1.desc", korinta::RegisterClientClasses, [] { return new korinta::TForm1(nullptr); }},
    {"client/Unit2.desc", korinta::RegisterClientClasses, [] { return new korinta::TForm2(nullptr); }},
    {"client/Unit3.desc", korinta::RegisterClientClasses, [] { return new korinta::TForm3(nullptr); }},
    {"client/Unit4.desc", korinta::RegisterClientClasses, [] { return new korinta::TForm4(nullptr); }},
    {"client/Unit5.desc", korinta::RegisterClientClasses, [] { return new korinta::TForm5(nullptr); }},
    {"tools/formsdemo/DemoForm.desc", formsdemo::RegisterDemoClasses, [] { return new formsdemo::TDemoForm(nullptr); }},
};
}  // namespace

TEST(StoredDescriptions, EveryPublishedFieldIsRead) {
  // The programs' settings files and the notification area stay out of reach.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  SetProgramFileNameForTesting(FromSystemPath(dir.path().toStdString()) + "/Program");
  TShellSeam seam;
  korinta::test::MessageBoxRecorder boxes;
  for (const StoredForm& f : kForms) {
    SCOPED_TRACE(f.description);
    f.registerClasses();
    TComponent* form = f.create();
    EXPECT_TRUE(korinta::test::EveryPublishedFieldSet(form));
    form->Free();
    korinta::test::ProcessEvents();
  }
  EXPECT_TRUE(boxes.Boxes.empty());
  SetProgramFileNameForTesting(AnsiString());
}
